/*
 * Turns user input into BytePattern objects and tests them against data. ParseHexPattern,
 * TextPattern and Utf16Pattern each build a byte vector, a wildcard vector and a fold setting,
 * then hand them to Accepted. Accepted refuses an empty or over-long result and otherwise runs the
 * BytePattern constructor, which lowers folding letters and finds the longest exact run, so
 * MatchesAt only has to lower a data byte where fold is set. Every failure returns a PatternParse
 * carrying a PatternProblem, which PatternProblemText turns into a line for the user.
 */
#include "engine/byte_pattern.h"

#include <utility>

namespace {

// 'c' gives 12 and 'G' gives -1; callers treat any negative value as not hex.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A comma counts as a blank, so "7F,45" parses as two bytes.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

bool IsLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Adds 32, the distance from 'A' (65) to 'a' (97); every other byte, including those from 0x80 up,
// passes unchanged.
std::uint8_t Lower(std::uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b + 32) : b; }

PatternParse Refused(PatternProblem problem) {
    PatternParse parse;
    parse.problem = problem;
    return parse;
}

PatternParse Accepted(std::vector<std::uint8_t> bytes, std::vector<bool> wild, std::vector<bool> fold) {
    // The empty check comes first, so blank hex input or empty text gives Empty rather than a
    // pattern that would match at every offset.
    if (bytes.empty()) return Refused(PatternProblem::Empty);
    if (bytes.size() > MaxPatternBytes) return Refused(PatternProblem::TooLong);
    PatternParse parse;
    parse.pattern = BytePattern(std::move(bytes), std::move(wild), std::move(fold));
    return parse;
}

// Spreads one fold flag over every byte; the constructor later clears it wherever the byte is not
// an ASCII letter.
PatternParse Accepted(std::vector<std::uint8_t> bytes, std::vector<bool> wild, bool foldCase) {
    std::vector<bool> fold(bytes.size(), foldCase);
    return Accepted(std::move(bytes), std::move(wild), std::move(fold));
}

// The code points of `utf8`; nothing when it is not valid UTF-8 (overlong forms,
// surrogates and values beyond U+10FFFF included).
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view utf8) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        int extra = 0;
        char32_t point = 0;
        char32_t least = 0;
        // The lead byte sets the number of continuation bytes and the smallest code point that
        // length may carry; a stray continuation byte (10xxxxxx) or F8 and above falls through to
        // the refusal.
        if (lead < 0x80) {
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, point = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // Refuses a sequence cut off by the end of the string before any continuation byte past
        // the end is read.
        if (i + static_cast<std::size_t>(extra) >= utf8.size() && extra > 0) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            point = (point << 6) | (next & 0x3F);
        }
        // An overlong form such as C0 80 decodes to 0, below the 0x80 least for two bytes, and is
        // refused.
        if (extra > 0 && point < least) return std::nullopt;
        if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
        points.push_back(point);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return points;
}

}  // namespace

// Delegates by assigning a temporary built with the per-byte constructor, so the fold and anchor
// rules live in one place.
BytePattern::BytePattern(std::vector<std::uint8_t> bytes_, std::vector<bool> wild_, bool foldCase_) {
    const std::size_t size = bytes_.size();
    *this = BytePattern(std::move(bytes_), std::move(wild_), std::vector<bool>(size, foldCase_));
}

BytePattern::BytePattern(std::vector<std::uint8_t> bytes_, std::vector<bool> wild_, std::vector<bool> fold_)
    : bytes(std::move(bytes_)), wild(std::move(wild_)), fold(std::move(fold_)) {
    // Short wild or fold vectors are padded with false, so every index below Size() is valid for
    // MatchesAt, IsWild and Folds.
    wild.resize(bytes.size(), false);
    fold.resize(bytes.size(), false);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A fold flag survives only on a non-wild ASCII letter, and that letter is stored lowered,
        // so MatchesAt compares against lower case.
        fold[i] = fold[i] && !wild[i] && IsLetter(bytes[i]);
        if (fold[i]) bytes[i] = Lower(bytes[i]);
    }
    // The longest exact run: a byte that is wild, or a letter that folds, ends a run.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const bool exact = i < bytes.size() && !wild[i] && !fold[i];
        if (exact) continue;
        if (i - runStart > anchorLength) {
            anchorStart = runStart;
            anchorLength = i - runStart;
        }
        runStart = i + 1;
    }
}

bool BytePattern::Folds(std::size_t i) const { return fold[i]; }

