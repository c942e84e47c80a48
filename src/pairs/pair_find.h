#pragma once
// A double click on a cell of the byte-pairs grid: where the pair next occurs in the file.
// No GUI.

#include "engine/pattern_search.h"

#include <cstdint>
#include <optional>
#include <string>

// The first offset after `focus` where `first` is followed by `second` (from the file's
// start when there is no focus), wrapping at the end to search from the start up to the
// focus. The file is read in pieces that overlap by a byte, so a pair split by two reads is
// found, the last two bytes of the file included. Progress and cancel through `control`.
[[nodiscard]] PatternHit FindNextPair(const std::string& path, std::uint8_t first, std::uint8_t second,
                                      std::optional<std::int64_t> focus, SearchControl& control);
