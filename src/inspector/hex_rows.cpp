/*
 * Formats hex dump rows as text. RowAt copies up to sixteen bytes out of a span that may start
 * before or after the row. The column and line functions then turn a row into strings, each
 * missing byte as blanks. The inspector's columns and the hexdump line share RowAt and the digit
 * tables.
 */
#include "inspector/hex_rows.h"

#include <algorithm>

namespace {

constexpr char Upper[] = "0123456789ABCDEF";
constexpr char Lower[] = "0123456789abcdef";

bool Printable(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }

}  // namespace

HexRow RowAt(std::span<const std::uint8_t> bytes, std::int64_t firstOffset, std::int64_t rowOffset) {
    HexRow row;
    row.offset = rowOffset;
    for (int i = 0; i < HexRowBytes; ++i) {
        // With firstOffset 0x100 and rowOffset 0xF8, i = 0 to 7 fall before the span and stay
        // none.
        const std::int64_t index = rowOffset + i - firstOffset;
        if (index >= 0 && index < static_cast<std::int64_t>(bytes.size()))
            row.bytes[static_cast<std::size_t>(i)] = bytes[static_cast<std::size_t>(index)];
    }
    return row;
}

int OffsetDigits(std::int64_t fileSize) {
    int digits = 1;
    // A file of 0x10000 bytes has last offset 0xFFFF, which needs four digits; 0x10001 bytes gives
    // 0x10000, which needs five.
    for (auto last = static_cast<std::uint64_t>(std::max<std::int64_t>(fileSize - 1, 0)); last >= 16; last >>= 4) ++digits;
    return std::max(digits, 4);
}

std::string OffsetColumn(std::int64_t offset, int digits) {
    std::string text;
    // Offset 0 yields no digits here, and the padding below then supplies the zeros.
    for (auto value = static_cast<std::uint64_t>(offset); value > 0; value >>= 4) text.insert(text.begin(), Upper[value & 15]);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

std::string HexColumn(const HexRow& row) {
    std::string text;
    text.reserve(3 * HexRowBytes);
    for (int i = 0; i < HexRowBytes; ++i) {
        if (i > 0) text += ' ';
        const std::optional<std::uint8_t> b = row.bytes[static_cast<std::size_t>(i)];
        if (b) {
            text += Upper[*b >> 4];
            text += Upper[*b & 15];
        } else {
            text += "  ";
        }
    }
    return text;
}

std::string CharColumn(const HexRow& row) {
    std::string text;
    for (const std::optional<std::uint8_t>& b : row.bytes) {
        if (!b) text += ' ';
        else if (Printable(*b)) text += static_cast<char>(*b);
        else text += "\xC2\xB7";
    }
    return text;
}

std::string CanonicalLine(const HexRow& row) {
    std::string text;
    // Eight digits first, padded as hexdump pads; an offset of 2^32 or more is redone below at its
    // full length.
    for (int shift = 28; shift >= 0; shift -= 4) text += Lower[(row.offset >> shift) & 15];
    if (row.offset >> 32) {  // hexdump widens the column rather than dropping digits
        text.clear();
        for (auto value = static_cast<std::uint64_t>(row.offset); value > 0; value >>= 4) text.insert(text.begin(), Lower[value & 15]);
    }
    text += ' ';
    std::string chars;
    for (int i = 0; i < HexRowBytes; ++i) {
        text += i == 8 ? "  " : " ";
        const std::optional<std::uint8_t> b = row.bytes[static_cast<std::size_t>(i)];
        if (b) {
            text += Lower[*b >> 4];
            text += Lower[*b & 15];
            chars += Printable(*b) ? static_cast<char>(*b) : '.';
        } else {
            text += "  ";
        }
    }
    return text + "  |" + chars + "|";
}
