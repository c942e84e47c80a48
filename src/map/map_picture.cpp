/*
 * Turns a file's byte summary into the map picture: each pixel stands for one step of the shown
 * range, placed by a curve order and coloured by entropy, by the most frequent byte class or by a
 * mix of class colours, with a legend strip under the map. When each pixel covers little enough,
 * PaintMap reads the bytes themselves through a window of whole units; otherwise it takes sums
 * from the MapSummary and reuses a leaf's colour for every pixel inside that leaf. StepBytes and
 * StepOf map steps to byte ranges and back, so StepSummary and MapTipText describe the bytes a
 * pixel was painted from. MapCurve keeps the order for the last size and layout, and its inverse
 * for pointer lookups.
 */
#include "map/map_picture.h"

#include "core/image_pixels.h"
#include "core/text_format.h"
#include "engine/entropy_profile.h"
#include "viewkit/cell_colours.h"
#include "viewkit/palettes.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

// floor(step * length / steps), multiplied in 128 bits so two large 64-bit values cannot overflow;
// step 3, length 10, steps 4 gives 30 / 4 = 7.
std::int64_t Scaled(std::int64_t step, std::int64_t length, std::int64_t steps) {
    return static_cast<std::int64_t>(static_cast<unsigned __int128>(step) * static_cast<std::uint64_t>(length) /
                                     static_cast<std::uint64_t>(steps));
}

// One 8-bit channel of an RGB colour: shift 16 is red, 8 green, 0 blue.
std::uint32_t Channel(std::uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

// The level of `bits` on the local-entropy scale of a unit, as EntropyLevel gives it, whose
// top it works out per call above 256 bytes: too slow for every pixel, so kept here per unit size.
std::uint8_t UnitLevel(double bits, std::int64_t unitBytes) {
    // The tops for the five unit sizes MinEntropyUnit shifted left by 0 to 4, worked out once on
    // the first call.
    static const auto tops = [] {
        std::array<double, 5> t{};
        for (int k = 0; k < 5; ++k) t[k] = RandomBlockEntropy(MinEntropyUnit << k);
        return t;
    }();
    // How many doublings unitBytes lies above MinEntropyUnit; a size that is not a power of two
    // can still give a k in range, so the fallback also checks for that.
    const int k = std::countr_zero(static_cast<std::uint64_t>(unitBytes)) - std::countr_zero(static_cast<std::uint64_t>(MinEntropyUnit));
    if (k < 0 || k >= 5 || (unitBytes & (unitBytes - 1)) != 0) return EntropyLevel(bits, unitBytes);
    // Zero, negative and NaN bits all give level 0.
    if (!(bits > 0.0)) return 0;
    // Rounded by adding a half before the cut: bits at half the top give 127.5 + 0.5 = 128;
    // anything at or above the top gives 255.
    const double level = bits * 255.0 / tops[static_cast<std::size_t>(k)] + 0.5;
    return level >= 255.0 ? 255 : static_cast<std::uint8_t>(level);
}

// Reads a range front to back, a window of whole units at a time, and gives each unit's bits.
class UnitWindow {
public:
    // The counter must be built before `unit`, which it supplies, as the member order ensures;
    // `read` is held by reference and must outlive the window.
    UnitWindow(std::int64_t unitBytes, std::int64_t fileSize, const ReadBytesFn& read)
        : counter(unitBytes), unit(counter.UnitBytes()), fileSize(fileSize), read(read) {}

    // Makes the units holding [range) present; false when the file could not give them.
    bool Hold(ByteRange range) {
        // Sweeps go front to back, so most steps fall inside the window already and read nothing.
        if (range.start >= start && range.end <= end) return true;
        // The window starts on a unit boundary so each unit's bits cover exactly one unit.
        start = range.start / unit * unit;
        // At least 256 KiB, or the range plus one unit: with unit 256 and range [1000, 1100),
        // start is 768 and wanted is max(588, 262144).
        const std::int64_t wanted = std::max<std::int64_t>(range.end - start + unit, std::int64_t{256} << 10);
        // The stop is rounded up to a unit boundary but capped at the file size, so the last unit
        // may be partial.
        const std::int64_t stop = std::min(fileSize, (start + wanted + unit - 1) / unit * unit);
        bytes.resize(static_cast<std::size_t>(stop - start));
        // A negative result from `read` is taken as nothing read.
        const std::int64_t got = std::max<std::int64_t>(0, read(start, bytes.data(), stop - start));
        // Units are whole up to the file's end: a short read ends the window at the last whole unit.
        end = got == stop - start ? stop : start + got / unit * unit;
        // The bits are redone for every unit in the new window; a unit cut short by the file's end
        // is counted over its bytes only.
        bits.clear();
        for (std::int64_t u = start; u < end; u += unit)
            bits.push_back(counter.Bits(std::span(bytes).subspan(static_cast<std::size_t>(u - start),
                                                                 static_cast<std::size_t>(std::min(unit, end - u)))));
        // False when a short read left part of the range outside the window.
        return range.start >= start && range.end <= end;
    }

    // Needs a successful Hold of this range. Each unit's bits are weighted by how many of the
    // range's bytes lie in it: with unit 256 and range [100, 400), unit 0 counts 156 bytes and
    // unit 256 counts 144.
    [[nodiscard]] RangeSummary Summary(ByteRange range) const {
        RangeSummary summary;
        const auto& classOf = ClassIndexTable();
        for (std::int64_t at = range.start; at < range.end; ++at) ++summary.classes[classOf[bytes[static_cast<std::size_t>(at - start)]]];
        for (std::int64_t u = range.start / unit * unit; u < range.end; u += unit) {
            const std::int64_t part = std::min(u + unit, range.end) - std::max(u, range.start);
            summary.entropy += bits[static_cast<std::size_t>((u - start) / unit)] * static_cast<std::uint64_t>(part);
        }
        return summary;
    }

private:
    UnitCounter counter;
    const std::int64_t unit;
    const std::int64_t fileSize;
    const ReadBytesFn& read;
    std::int64_t start = 0, end = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> bits;
};

// An 11-pixel sans-serif font for the legend, Arial or else Liberation Sans.
QFont LegendFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

}  // namespace

