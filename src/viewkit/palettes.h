#pragma once
// The five colour palettes of the pattern view. No GUI.

#include "core/pixel_view.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Colour value: red in bits 0-7, green in 8-15, blue in 16-23 (R + 256·G + 65536·B).
using ColorValue = std::uint32_t;
using PaletteTable = std::array<ColorValue, 256>;

constexpr int PaletteCount = 5;   // in item order: RGB, RYG, Green, Cyan, Gray
constexpr int LegendWidth = 256;  // one pixel column per byte value
constexpr int LegendHeight = 5;

// The palettes' names in item order: the one list that the pattern window's radio group
// and the command line's --palette (and its help) read.
constexpr std::array<std::string_view, PaletteCount> PaletteNames = {"RGB", "RYG", "Green", "Cyan", "Gray"};
constexpr int DefaultPaletteItem = 1;  // "RYG", the pattern window's designed choice

// The item of a palette name, in any letter case; nothing for any other text.
[[nodiscard]] std::optional<int> PaletteItemOf(std::string_view name);

// "RGB, RYG, Green, Cyan or Gray": the choices of --palette.
[[nodiscard]] std::string PaletteChoices();

// The five tables, filled by their ramps, in item order.
[[nodiscard]] const std::array<PaletteTable, PaletteCount>& Palettes();

// The table for a radio-group item index; any index outside 0..4 gives Gray.
[[nodiscard]] const PaletteTable& PaletteForItem(int itemIndex);

// A colour value as a QImage::Format_RGB32 pixel (0xFFRRGGBB).
[[nodiscard]] constexpr std::uint32_t ToRgb32(ColorValue colour) {
    return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

// The 256 × 5 legend: value v in pixel column v, all five rows alike, within the view.
void DrawLegendPixels(const PaletteTable& palette, PixelView legend);
