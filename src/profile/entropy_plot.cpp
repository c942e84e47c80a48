#include "profile/entropy_plot.h"

#include "core/offset_text.h"
#include "core/text_format.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Room around the plot area for the title, the axis labels and the y-axis name.
constexpr int LeftMargin = 52;
constexpr int RightMargin = 16;
constexpr int TopMargin = 30;
constexpr int BottomMargin = 24;
constexpr double MaxBits = 8.0;

const QColor Background(0xFF, 0xFF, 0xFF);
const QColor Frame(0x80, 0x80, 0x80);
const QColor Grid(0xDD, 0xDD, 0xDD);
const QColor Ink(0x20, 0x20, 0x20);
const QColor Muted(0x60, 0x60, 0x60);
// Pale tints of the class colours of text (sky blue) and of high bytes (orange).
const QColor TextBand(0xE2, 0xF1, 0xFB);
const QColor TextBandInk(0x2A, 0x6F, 0x97);
const QColor HighBand(0xFB, 0xEC, 0xCC);
const QColor HighBandInk(0x9A, 0x68, 0x00);
const QColor Envelope(0x8F, 0xA8, 0xD6);
const QColor MeanLine(0x1D, 0x3F, 0x86);

// The windows' faces first, with the fallback they use where those are missing.
QFont PlotFont(int pixelSize, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

using Column = PlotEnvelope::Column;

double YOf(const QRect& area, double bits) {
    return area.top() + (MaxBits - bits) / MaxBits * (area.height() - 1);
}

struct Band {
    double from, to;
    QColor fill, ink;
    const char* name;
    const char* shortName;
};
// The high band starts where the edges rise, which follows the block size: a block of
// random bytes falls short of 8 bits by more the smaller it is (7.17 bits at 256 bytes).
std::array<Band, 2> BandsFor(std::int64_t blockSize) {
    return {{{3.5, 5.0, TextBand, TextBandInk, "typical text", "text"},
             {EdgeThresholdsFor(blockSize).rise, MaxBits, HighBand, HighBandInk, "compressed or encrypted",
              "compressed"}}};
}

QRectF BandRect(const QRect& area, const Band& band) {
    return {static_cast<double>(area.left()), YOf(area, band.to), static_cast<double>(area.width()),
            YOf(area, band.from) - YOf(area, band.to)};
}

void DrawBands(QPainter& painter, const QRect& area, std::int64_t blockSize) {
    for (const Band& band : BandsFor(blockSize)) painter.fillRect(BandRect(area, band), band.fill);
}

// The names go inside the bands, at their right end, over the grid; they take little of a
// small plot.
void DrawBandNames(QPainter& painter, const QRect& area, std::int64_t blockSize) {
    painter.setFont(PlotFont(10));
    const QFontMetrics metrics(painter.font());
    for (const Band& band : BandsFor(blockSize)) {
        const QRectF rect = BandRect(area, band);
        const QString full = QString::fromLatin1(band.name);
        const QString name = metrics.horizontalAdvance(full) * 4 < area.width() ? full : QString::fromLatin1(band.shortName);
        if (rect.height() < metrics.height() - 2 || metrics.horizontalAdvance(name) * 3 >= area.width()) continue;
        const QRectF textRect(rect.right() - metrics.horizontalAdvance(name) - 8, rect.top(),
                              metrics.horizontalAdvance(name) + 6, rect.height());
        painter.fillRect(textRect, band.fill);
        painter.setPen(band.ink);
        painter.drawText(textRect, Qt::AlignCenter, name);
    }
}

void DrawYAxis(QPainter& painter, const QRect& area) {
    painter.setFont(PlotFont(11));
    const QFontMetrics metrics(painter.font());
    for (int bits = 0; bits <= 8; bits += 2) {
        const int y = static_cast<int>(std::lround(YOf(area, bits)));
        if (bits > 0) {
            painter.setPen(Grid);
            painter.drawLine(area.left(), y, area.right(), y);
        }
        painter.setPen(Ink);
        painter.drawLine(area.left() - 4, y, area.left() - 1, y);
        const QRect label(area.left() - 40, y - metrics.height() / 2, 33, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(bits));
    }
    // The axis name, turned to run up the left edge.
    painter.save();
    painter.setFont(PlotFont(11));
    painter.setPen(Muted);
    painter.translate(4 + metrics.ascent(), area.center().y());
    painter.rotate(-90);
    const QString name = metrics.horizontalAdvance(QStringLiteral("entropy, bits per byte")) < area.height()
                             ? QStringLiteral("entropy, bits per byte")
                             : QStringLiteral("bits/byte");
    const int nameWidth = metrics.horizontalAdvance(name);
    painter.drawText(-nameWidth / 2, 0, name);
    painter.restore();
}

// Ticks at multiples of a power of two (round in hexadecimal), as close together as their
// labels allow.
void DrawXAxis(QPainter& painter, const PlotGeometry& geometry) {
    const QRect& area = geometry.area;
    painter.setFont(PlotFont(11));
    const QFontMetrics metrics(painter.font());
    const std::int64_t size = geometry.length;
    const std::int64_t start = geometry.start;
    const std::int64_t end = start + size;
    const int labelWidth = metrics.horizontalAdvance(HexOffsetText(std::max<std::int64_t>(end, 1))) + 18;
    std::int64_t step = 1;
    while (size > 0 && static_cast<double>(step) * area.width() / static_cast<double>(size) < labelWidth &&
           step < (std::int64_t{1} << 62))
        step *= 2;
    const int baseline = area.bottom() + 5 + metrics.ascent();
    int lastRight = area.left() - labelWidth;
    // From the first multiple of the step in the bytes plotted (their start, for a file).
    const std::int64_t first = (start + step - 1) / step * step;
    for (std::int64_t offset = size > 0 ? first : start; offset <= end; offset += step) {
        const int x = size > 0 ? geometry.XOfOffset(offset) : area.left();
        if (offset == end && offset > start && x - lastRight < labelWidth / 2) break;
        painter.setPen(Grid);
        if (offset > start && offset < end) painter.drawLine(x, area.top(), x, area.bottom());
        painter.setPen(Ink);
        painter.drawLine(x, area.bottom() + 1, x, area.bottom() + 4);
        const QString label = HexOffsetText(offset);
        const int width = metrics.horizontalAdvance(label);
        // Labels are centred on their tick, kept inside the picture.
        const int textLeft = std::clamp(x - width / 2, 2, area.right() + RightMargin - width - 2);
        if (textLeft > lastRight + 6) {
            painter.drawText(textLeft, baseline, label);
            lastRight = textLeft + width;
        }
        if (size == 0 || offset > end - step) break;
    }
}

// The title starts over the plot area; in a small picture it takes the whole width and a
// smaller face, so that the block size stays whole.
void DrawTitle(QPainter& painter, const QString& title, std::int64_t fileSize, std::int64_t blockSize, int width) {
    const bool small = width < 480;
    painter.setFont(PlotFont(small ? 12 : 13, true));
    const QFontMetrics metrics(painter.font());
    const int left = small ? 6 : LeftMargin;
    const int room = width - left - (small ? 6 : RightMargin);
    // A long name is shortened before the block size is.
    const QString blocks = QStringLiteral(" - blocks of %1 bytes").arg(blockSize);
    const int nameRoom = room - metrics.horizontalAdvance(blocks);
    const QString text = nameRoom >= 30 ? metrics.elidedText(title, Qt::ElideMiddle, nameRoom) + blocks : title + blocks;
    const int baseline = 6 + metrics.ascent();
    painter.setPen(Ink);
    painter.drawText(left, baseline, metrics.elidedText(text, Qt::ElideMiddle, room));
    // The file's size at the right, where the title leaves room for it.
    const QString sizeText = QStringLiteral("%1 bytes").arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(fileSize)));
    const QFontMetrics sizeMetrics(PlotFont(11));
    if (metrics.horizontalAdvance(text) + sizeMetrics.horizontalAdvance(sizeText) + 24 < room) {
        painter.setFont(PlotFont(11));
        painter.setPen(Muted);
        painter.drawText(width - RightMargin - sizeMetrics.horizontalAdvance(sizeText), baseline, sizeText);
    }
}

