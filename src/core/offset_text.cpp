/*
 * Reads typed offsets. ParseOffsetText removes, in this order, the blanks around the text, a base
 * marker, a size letter, and then thousands commas. It then adds up the digits while checking for
 * overflow. The QString overload trims Unicode blanks, refuses any character past ASCII, and hands
 * the rest to the byte version. HexOffsetText writes the "0x" form that a hexPrefix field reads
 * back.
 */
#include "core/offset_text.h"

#include "core/text_format.h"

#include <limits>
#include <string>

namespace {

constexpr std::int64_t LargestOffset = std::numeric_limits<std::int64_t>::max();

// The blanks QChar::isSpace finds among ASCII characters.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of an ASCII digit in `base` (10 or 16), or -1.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EndsWith(std::string_view text, char lower) {
    // `lower - 'a' + 'A'` is the same letter in upper case, so 'h' also matches 'H'.
    return !text.empty() && (text.back() == lower || text.back() == lower - 'a' + 'A');
}

// Decimal digits grouped by commas in threes ("1,000,000") without the commas; nothing when
// the groups are wrong. Text without a comma is kept as it is.
std::optional<std::string> WithoutThousandsCommas(std::string_view text) {
    if (text.find(',') == std::string_view::npos) return std::string(text);
    std::string digits;
    std::size_t group = 0;
    bool first = true;
    for (const char c : text) {
        if (c != ',') {
            if (DigitValue(c, 10) < 0) return std::nullopt;
            digits += c;
            ++group;
            continue;
        }
        // A group closed by a comma has 1 to 3 digits if it is the first, and exactly 3 after
        // that: "1,000" passes, while "1234,567" and ",5" do not.
        if (group == 0 || group > 3 || (!first && group != 3)) return std::nullopt;
        first = false;
        group = 0;
    }
    // The last group must also have three digits, so "1,00" and "1," are refused.
    if (group != 3) return std::nullopt;
    return digits;
}

}  // namespace

std::optional<std::int64_t> ParseOffsetText(std::string_view text, const OffsetGrammar& grammar) {
    if (grammar.blanksAround) {
        while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
        while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    }
    int base = 10;
    // The prefix is tried first, so in "0x1Ah" the 'h' stays and is refused as a hex digit.
    if (grammar.hexPrefix && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    } else if (grammar.hexSuffix && EndsWith(text, 'h')) {
        text.remove_suffix(1);
        base = 16;
    } else if (grammar.decimalSuffix && EndsWith(text, 'd')) {
        text.remove_suffix(1);
    }
    int shift = 0;
    if (grammar.sizeSuffix) {
        // The size letter is read after the base marker, so "0x10M" is 16 shifted by 20 bits,
        // which is 16 MiB.
        if (EndsWith(text, 'k')) shift = 10;
        else if (EndsWith(text, 'm')) shift = 20;
        else if (EndsWith(text, 'g')) shift = 30;
        if (shift > 0) text.remove_suffix(1);
    }
    std::string ungrouped;
    // Commas count only in decimal; in hex text a comma reaches the digit loop and is refused.
    if (grammar.thousandsCommas && base == 10) {
        const std::optional<std::string> digits = WithoutThousandsCommas(text);
        if (!digits) return std::nullopt;
        ungrouped = *digits;
        text = ungrouped;
    }
    // Nothing is left after the markers, as with "0x", "K" or "h".
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    bool tooLarge = false;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        // Digits after an overflow are still checked, so a bad character refuses the text even
        // when `saturate` is set.
        if (digit < 0) return std::nullopt;
        // value * base + digit <= LargestOffset, without the product that could overflow.
        if (tooLarge || value > (LargestOffset - digit) / base) tooLarge = true;
        else value = value * base + digit;
    }
    // With G, LargestOffset >> 30 is 8589934591; a larger value would overflow when shifted.
    if (!tooLarge && value > (LargestOffset >> shift)) tooLarge = true;
    if (!tooLarge) return value << shift;
    return grammar.saturate ? std::optional<std::int64_t>(LargestOffset) : std::nullopt;
}

std::optional<std::int64_t> ParseOffsetText(const QString& text, const OffsetGrammar& grammar) {
    // trimmed() removes Unicode blanks; the byte version then finds no ASCII blanks left to
    // remove.
    const QString shown = grammar.blanksAround ? text.trimmed() : text;
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(shown.size()));
    for (const QChar c : shown) {
        if (c.unicode() > 0x7F) return std::nullopt;  // no digit, prefix or suffix is
        ascii += static_cast<char>(c.unicode());
    }
    return ParseOffsetText(std::string_view(ascii), grammar);
}

QString HexOffsetText(std::int64_t offset, int minDigits) {
    return QStringLiteral("0x") + HexUpper(static_cast<std::uint64_t>(offset), minDigits);
}
