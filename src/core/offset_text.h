#pragma once
// Byte offsets and sizes as text: the one reading of a number typed for an offset, each
// field taking the forms it names (so what every field accepts is said in one table), and
// the one way an offset is written with the "0x" prefix those fields read back.

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

// The forms a field takes besides plain decimal ("756"). Digits are ASCII only, letters in
// either case; there is never a sign or a blank inside, nor a separator but as named. Tried in this order:
// a "0x" prefix, an "h" suffix, a "d" suffix; the first that matches decides the base.
struct OffsetGrammar {
    bool hexPrefix = false;      // "0x2F4"
    bool hexSuffix = false;      // "2F4h", as the read-out writes it
    bool decimalSuffix = false;  // "756d", as the read-out writes it
    bool blanksAround = false;   // blanks before and after are ignored
    // "1,000,000" as the byte number and the counts are printed: decimal only, commas
    // between groups of three digits, the first group of one to three.
    bool thousandsCommas = false;
    // "64K", "0x10M", "2G": the number times 1024, 1024² or 1024³ (the letter after the
    // digits of either base), as a size typed on a command line is often written.
    bool sizeSuffix = false;
    // A number too large for 63 bits counts as the largest offset, which lies beyond every
    // file; without it such a number is refused.
    bool saturate = false;
};

// The offset written in `text` in one of the forms of `grammar`; nothing for anything else.
[[nodiscard]] std::optional<std::int64_t> ParseOffsetText(std::string_view text, const OffsetGrammar& grammar);
// The same for text typed into a window: blanks are those of Unicode, and any other
// character beyond ASCII makes the text no offset.
[[nodiscard]] std::optional<std::int64_t> ParseOffsetText(const QString& text, const OffsetGrammar& grammar);

// "0x2F4": `offset` (>= 0) in upper-case hexadecimal with at least `minDigits` digits
// after the prefix.
[[nodiscard]] QString HexOffsetText(std::int64_t offset, int minDigits = 1);
