/*
 * Builds five 256-entry colour tables from linear ramps and serves them by radio-group item index,
 * by case-insensitive name, and as a pixel legend. The tables are made once, on the first call to
 * Palettes, and every later caller shares that same array. PaletteItemOf and PaletteChoices both
 * walk PaletteNames, so a name's index is also its table's index. DrawLegendPixels turns each
 * entry into an RGB32 pixel with ToRgb32, with entry v going to column v.
 */
#include "viewkit/palettes.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace {

// Packs red into bits 0-7, green into 8-15 and blue into 16-23. For example, Rgb(255, 10, 0) gives
// 255 + 10·256 = 2815. Nothing masks a channel, so each channel must already be in 0..255.
constexpr ColorValue Rgb(int red, int green, int blue) {
    return static_cast<ColorValue>(red) | (static_cast<ColorValue>(green) << 8) |
           (static_cast<ColorValue>(blue) << 16);
}

// Each table is a few linear ramps over consecutive index ranges; in the first four the
// last entry is set on its own afterwards, so it can repeat or break the ramp.
PaletteTable MakeRgb() {
    PaletteTable t{};
    // The ramps step by 5, so each ramp's last index reaches 250 or 255. Index 50 is red 250, and
    // index 51 starts the next ramp at red 255, green 5. At index 254, green is 255 − 5·51 = 0, so
    // entry 255 repeats pure blue.
    for (int i = 0; i <= 50; ++i) t[i] = Rgb(5 * i, 0, 0);
    for (int i = 51; i <= 101; ++i) t[i] = Rgb(255, 5 * (i - 50), 0);
    for (int i = 102; i <= 152; ++i) t[i] = Rgb(255 - 5 * (i - 101), 255, 0);
    for (int i = 153; i <= 203; ++i) t[i] = Rgb(0, 255, 5 * (i - 152));
    for (int i = 204; i <= 254; ++i) t[i] = Rgb(0, 255 - 5 * (i - 203), 255);
    t[255] = Rgb(0, 0, 255);
    return t;
}

PaletteTable MakeRyg() {
    PaletteTable t{};
    // Steps of 2: index 127 has green 254, and index 254 has red 255 − 2·127 = 1. Entry 255 then
    // finishes the ramp at pure green.
    for (int i = 0; i <= 127; ++i) t[i] = Rgb(255, 2 * i, 0);
    for (int i = 128; i <= 254; ++i) t[i] = Rgb(255 - 2 * (i - 127), 255, 0);
    t[255] = Rgb(0, 255, 0);
    return t;
}

PaletteTable MakeGreen() {
    PaletteTable t{};
    // Steps of 3 over 85 entries: 3·84 = 252 at index 84. At index 254, blue is 255 − 3·85 = 0, so
    // entry 255 repeats pure green.
    for (int i = 0; i <= 84; ++i) t[i] = Rgb(0, 0, 3 * i);
    for (int i = 85; i <= 169; ++i) t[i] = Rgb(0, 3 * (i - 84), 255);
    for (int i = 170; i <= 254; ++i) t[i] = Rgb(0, 255, 255 - 3 * (i - 169));
    t[255] = Rgb(0, 255, 0);
    return t;
}

PaletteTable MakeCyan() {
    PaletteTable t{};
    // Index 127 is blue 254 and index 254 is green 254. Entry 255 sets full cyan, one step past
    // the ramp.
    for (int i = 0; i <= 127; ++i) t[i] = Rgb(0, 0, 2 * i);
    for (int i = 128; i <= 254; ++i) t[i] = Rgb(0, 2 * (i - 127), 255);
    t[255] = Rgb(0, 255, 255);
    return t;
}

PaletteTable MakeGray() {
    PaletteTable t{};
    // Equal channels: entry i is i·65793, so 128 gives grey (128,128,128).
    for (int i = 0; i <= 255; ++i) t[i] = Rgb(i, i, i);
    return t;
}

}  // namespace

std::optional<int> PaletteItemOf(std::string_view name) {
    // Lengths must match, and each byte is lowered as an unsigned char. So "gray" and "GRAY" both
    // match "Gray", while "Gra" does not.
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) == std::tolower(y);
        });
    };
    // Returns the first matching index; for example, "cyan" gives 3.
    for (std::size_t i = 0; i < PaletteNames.size(); ++i)
        if (sameLetters(name, PaletteNames[i])) return static_cast<int>(i);
    return std::nullopt;
}

std::string PaletteChoices() {
    std::string text;
    for (std::size_t i = 0; i < PaletteNames.size(); ++i) {
        // Puts ", " between names and " or " before the last one. A single name would get no
        // separator.
        if (i > 0) text += i + 1 == PaletteNames.size() ? " or " : ", ";
        text += PaletteNames[i];
    }
    return text;
}

const std::array<PaletteTable, PaletteCount>& Palettes() {
    // A function-local static, so it is built once, on the first call. The returned reference
    // stays valid for the rest of the program.
    static const std::array<PaletteTable, PaletteCount> tables = {MakeRgb(), MakeRyg(), MakeGreen(),
                                                                  MakeCyan(), MakeGray()};
    return tables;
}

const PaletteTable& PaletteForItem(int itemIndex) {
    const auto& tables = Palettes();
    // Any index below 0 or at PaletteCount or above falls back to the last table. So -1 and 5 both
    // give Gray.
    if (itemIndex < 0 || itemIndex >= PaletteCount) return tables[PaletteCount - 1];
    return tables[itemIndex];
}

void DrawLegendPixels(const PaletteTable& palette, PixelView legend) {
    if (legend.Empty()) return;
    // Clipped to the view: a 100-pixel-wide view gets columns 0..99 only, and a taller view fills
    // only its first 5 rows.
    const int rows = std::min(LegendHeight, legend.height);
    const int columns = std::min(LegendWidth, legend.width);
    for (int row = 0; row < rows; ++row) {
        std::uint32_t* line = legend.Row(row);
        for (int value = 0; value < columns; ++value) line[value] = ToRgb32(palette[value]);
    }
}