// An empty range or no steps gives an empty range. Range [0, 10) in 4 steps gives [0,2), [2,5),
// [5,7), [7,10); the end is at least start + 1, so a range shorter than its steps repeats bytes
// across neighbouring steps.
ByteRange StepBytes(ByteRange range, std::int64_t step, std::int64_t steps) {
    const std::int64_t length = range.Length();
    if (steps <= 0 || length <= 0) return {};
    const std::int64_t from = range.start + Scaled(step, length, steps);
    const std::int64_t to = range.start + Scaled(step + 1, length, steps);
    return {from, std::max(to, from + 1)};
}

// The inverse of StepBytes: -1 outside the range or with no steps. With range [0, 10) and 4 steps,
// offset 5 gives (24 + 9) / 10 - 1 = 2, the step [5,7).
std::int64_t StepOf(ByteRange range, std::int64_t offset, std::int64_t steps) {
    if (!range.Contains(offset) || steps <= 0) return -1;
    const std::int64_t length = range.Length();
    // The first step whose start reaches past offset, less one: ceil((offset+1) * steps / L) - 1.
    const auto relative = static_cast<unsigned __int128>(offset - range.start + 1) * static_cast<std::uint64_t>(steps);
    const auto step = static_cast<std::int64_t>((relative + static_cast<std::uint64_t>(length) - 1) / static_cast<std::uint64_t>(length)) - 1;
    return std::clamp<std::int64_t>(step, 0, steps - 1);
}

// An empty summary keeps the pending colour. For the most frequent class, a tie goes to the class
// listed first in LegendClasses.
std::uint32_t MapPixel(const RangeSummary& summary, MapColouring colouring, std::int64_t unitBytes) {
    const std::int64_t bytes = summary.Bytes();
    if (bytes <= 0) return MapPendingPixel;
    switch (colouring) {
    case MapColouring::Entropy: return ToRgb32(EntropyScale()[UnitLevel(summary.MeanBits(), unitBytes)]);
    case MapColouring::MostFrequent: {
        ByteClass most = LegendClasses[0];
        for (const ByteClass c : LegendClasses)
            if (summary.classes[static_cast<int>(c)] > summary.classes[static_cast<int>(most)]) most = c;
        return ToRgb32(ClassColour(most));
    }
    case MapColouring::ClassMix: break;
    }
    // The class mix is the byte-weighted mean of the class colours, per channel.
    std::int64_t r = 0, g = 0, b = 0;
    for (const ByteClass c : LegendClasses) {
        const std::uint32_t colour = ToRgb32(ClassColour(c));
        const std::int64_t n = summary.classes[static_cast<int>(c)];
        r += n * Channel(colour, 16);
        g += n * Channel(colour, 8);
        b += n * Channel(colour, 0);
    }
    // Rounds to nearest: channel values 255, 255, 255 and 0 sum to 765, and (1530 + 4) / 8 = 191;
    // alpha is forced opaque.
    const auto mean = [bytes](std::int64_t sum) {
        return static_cast<std::uint32_t>((static_cast<unsigned __int128>(sum) * 2 + bytes) / (2 * static_cast<std::uint64_t>(bytes)));
    };
    return 0xFF000000u | (mean(r) << 16) | (mean(g) << 8) | mean(b);
}

