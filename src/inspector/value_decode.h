#pragma once
// What the bytes at the inspector's focus read as: integers of 8 to 64 bits in both byte
// orders, IEEE floats, and text from the focus. No GUI.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct DecodedValue {
    std::string name;   // "int16 LE", "float64 BE", "UTF-8", ...
    std::string value;  // empty when the file ends before the value does
};

// Strings stop after this many characters.
constexpr int MaxDecodedChars = 64;

// The values of `bytes`, the file's bytes from the focus on (as many as there are, up to
// the end of the file): int8, uint8, int16/uint16, int32/uint32, int64/uint64 each little-
// then big-endian, float32 and float64 each little- then big-endian, the ASCII/UTF-8 string
// and the UTF-16LE string from the focus. A string stops at its first zero, at the first
// sequence that is not valid, or after MaxDecodedChars characters; control characters are
// written as C escapes (\n, \t, \x01), so the text stays on one line.
[[nodiscard]] std::vector<DecodedValue> DecodeValues(std::span<const std::uint8_t> bytes);

// The text from the start of `bytes` (UTF-8, or UTF-16LE code units), stopped as above;
// returned as UTF-8.
[[nodiscard]] std::string Utf8StringAt(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string Utf16StringAt(std::span<const std::uint8_t> bytes);