// The caller must supply Size() readable bytes at data; wildcards skip the comparison, and folding
// positions lower the data byte first.
bool BytePattern::MatchesAt(const std::uint8_t* data) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (wild[i]) continue;
        const std::uint8_t b = fold[i] ? Lower(data[i]) : data[i];
        if (b != bytes[i]) return false;
    }
    return true;
}

PatternParse ParseHexPattern(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::vector<bool> wild;
    std::size_t i = 0;
    // Each byte takes two characters. Blanks may only sit between pairs, because a blank after a
    // first digit makes secondThere false.
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const char first = text[i];
        const bool secondThere = i + 1 < text.size() && !IsBlank(text[i + 1]);
        if (first == '?') {
            if (secondThere && text[i + 1] != '?' && HexValue(text[i + 1]) < 0) return Refused(PatternProblem::NotHex);
            if (!secondThere || text[i + 1] != '?') return Refused(PatternProblem::LoneWildcard);
            bytes.push_back(0);
            wild.push_back(true);
        } else {
            if (HexValue(first) < 0) return Refused(PatternProblem::NotHex);
            // "F" alone gives OddHexDigits, "4?" gives LoneWildcard and "4G" gives NotHex; "7F"
            // becomes 7*16+15 = 127.
            if (!secondThere) return Refused(PatternProblem::OddHexDigits);
            if (text[i + 1] == '?') return Refused(PatternProblem::LoneWildcard);
            if (HexValue(text[i + 1]) < 0) return Refused(PatternProblem::NotHex);
            bytes.push_back(static_cast<std::uint8_t>(HexValue(first) * 16 + HexValue(text[i + 1])));
            wild.push_back(false);
        }
        i += 2;
        // The length is checked per byte, so a very long input stops at byte 1025 instead of being
        // parsed to its end.
        if (bytes.size() > MaxPatternBytes) return Refused(PatternProblem::TooLong);
    }
    return Accepted(std::move(bytes), std::move(wild), false);
}

PatternParse TextPattern(std::string_view utf8, bool matchCase) {
    // Bytes of non-ASCII characters in the UTF-8 copy never fold, since the constructor keeps
    // folding only on ASCII letters.
    if (utf8.size() > MaxPatternBytes) return Refused(PatternProblem::TooLong);
    std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
    std::vector<bool> wild(bytes.size(), false);
    return Accepted(std::move(bytes), std::move(wild), !matchCase);
}

PatternParse Utf16Pattern(std::string_view utf8, bool matchCase) {
    // This bounds only the UTF-8 input; the UTF-16 bytes can be twice as many (600 ASCII
    // characters give 1200), and Accepted refuses those.
    if (utf8.size() > MaxPatternBytes) return Refused(PatternProblem::TooLong);
    const std::optional<std::vector<char32_t>> points = DecodeUtf8(utf8);
    if (!points) return Refused(PatternProblem::BadText);
    std::vector<std::uint8_t> bytes;
    // Emits one code unit little-endian, low byte first.
    const auto unit = [&bytes](char32_t u) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (const char32_t point : *points) {
        if (point < 0x10000) {
            unit(point);
        } else {
            // U+1F600 gives v = 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low unit of
            // 0xDC00 + 0x200 = 0xDE00, which become the bytes 3D D8 00 DE.
            const char32_t v = point - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        }
    }
    // Only an ASCII letter's unit folds, and only its low byte: the bytes of other characters
    // never do ('\u0141' is 41 01, '\u0161' 61 01: folding the 41 would make one find the other).
    std::vector<bool> fold(bytes.size(), false);
    // Stepping by two tests only the low byte of each unit, and only when its high byte is 0.
    for (std::size_t i = 0; !matchCase && i + 1 < bytes.size(); i += 2) fold[i] = bytes[i + 1] == 0 && IsLetter(bytes[i]);
    std::vector<bool> wild(bytes.size(), false);
    return Accepted(std::move(bytes), std::move(wild), std::move(fold));
}

// None gives an empty string; the return after the switch covers a value outside the enumeration.
std::string PatternProblemText(PatternProblem problem) {
    switch (problem) {
    case PatternProblem::None: return {};
    case PatternProblem::Empty: return "Nothing to find: the pattern is empty.";
    case PatternProblem::OddHexDigits: return "A hex digit without its partner: write bytes as two digits (0F, not F).";
    case PatternProblem::LoneWildcard: return "A lone '?': write ?? for any byte.";
    case PatternProblem::NotHex: return "Not a hex byte: use 0-9, A-F and ?? (for text, choose a text search).";
    case PatternProblem::TooLong: return "The pattern is longer than 1 KiB.";
    case PatternProblem::BadText: return "The text is not valid UTF-8.";
    }
    return {};
}
