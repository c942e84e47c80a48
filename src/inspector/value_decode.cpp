/*
 * Turns the bytes at the focus into the named readings the inspector lists. Unsigned assembles an
 * n-byte integer in either byte order, and Signed and Float reinterpret that same number as two's
 * complement or IEEE bits. Utf8Point and the UTF-16 loop decode code points, and AppendPoint
 * writes each one back out as escaped UTF-8. DecodeValues calls these in a fixed order, so every
 * row is present even when the bytes run out.
 */
#include "inspector/value_decode.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// The n bytes as an unsigned number, little- or big-endian.
std::uint64_t Unsigned(std::span<const std::uint8_t> bytes, int n, bool little) {
    std::uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        // Little-endian takes the last byte first, so the most significant byte is shifted in
        // first: bytes 01 02 with n=2 give 0x0201 = 513 little-endian and 0x0102 = 258 big-endian.
        const std::uint8_t b = bytes[static_cast<std::size_t>(little ? n - 1 - i : i)];
        value = (value << 8) | b;
    }
    return value;
}

std::string Signed(std::uint64_t value, int n) {
    const int shift = 64 - 8 * n;
    // Moves the n-byte value to the top of 64 bits, then shifts it back arithmetically so its top
    // bit spreads: n=1 and 0xFF gives -1, while 0x7F stays 127.
    const auto widened = static_cast<std::int64_t>(value << shift) >> shift;
    return std::to_string(widened);
}

std::string Float(std::uint64_t bits, int n) {
    char text[64];
    if (n == 4) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // Nine and seventeen significant digits are enough for any float or double to print back
        // to the same bits.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    } else {
        std::snprintf(text, sizeof text, "%.17g", std::bit_cast<double>(bits));
    }
    return text;
}

void AppendPoint(std::string& out, char32_t point) {
    // Control characters below 0x20 and DEL are escaped so the text stays on one line, and the
    // rest are written as \xHH.
    if (point < 0x20 || point == 0x7F) {
        switch (point) {
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        default: {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(point));
            out += escape;
            return;
        }
        }
    }
    if (point == '\\') {
        // The backslash is doubled so a literal backslash cannot be read as the start of an
        // escape.
        out += "\\\\";
    } else if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        // Two-byte form for U+0080 to U+07FF: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The code point at `bytes[i]` and its length; length 0 when the sequence is not valid UTF-8.
std::pair<char32_t, std::size_t> Utf8Point(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t lead = bytes[i];
    std::size_t extra = 0;
    char32_t point = 0, least = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) extra = 1, point = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) extra = 2, point = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) extra = 3, point = lead & 0x07, least = 0x10000;
    else return {0, 0};
    // The lead byte needs `extra` continuation bytes after it, so a sequence cut off by the end of
    // the bytes counts as not valid.
    if (i + extra >= bytes.size()) return {0, 0};
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) return {0, 0};
        point = (point << 6) | (bytes[i + k] & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below its least of 0x80), values past U+10FFFF
    // and surrogate code points.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {0, 0};
    return {point, extra + 1};
}

}  // namespace

std::string Utf8StringAt(std::span<const std::uint8_t> bytes) {
    std::string out;
    std::size_t i = 0;
    for (int chars = 0; chars < MaxDecodedChars && i < bytes.size(); ++chars) {
        const auto [point, length] = Utf8Point(bytes, i);
        // A zero code point ends the string, just as an invalid sequence does.
        if (length == 0 || point == 0) break;
        AppendPoint(out, point);
        i += length;
    }
    return out;
}

std::string Utf16StringAt(std::span<const std::uint8_t> bytes) {
    std::string out;
    std::size_t i = 0;
    for (int chars = 0; chars < MaxDecodedChars && i + 1 < bytes.size(); ++chars) {
        char32_t unit = bytes[i] | (char32_t{bytes[i + 1]} << 8);
        if (unit == 0) break;
        std::size_t length = 2;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate needs four bytes, and without a following low surrogate the string
            // ends there.
            if (i + 3 >= bytes.size()) break;
            const char32_t low = bytes[i + 2] | (char32_t{bytes[i + 3]} << 8);
            if (low < 0xDC00 || low > 0xDFFF) break;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            length = 4;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            break;  // a low surrogate with no high one before it
        }
        AppendPoint(out, unit);
        i += length;
    }
    return out;
}

std::vector<DecodedValue> DecodeValues(std::span<const std::uint8_t> bytes) {
    std::vector<DecodedValue> values;
    // When fewer than n bytes remain, the row keeps its name but gets an empty value.
    const auto have = [&](int n) { return bytes.size() >= static_cast<std::size_t>(n); };
    values.push_back({"int8", have(1) ? Signed(bytes[0], 1) : ""});
    values.push_back({"uint8", have(1) ? std::to_string(bytes[0]) : ""});
    // For each width, the rows come in the order signed LE, signed BE, unsigned LE, unsigned BE.
    for (const int n : {2, 4, 8}) {
        const std::string bits = std::to_string(8 * n);
        for (const bool isSigned : {true, false}) {
            for (const bool little : {true, false}) {
                std::string text;
                if (have(n)) {
                    const std::uint64_t value = Unsigned(bytes, n, little);
                    text = isSigned ? Signed(value, n) : std::to_string(value);
                }
                values.push_back({(isSigned ? "int" : "uint") + bits + (little ? " LE" : " BE"), text});
            }
        }
    }
    for (const int n : {4, 8}) {
        for (const bool little : {true, false}) {
            const std::string text = have(n) ? Float(Unsigned(bytes, n, little), n) : "";
            values.push_back({"float" + std::to_string(8 * n) + (little ? " LE" : " BE"), text});
        }
    }
    values.push_back({"ASCII/UTF-8", Utf8StringAt(bytes)});
    values.push_back({"UTF-16LE", Utf16StringAt(bytes)});
    return values;
}
