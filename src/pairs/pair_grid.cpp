#include "pairs/pair_grid.h"

#include "core/image_pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int Cells = 256;

// Hex digits 5 x 7, a row per entry, the leftmost pixel in bit 4: the labels need nothing
// else, and a picture drawn from them is the same on every machine, fonts or no fonts.
constexpr std::array<std::array<std::uint8_t, 7>, 16> Digits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
}};
constexpr int GlyphWidth = 5, GlyphHeight = 7, GlyphAdvance = 6;

// Colour stops of the scale, from level 0 to 255.
struct Stop {
    double at;
    int r, g, b;
};
constexpr Stop Stops[] = {{0.00, 72, 28, 170}, {0.25, 150, 36, 190}, {0.50, 232, 64, 120},
                          {0.75, 255, 176, 56}, {1.00, 255, 255, 210}};

bool Excluded(int value, const Exclusions& excluded) {
    return (value == 0x00 && excluded.no00) || (value == 0x01 && excluded.no01) ||
           (value == 0x80 && excluded.no80) || (value == 0xFF && excluded.noFF);
}

int TextWidth(std::string_view text, int scale) {
    return static_cast<int>(text.size()) * GlyphAdvance * scale - scale;
}

void Put(const PixelView& pixels, int x, int y, std::uint32_t colour) {
    if (x >= 0 && y >= 0 && x < pixels.width && y < pixels.height) pixels.Row(y)[x] = colour;
}

// `text` of hex digits with its top-left pixel at (x, y); what falls outside is cut off.
void DrawText(const PixelView& pixels, std::string_view text, int x, int y, int scale) {
    for (const char c : text) {
        const int digit = c <= '9' ? c - '0' : c - 'A' + 10;
        for (int row = 0; row < GlyphHeight * scale; ++row)
            for (int col = 0; col < GlyphWidth * scale; ++col)
                if (Digits[static_cast<std::size_t>(digit)][static_cast<std::size_t>(row / scale)] &
                    (0x10 >> (col / scale)))
                    Put(pixels, x + col, y + row, PairLabelColour);
        x += GlyphAdvance * scale;
    }
}

void FillSpan(const PixelView& pixels, int y, int from, int to, std::uint32_t colour) {
    if (y < 0 || y >= pixels.height) return;
    from = std::max(from, 0);
    to = std::min(to, pixels.width);
    if (from < to) std::fill(pixels.Row(y) + from, pixels.Row(y) + to, colour);
}

// The frame around the grid and the lines across it, each line reaching out into its
// label's margin as a tick.
void DrawLines(const PairGridLayout& g, const PixelView& pixels) {
    const int tick = 3 * g.glyphScale;
    FillSpan(pixels, g.top - 1, g.left - 1, g.left + g.side + 1, PairLineColour);
    FillSpan(pixels, g.top + g.side, g.left - 1, g.left + g.side + 1, PairLineColour);
    for (int y = g.top - 1; y <= g.top + g.side; ++y) {
        Put(pixels, g.left - 1, y, PairLineColour);
        Put(pixels, g.left + g.side, y, PairLineColour);
    }
    for (const int cell : PairGridLines) {
        const int at = g.CellStart(cell);
        FillSpan(pixels, g.top + at, g.left - 1 - tick, g.left + g.side, PairLineColour);
        for (int y = g.top - 1 - tick; y < g.top + g.side; ++y) Put(pixels, g.left + at, y, PairLineColour);
    }
}

// The labels: "00" and "FF" at the grid's ends; each line's value beside it, "20" and "80"
// after their lines, "7F" before its own (the two lines are one cell apart); along the top
// for the byte, down the left for the byte that follows.
void DrawLabels(const PairGridLayout& g, const PixelView& pixels) {
    const int s = g.glyphScale;
    const int tick = 3 * s;
    const int textHeight = GlyphHeight * s;
    const int labelsTop = g.top - 1 - tick - 2 * s - textHeight;
    const int labelsRight = g.left - 1 - tick - 2 * s;  // the last pixel column of the left labels
    struct Label {
        std::string_view text;
        int from;  // where the label starts, in pixels from the grid's edge
        int last;  // or, when `from` is below 0, its last pixel
    };
    const Label labels[] = {{"00", 0, 0},
                            {"20", g.CellStart(0x20) + s, 0},
                            {"7F", -1, g.CellStart(0x7F) - 1 - s},
                            {"80", g.CellStart(0x80) + s, 0},
                            {"FF", -1, g.side - 1}};
    for (const Label& label : labels) {
        const int width = TextWidth(label.text, s);
        const int x = label.from >= 0 ? label.from : label.last + 1 - width;
        const int y = label.from >= 0 ? label.from : label.last + 1 - textHeight;
        DrawText(pixels, label.text, g.left + x, labelsTop, s);
        DrawText(pixels, label.text, labelsRight + 1 - width, g.top + y, s);
    }
}

// Per cell its colour level (PairLevel), -1 for a cell left dark.
std::vector<std::int16_t> CellLevels(const PairHistogram& counts, const PairView& view) {
    std::vector<std::int16_t> levels(static_cast<std::size_t>(PairValues), -1);
    if (counts.size() != static_cast<std::size_t>(PairValues)) return levels;
    const std::int64_t top = TopOfScale(counts, view.excluded);
    for (int first = 0; first < Cells; ++first)
        for (int second = 0; second < Cells; ++second) {
            const auto pair = static_cast<std::size_t>(first << 8 | second);
            if (!PairLeftOut(first, second, view.excluded))
                levels[pair] = static_cast<std::int16_t>(PairLevel(counts[pair], top, view.scale));
        }
    return levels;
}

