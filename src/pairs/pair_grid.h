#pragma once
// The byte-pairs grid as a picture: 256 x 256 cells, x the byte, y the byte that follows it,
// each cell coloured by its count, lines at 20h, 7Fh and 80h labelled in the margins. Drawn
// into a plain pixel view, so the window and --export-digram show the same pixels.

#include "core/pixel_view.h"
#include "engine/pair_count.h"
#include "pairs/pair_view.h"

#include <QImage>

#include <cstdint>
#include <optional>

constexpr std::uint32_t PairBackground = 0xFF000000u;
constexpr std::uint32_t PairLineColour = 0xFF505050u;
constexpr std::uint32_t PairLabelColour = 0xFFC0C0C0u;

// The three borders drawn across the grid: text from 20h, DEL at 7Fh, high bytes from 80h.
constexpr int PairGridLines[3] = {0x20, 0x7F, 0x80};

// True when the pair holds a byte `excluded` leaves out.
[[nodiscard]] bool PairLeftOut(int first, int second, const Exclusions& excluded);
// The largest count among the pairs not left out; 0 when none remains.
[[nodiscard]] std::int64_t TopOfScale(const PairHistogram& counts, const Exclusions& excluded);
// The colour level of a count, 0 to 255, with `top` the top of the scale; -1 for a count of
// 0 (the cell stays dark). Log: ln(count) / ln(top), so a pair seen once gets level 0, the
// first colour of the scale, which is lit; linear: count / top, rounded down.
[[nodiscard]] int PairLevel(std::int64_t count, std::int64_t top, PairScale scale);
// The colour of a level (0xFFRRGGBB): from violet at 0 through red and orange to pale
// yellow at 255, every one clearly apart from the black of an empty cell.
[[nodiscard]] std::uint32_t PairColour(int level);

// Where the grid lies in a picture of a given size: the cells square, the grid as large as
// fits beside its label margins, centred in what remains.
struct PairGridLayout {
    int left = 0;        // the grid's first pixel column
    int top = 0;         // and row
    int side = 0;        // pixels across (and down); 0 when the picture is too small
    int glyphScale = 1;  // label digits are 5 x 7 pixels times this

    // Pixels from the grid's edge to where `cell` (0 to 256) begins: cell * side / 256.
    [[nodiscard]] int CellStart(int cell) const;
    // The cell under a pixel of the picture (its first, when a pixel covers several);
    // nothing off the grid.
    [[nodiscard]] std::optional<int> CellAtX(int x) const;
    [[nodiscard]] std::optional<int> CellAtY(int y) const;
};
[[nodiscard]] PairGridLayout PairLayoutFor(int width, int height);

// The whole picture into `pixels`: background, frame and lines, the cells with a count (a
// pixel that covers several cells takes the brightest), the labels.
void DrawPairGrid(const PairHistogram& counts, const PairView& view, PixelView pixels);
// The same as a new RGB32 picture of width x height; null when it cannot be had.
[[nodiscard]] QImage PairGridPicture(const PairHistogram& counts, const PairView& view, int width, int height);
