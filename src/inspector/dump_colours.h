#pragma once
// The colours of the inspector's hex bytes: each byte's cell colour in the pattern window's
// colouring, so the two views read as one. No GUI.

#include "viewkit/palettes.h"

#include <cstdint>
#include <span>
#include <vector>

// The pattern window's colourings, as the views tell them to one another.
enum class DumpColouring { Value = 0, Class = 1, Entropy = 2 };

// The table cells are painted from: a value palette by its list item, the class colours, or
// the entropy scale.
[[nodiscard]] const PaletteTable& DumpPalette(int scheme, int paletteItem);

// What indexes the table for each byte of [first, first + count): the byte itself (by value
// or class) or its local entropy level, from `bytes`, the file's bytes from `bytesStart` on
// (those around the rows, for the windows). Bytes the span lacks give 0.
[[nodiscard]] std::vector<std::uint8_t> DumpCellCodes(int scheme, std::span<const std::uint8_t> bytes,
                                                      std::int64_t bytesStart, std::int64_t fileSize,
                                                      std::int64_t first, std::int64_t count);