// The cells [first, end) a pixel `p` of the grid covers: those whose CellStart is p, or the
// one whose block holds it. At least one cell whatever the side.
struct CellSpan {
    int first, end;
};
int CeilCell(std::int64_t p, int side) { return static_cast<int>((p * Cells + side - 1) / side); }
CellSpan CellsOf(int p, int side) {
    const int first = CeilCell(p, side);
    const int next = CeilCell(p + 1, side);
    return first < next ? CellSpan{first, next} : CellSpan{first - 1, first};
}

// A row of pixels is made once for each run of pixel rows over the same cells. Where several
// cells share a pixel the highest level shows, so a small picture loses no lit pair.
void DrawCells(const PairGridLayout& g, const std::vector<std::int16_t>& levels, const PixelView& pixels) {
    std::array<std::uint32_t, 256> ramp{};
    for (int level = 0; level < 256; ++level) ramp[static_cast<std::size_t>(level)] = PairColour(level);
    std::vector<int> row(static_cast<std::size_t>(g.side), -1);
    CellSpan madeFor{-1, -1};
    for (int py = 0; py < g.side; ++py) {
        const CellSpan ys = CellsOf(py, g.side);
        if (ys.first != madeFor.first || ys.end != madeFor.end) {
            madeFor = ys;
            for (int px = 0; px < g.side; ++px) {
                const CellSpan xs = CellsOf(px, g.side);
                int best = -1;
                for (int x = xs.first; x < xs.end; ++x)
                    for (int y = ys.first; y < ys.end; ++y)
                        best = std::max<int>(best, levels[static_cast<std::size_t>(x << 8 | y)]);
                row[static_cast<std::size_t>(px)] = best;
            }
        }
        const int y = g.top + py;
        if (y < 0 || y >= pixels.height) continue;
        std::uint32_t* const out = pixels.Row(y);
        for (int px = 0; px < g.side; ++px) {
            const int x = g.left + px;
            const int level = row[static_cast<std::size_t>(px)];
            if (level >= 0 && x >= 0 && x < pixels.width) out[x] = ramp[static_cast<std::size_t>(level)];
        }
    }
}

}  // namespace

bool PairLeftOut(int first, int second, const Exclusions& excluded) {
    return Excluded(first, excluded) || Excluded(second, excluded);
}

std::int64_t TopOfScale(const PairHistogram& counts, const Exclusions& excluded) {
    std::int64_t top = 0;
    if (counts.size() != static_cast<std::size_t>(PairValues)) return 0;
    for (int first = 0; first < Cells; ++first)
        for (int second = 0; second < Cells; ++second)
            if (!PairLeftOut(first, second, excluded))
                top = std::max(top, counts[static_cast<std::size_t>(first << 8 | second)]);
    return top;
}

int PairLevel(std::int64_t count, std::int64_t top, PairScale scale) {
    if (count <= 0 || top <= 0) return -1;
    if (count >= top) return 255;
    if (scale == PairScale::Linear)
        return static_cast<int>(static_cast<long double>(count) * 255 / static_cast<long double>(top));
    // top > count >= 1, so top > 1 and the logarithm below is above 0.
    const double t = std::log(static_cast<double>(count)) / std::log(static_cast<double>(top));
    return std::clamp(static_cast<int>(std::lround(t * 255)), 0, 255);
}

std::uint32_t PairColour(int level) {
    const double t = std::clamp(level, 0, 255) / 255.0;
    std::size_t i = 1;
    while (i + 1 < std::size(Stops) && t > Stops[i].at) ++i;
    const Stop& a = Stops[i - 1];
    const Stop& b = Stops[i];
    const double f = (t - a.at) / (b.at - a.at);
    const auto mix = [f](int from, int to) { return static_cast<std::uint32_t>(std::lround(from + (to - from) * f)); };
    return 0xFF000000u | mix(a.r, b.r) << 16 | mix(a.g, b.g) << 8 | mix(a.b, b.b);
}

int PairGridLayout::CellStart(int cell) const { return static_cast<int>(std::int64_t{cell} * side / Cells); }

std::optional<int> PairGridLayout::CellAtX(int x) const {
    if (side <= 0 || x < left || x >= left + side) return std::nullopt;
    return CellsOf(x - left, side).first;
}

std::optional<int> PairGridLayout::CellAtY(int y) const {
    if (side <= 0 || y < top || y >= top + side) return std::nullopt;
    return CellsOf(y - top, side).first;
}

PairGridLayout PairLayoutFor(int width, int height) {
    PairGridLayout g;
    g.glyphScale = std::max(1, std::min(width, height) / 512);
    const int s = g.glyphScale;
    // Label, gap, tick and frame on the left and at the top; the frame alone on the others.
    const int leftMargin = 2 * GlyphAdvance * s - s + 2 * s + 3 * s + 1 + 2;
    const int topMargin = GlyphHeight * s + 2 * s + 3 * s + 1 + 2;
    const int across = width - leftMargin - 2;
    const int down = height - topMargin - 2;
    g.side = std::max(0, std::min(across, down));
    g.left = leftMargin + (across - g.side) / 2;
    g.top = topMargin + (down - g.side) / 2;
    return g;
}

void DrawPairGrid(const PairHistogram& counts, const PairView& view, PixelView pixels) {
    if (pixels.Empty()) return;
    for (int y = 0; y < pixels.height; ++y) std::fill(pixels.Row(y), pixels.Row(y) + pixels.width, PairBackground);
    const PairGridLayout g = PairLayoutFor(pixels.width, pixels.height);
    if (g.side <= 0) return;
    DrawLines(g, pixels);
    DrawCells(g, CellLevels(counts, view), pixels);
    DrawLabels(g, pixels);
}

QImage PairGridPicture(const PairHistogram& counts, const PairView& view, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    DrawPairGrid(counts, view, PixelsOf(picture));
    return picture;
}
