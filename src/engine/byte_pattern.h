#pragma once
// What the user looks for in a file: hex bytes with "??" for any byte ("1F 8B 08 ??"),
// text in ASCII/UTF-8 or UTF-16LE, in either letter case or not. No GUI; the find bar and
// --find read the same grammar.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Longer patterns are refused: they are nobody's magic number, and the overlap a search
// keeps between its reads grows with them.
constexpr std::size_t MaxPatternBytes = 1024;

class BytePattern {
public:
    BytePattern() = default;
    // `wild[i]` true: any byte matches at i. `foldCase`: ASCII letters match either case.
    BytePattern(std::vector<std::uint8_t> bytes, std::vector<bool> wild, bool foldCase);
    // The same with the bytes that may fold chosen one by one: `fold[i]` true and byte i an
    // ASCII letter. A UTF-16 pattern folds only the low byte of an ASCII letter's unit.
    BytePattern(std::vector<std::uint8_t> bytes, std::vector<bool> wild, std::vector<bool> fold);

    [[nodiscard]] std::size_t Size() const { return bytes.size(); }
    [[nodiscard]] bool Empty() const { return bytes.empty(); }
    // True when the pattern matches the Size() bytes at `data`.
    [[nodiscard]] bool MatchesAt(const std::uint8_t* data) const;
    // The longest run of bytes that must match exactly (no wildcard, no letter folded), as
    // [start, start + length) of the pattern: a search for a long one scans for it and checks the rest.
    [[nodiscard]] std::size_t AnchorStart() const { return anchorStart; }
    [[nodiscard]] std::size_t AnchorLength() const { return anchorLength; }
    [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    [[nodiscard]] bool IsWild(std::size_t i) const { return wild[i]; }
    // True when byte i is a letter that matches in either case (Bytes() holds it in lower case).
    [[nodiscard]] bool Folds(std::size_t i) const;

private:
    std::vector<std::uint8_t> bytes;
    std::vector<bool> wild;
    std::vector<bool> fold;  // per byte: a letter that matches in either case
    std::size_t anchorStart = 0;
    std::size_t anchorLength = 0;
};

enum class PatternProblem { None, Empty, OddHexDigits, LoneWildcard, NotHex, TooLong, BadText };

struct PatternParse {
    BytePattern pattern;
    PatternProblem problem = PatternProblem::None;
    [[nodiscard]] bool Ok() const { return problem == PatternProblem::None; }
};

// Hex bytes: pairs of hex digits or "??", blanks between pairs optional ("7F454C46" and
// "7F 45 4C 46" are the same). A digit without its partner, a lone "?" or a half-wild pair
// ("4?") is refused, never guessed at.
[[nodiscard]] PatternParse ParseHexPattern(std::string_view text);
// Text as its UTF-8 bytes (ASCII is a subset). Letters A-Z fold unless `matchCase`.
[[nodiscard]] PatternParse TextPattern(std::string_view utf8, bool matchCase);
// Text as UTF-16LE code units, surrogate pairs for characters beyond U+FFFF; text that is
// not valid UTF-8 is refused.
[[nodiscard]] PatternParse Utf16Pattern(std::string_view utf8, bool matchCase);

// One line telling the user what is wrong with a pattern.
[[nodiscard]] std::string PatternProblemText(PatternProblem problem);