void DrawProfile(QPainter& painter, const QRect& area, const std::vector<Column>& columns) {
    painter.setPen(Envelope);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        if (column.Empty()) continue;
        const int x = area.left() + static_cast<int>(c);
        // Outward rounding: a column that holds one block still shows as a pixel.
        const int top = static_cast<int>(std::floor(YOf(area, column.high)));
        const int bottom = static_cast<int>(std::ceil(YOf(area, column.low)));
        painter.drawLine(x, top, x, std::max(top, bottom));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(MeanLine, 1.4));
    QPolygonF line;
    const auto flush = [&] {
        if (line.size() == 1) painter.drawPoint(line.front());
        if (line.size() > 1) painter.drawPolyline(line);
        line.clear();
    };
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].Empty()) {
            flush();
            continue;
        }
        line << QPointF(area.left() + static_cast<double>(c) + 0.5, YOf(area, columns[c].weighted / columns[c].bytes));
    }
    flush();
    painter.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

std::int64_t PlotGeometry::OffsetAtX(int x) const {
    if (length <= 0 || area.width() <= 0) return start;
    const auto column = static_cast<__int128>(std::clamp(x, area.left(), area.right()) - area.left());
    return start + static_cast<std::int64_t>(column * length / area.width());
}

int PlotGeometry::XOfOffset(std::int64_t offset) const {
    if (length <= 0 || area.width() <= 0) return area.left();
    const auto clamped = static_cast<__int128>(std::clamp<std::int64_t>(offset, start, start + length - 1) - start);
    // The column c whose range [OffsetAtX(c), OffsetAtX(c + 1)) holds the offset.
    const auto column = static_cast<int>(((clamped + 1) * area.width() - 1) / length);
    return area.left() + std::min(column, area.width() - 1);
}

