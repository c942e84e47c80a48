#pragma once
// The entropy profile of a file as a picture: offset along x, 0 to 8 bits per byte along
// y, each pixel column the range and mean of the blocks that fall in it. Qt Gui, never
// Widgets: the command line draws it with no display, a window can show it later.

#include "core/byte_range.h"
#include "engine/entropy_profile.h"
#include "profile/plot_size.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// The picture, width x height clamped to MinPlotSide..MaxPlotSide, titled "<title> - blocks
// of <blockSize> bytes". Needs a QGuiApplication (fonts); the command line creates one on
// the offscreen platform.
[[nodiscard]] QImage EntropyPlot(const QString& title, std::int64_t fileSize, std::int64_t blockSize,
                                 std::span<const BlockEntropy> blocks, int width, int height);
// The same of the bytes `span` of a file alone (a selection, a --range): the x axis runs from
// its start to its end in the file's offsets.
[[nodiscard]] QImage EntropyPlot(const QString& title, ByteRange span, std::int64_t blockSize,
                                 std::span<const BlockEntropy> blocks, int width, int height);
// The title of the plot of `span` of the file `name`: the name, and the span unless it is empty.
[[nodiscard]] QString PlotTitle(const QString& name, ByteRange span);

// The plot area inside the picture and the offsets under its pixel columns, for a window's
// tooltip and clicks. The bytes plotted are [start, start + length) of the file.
struct PlotGeometry {
    QRect area;
    std::int64_t start = 0;
    std::int64_t length = 0;
    // The first offset that column x shows (x clamped to the area); `start` when nothing is plotted.
    [[nodiscard]] std::int64_t OffsetAtX(int x) const;
    // The column that shows `offset` (clamped to the bytes plotted and the area).
    [[nodiscard]] int XOfOffset(std::int64_t offset) const;
};
[[nodiscard]] PlotGeometry EntropyPlotGeometry(int width, int height, std::int64_t fileSize);
[[nodiscard]] PlotGeometry EntropyPlotGeometry(int width, int height, ByteRange span);

// The plot's pixel columns, filled a block at a time as a profile runs: the lowest and
// highest entropy of the blocks in each column and their mean weighted by the bytes each
// has there. Its memory follows the picture's width, not the number of blocks.
class PlotEnvelope {
public:
    PlotEnvelope(int width, int height, std::int64_t fileSize);
    PlotEnvelope(int width, int height, ByteRange span);
    void Add(const BlockEntropy& block);

    struct Column {
        double low = 8.0;
        double high = 0.0;
        double weighted = 0.0;
        double bytes = 0.0;
        [[nodiscard]] bool Empty() const { return bytes <= 0.0; }
    };
    [[nodiscard]] const PlotGeometry& Geometry() const { return geometry; }
    [[nodiscard]] const std::vector<Column>& Columns() const { return columns; }

private:
    PlotGeometry geometry;
    std::vector<Column> columns;
};

// The block of a profile (blocks in file order) that holds `offset`; -1 when none does.
[[nodiscard]] std::ptrdiff_t BlockAt(std::span<const BlockEntropy> blocks, std::int64_t offset);

// What the profile window tells of the point under the pointer:
// "Offset 0x1F400 (128,000)" and "Entropy: 7.91 bits per byte" on the next line.
[[nodiscard]] QString ProfileTipText(std::int64_t offset, double entropy, const QString& thousands);

// The profile window's caption for a file name as shown.
[[nodiscard]] QString ProfileWindowTitle(const QString& fileName);

// The picture of an envelope made at width x height.
[[nodiscard]] QImage EntropyPlot(const QString& title, std::int64_t blockSize, const PlotEnvelope& envelope,
                                 int width, int height);
