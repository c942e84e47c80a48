#pragma once
// The point size of the file-name label, chosen so that a long path still fits its bar.

#include <cstdint>
#include <string_view>

// Number of characters a raw path shows as (what the label displays, not its bytes).
[[nodiscard]] std::int64_t PathCharCount(std::string_view path);

// Point size for a path of `chars` characters: 14 up to 49, 12 up to 58, 11 up to 66,
// 10 up to 78, 8 beyond.
[[nodiscard]] int FontSizeForChars(std::int64_t chars);