PlotGeometry EntropyPlotGeometry(int width, int height, std::int64_t fileSize) {
    return EntropyPlotGeometry(width, height, ByteRange{0, std::max<std::int64_t>(0, fileSize)});
}

PlotGeometry EntropyPlotGeometry(int width, int height, ByteRange span) {
    width = std::clamp(width, MinPlotSide, MaxPlotSide);
    height = std::clamp(height, MinPlotSide, MaxPlotSide);
    return {QRect(LeftMargin, TopMargin, width - LeftMargin - RightMargin, height - TopMargin - BottomMargin),
            std::max<std::int64_t>(0, span.start), span.Length()};
}

PlotEnvelope::PlotEnvelope(int width, int height, std::int64_t fileSize)
    : PlotEnvelope(width, height, ByteRange{0, std::max<std::int64_t>(0, fileSize)}) {}

PlotEnvelope::PlotEnvelope(int width, int height, ByteRange span)
    : geometry(EntropyPlotGeometry(width, height, span)),
      columns(static_cast<std::size_t>(std::max(0, geometry.area.width()))) {}

void PlotEnvelope::Add(const BlockEntropy& block) {
    const std::int64_t start = geometry.start;
    const std::int64_t end = start + geometry.length;
    if (geometry.length <= 0 || columns.empty()) return;
    if (block.size <= 0 || block.offset >= end || block.offset + block.size <= start) return;
    const int left = geometry.area.left();
    const std::int64_t firstByte = std::max(block.offset, start);
    const std::int64_t last = std::min(block.offset + block.size, end) - 1;
    // From the column that holds the block's first byte; when fewer bytes are plotted than
    // there are columns, several columns show one byte, and the block starts at the first.
    const int holder = geometry.XOfOffset(firstByte);
    const int first = (firstByte > start ? std::min(holder, geometry.XOfOffset(firstByte - 1) + 1) : left) - left;
    const int endColumn = geometry.XOfOffset(last) - left;
    const double entropy = std::clamp(block.entropy, 0.0, MaxBits);
    for (int c = first; c <= endColumn; ++c) {
        // The bytes of the block inside this column.
        const std::int64_t from = std::max(firstByte, geometry.OffsetAtX(left + c));
        const std::int64_t to = c + 1 < static_cast<int>(columns.size())
                                    ? std::min(last + 1, geometry.OffsetAtX(left + c + 1))
                                    : last + 1;
        Column& column = columns[static_cast<std::size_t>(c)];
        const double bytes = static_cast<double>(std::max<std::int64_t>(1, to - from));
        column.low = std::min(column.low, entropy);
        column.high = std::max(column.high, entropy);
        column.weighted += entropy * bytes;
        column.bytes += bytes;
    }
}