// The file is read only when a pixel averages less than a leaf of the summary and the range is
// within MapReadLimit.
bool MapReadsBytes(const MapSummary& summary, ByteRange range, std::int64_t steps) {
    return steps > 0 && range.Length() < steps * summary.LeafBytes() && range.Length() <= MapReadLimit;
}

// The order is rebuilt only when size or layout change; `steps` is its inverse, from pixel index
// to step. The returned reference stays valid until a call with other arguments.
const std::vector<std::int32_t>& MapCurve::For(int w, int h, MapLayout l) {
    if (w != width || h != height || l != layout) {
        order = CurveOrder(w, h, l);
        steps.assign(order.size(), 0);
        for (std::size_t i = 0; i < order.size(); ++i) steps[static_cast<std::size_t>(order[i])] = static_cast<std::int32_t>(i);
        width = w;
        height = h;
        layout = l;
    }
    return order;
}

// -1 outside the map or before any For has built the order.
std::int64_t MapCurve::StepAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || steps.empty()) return -1;
    return steps[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

// Nothing is painted unless the order has exactly one entry per step; order[step] is a row-major
// pixel index.
void PaintMap(const MapSummary& summary, const MapView& view, const std::vector<std::int32_t>& order,
              const ReadBytesFn& read, QImage& picture) {
    const PixelView pixels = PixelsOf(picture);
    const std::int64_t steps = view.Steps();
    if (pixels.Empty() || steps <= 0 || static_cast<std::int64_t>(order.size()) != steps) return;
    const auto put = [&](std::int64_t step, std::uint32_t colour) {
        const std::int32_t at = order[static_cast<std::size_t>(step)];
        pixels.Row(at / view.width)[at % view.width] = colour;
    };
    const ByteRange range = view.range.ClampedTo(summary.FileSize());
    const std::int64_t unit = summary.UnitBytes();
    if (MapReadsBytes(summary, range, steps)) {
        UnitWindow window(unit, summary.FileSize(), read);
        bool readable = true;
        for (std::int64_t step = 0; step < steps; ++step) {
            const ByteRange bytes = StepBytes(range, step, steps);
            // Once a window fails, every later step stays pending and no further reads are made.
            readable = readable && !bytes.Empty() && window.Hold(bytes);
            put(step, readable ? MapPixel(window.Summary(bytes), view.colouring, unit) : MapPendingPixel);
        }
        return;
    }
    const std::int64_t readable = summary.Readable();
    SummaryCursor cursor(summary, range.start);
    // The steps' ends as StepBytes gives them, by adding up quotient and remainder: no
    // division per pixel (here each step has at least one byte, the range being no shorter).
    const std::int64_t length = range.Length();
    // With length 10 and 4 steps, quotient 2 and remainder 2 give ends 2, 5, 7 and 10, the same as
    // StepBytes.
    const std::int64_t quotient = length / steps, remainder = length % steps;
    const std::int64_t leafBytes = summary.LeafBytes();
    std::int64_t end = range.start, carried = 0;
    std::int64_t leafShown = -1;  // the leaf whose colour `leafColour` is
    std::uint32_t leafColour = 0;
    for (std::int64_t step = 0; step < steps; ++step) {
        const std::int64_t start = end;
        end += quotient;
        carried += remainder;
        if (carried >= steps) {
            carried -= steps;
            ++end;
        }
        // Steps reaching past the summary's readable part stay pending.
        if (end > readable) {
            put(step, MapPendingPixel);
            continue;
        }
        // A pixel inside one leaf is what the summary knows of that leaf: its colour, made
        // once for all the pixels in it.
        const std::int64_t leaf = start / leafBytes;
        // A step wholly inside one leaf takes the leaf's cached colour.
        if ((end - 1) / leafBytes == leaf) {
            if (leaf != leafShown) {
                leafColour = MapPixel(summary.LeafSum(leaf), view.colouring, unit);
                leafShown = leaf;
            }
            // The cursor still has to pass this step, so that the next step spanning leaves sums
            // from the right place.
            cursor.Skip(end);
            put(step, leafColour);
            continue;
        }
        put(step, MapPixel(cursor.To(end), view.colouring, unit));
    }
}

// Fills the strip below the map with white. Entropy gets a gradient between its two labels, with x
// = 0 at level 0 and the last column at 255; the other colourings get swatches with class names,
// left to right.
void PaintMapLegend(const MapView& view, std::int64_t unitBytes, QImage& picture) {
    const int top = view.MapHeight();
    QPainter painter(&picture);
    painter.fillRect(0, top, view.width, view.height - top, Qt::white);
    painter.setFont(LegendFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    const int textY = top + (MapLegendHeight - metrics.height()) / 2 + metrics.ascent();
    if (view.colouring == MapColouring::Entropy) {
        const QString low = QStringLiteral("0 bits");
        const QString high = QStringLiteral("random, %1 bits").arg(RandomBlockEntropy(unitBytes), 0, 'f', 2);
        const int left = 6 + metrics.horizontalAdvance(low) + 6;
        const int right = view.width - 6 - metrics.horizontalAdvance(high) - 6;
        painter.drawText(6, textY, low);
        painter.drawText(right + 6, textY, high);
        const int width = right - left;
        for (int x = 0; width > 0 && x < width; ++x) {
            const int level = width > 1 ? x * 255 / (width - 1) : 255;
            painter.fillRect(left + x, top + 4, 1, MapLegendHeight - 8, QColor::fromRgb(ToRgb32(EntropyScale()[level])));
        }
        return;
    }
    int x = 6;
    for (const ByteClass c : LegendClasses) {
        painter.fillRect(x, top + 5, 10, 10, QColor::fromRgb(ToRgb32(ClassColour(c))));
        painter.setPen(Qt::gray);
        painter.drawRect(x, top + 5, 9, 9);
        painter.setPen(Qt::black);
        const QString name = QString::fromLatin1(ClassName(c));
        painter.drawText(x + 14, textY, name);
        x += 14 + metrics.horizontalAdvance(name) + 12;
    }
}

// A picture that could not be allocated is returned null. Filling with the pending colour first
// leaves every unpainted pixel pending.
QImage MapPicture(const MapSummary& summary, const MapView& view, MapCurve& curve, const ReadBytesFn& read) {
    QImage picture(view.width, view.height, QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    picture.fill(MapPendingPixel);
    PaintMap(summary, view, curve.For(view.width, view.MapHeight(), view.layout), read, picture);
    PaintMapLegend(view, summary.UnitBytes(), picture);
    return picture;
}

// Makes the same read-or-summary choice as PaintMap, so a tip matches its pixel; the read path
// fills a new window for each call.
RangeSummary StepSummary(const MapSummary& summary, const MapView& view, std::int64_t step, const ReadBytesFn& read) {
    const ByteRange range = view.range.ClampedTo(summary.FileSize());
    const ByteRange bytes = StepBytes(range, step, view.Steps());
    if (bytes.Empty()) return {};
    if (!MapReadsBytes(summary, range, view.Steps())) {
        // As the sweep made it: a step inside one leaf is the leaf, another the leaves' shares.
        if (bytes.end > summary.Readable()) return {};
        const std::int64_t leaf = bytes.start / summary.LeafBytes();
        if ((bytes.end - 1) / summary.LeafBytes() == leaf) return summary.LeafSum(leaf);
        SummaryCursor cursor(summary, bytes.start);
        return cursor.To(bytes.end);
    }
    UnitWindow window(summary.UnitBytes(), summary.FileSize(), read);
    return window.Hold(bytes) ? window.Summary(bytes) : RangeSummary{};
}

// Offsets in hex with an inclusive end; each class present is given as a percentage of the bytes,
// and classes with no bytes are left out.
QString MapTipText(ByteRange bytes, const RangeSummary& summary, std::int64_t unitBytes) {
    const auto hex = [](std::int64_t v) { return HexUpper(static_cast<std::uint64_t>(v), 1) + QLatin1Char('h'); };
    QString text = bytes.Length() == 1 ? QStringLiteral("Byte %1").arg(hex(bytes.start))
                                       : QStringLiteral("Bytes %1-%2 (%3 bytes)")
                                             .arg(hex(bytes.start), hex(bytes.end - 1))
                                             .arg(bytes.Length());
    const std::int64_t total = summary.Bytes();
    if (total <= 0) return text + QStringLiteral("\nnot read yet");
    const double bits = summary.MeanBits();
    text += QStringLiteral("\nentropy %1 bits (%2)").arg(bits, 0, 'f', 2).arg(QString::fromLatin1(EntropyMeaning(bits, unitBytes)));
    for (const ByteClass c : LegendClasses) {
        const std::int64_t n = summary.classes[static_cast<int>(c)];
        if (n > 0)
            text += QStringLiteral("\n%1: %2%").arg(QString::fromLatin1(ClassName(c))).arg(100.0 * static_cast<double>(n) / static_cast<double>(total), 0, 'f', 1);
    }
    return text;
}