QImage EntropyPlot(const QString& title, std::int64_t fileSize, std::int64_t blockSize,
                   std::span<const BlockEntropy> blocks, int width, int height) {
    PlotEnvelope envelope(width, height, fileSize);
    for (const BlockEntropy& block : blocks) envelope.Add(block);
    return EntropyPlot(title, blockSize, envelope, width, height);
}

QImage EntropyPlot(const QString& title, ByteRange span, std::int64_t blockSize, std::span<const BlockEntropy> blocks,
                   int width, int height) {
    PlotEnvelope envelope(width, height, span);
    for (const BlockEntropy& block : blocks) envelope.Add(block);
    return EntropyPlot(title, blockSize, envelope, width, height);
}

QString PlotTitle(const QString& name, ByteRange span) {
    if (span.Empty()) return name;
    return name + QStringLiteral(", bytes %1 to %2").arg(HexOffsetText(span.start), HexOffsetText(span.end - 1));
}

QImage EntropyPlot(const QString& title, std::int64_t blockSize, const PlotEnvelope& envelope, int width, int height) {
    const PlotGeometry& geometry = envelope.Geometry();
    const std::int64_t fileSize = geometry.length;
    QImage picture(std::clamp(width, MinPlotSide, MaxPlotSide), std::clamp(height, MinPlotSide, MaxPlotSide),
                   QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    picture.fill(Background);
    QPainter painter(&picture);
    const QRect& area = geometry.area;
    DrawBands(painter, area, blockSize);
    DrawYAxis(painter, area);
    DrawXAxis(painter, geometry);
    DrawBandNames(painter, area, blockSize);
    DrawProfile(painter, area, envelope.Columns());
    painter.setPen(Frame);
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
    DrawTitle(painter, title, fileSize, blockSize, picture.width());
    return picture;
}

std::ptrdiff_t BlockAt(std::span<const BlockEntropy> blocks, std::int64_t offset) {
    // Blocks are in file order and do not overlap: the last one starting at or before it.
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), offset,
                                        [](std::int64_t o, const BlockEntropy& block) { return o < block.offset; });
    if (after == blocks.begin()) return -1;
    const auto holder = std::prev(after);
    if (offset >= holder->offset + holder->size) return -1;
    return holder - blocks.begin();
}

QString ProfileTipText(std::int64_t offset, double entropy, const QString& thousands) {
    return QStringLiteral("Offset %1 (%2)\nEntropy: %3 bits per byte")
        .arg(HexOffsetText(offset), GroupThousands(offset, thousands), QString::number(entropy, 'f', 2));
}

QString ProfileWindowTitle(const QString& fileName) { return QStringLiteral("Entropy profile - ") + fileName; }
