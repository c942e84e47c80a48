#include "app/cli_export.h"

#include "main/bar_graph.h"
#include "pattern/page_render.h"
#include "pattern/palettes.h"

#include <QBuffer>
#include <QImageWriter>
#include <QList>

#include <algorithm>
#include <array>

namespace {

std::uint32_t* Pixels(QImage& image) { return reinterpret_cast<std::uint32_t*>(image.bits()); }
int Stride(const QImage& image) { return static_cast<int>(image.bytesPerLine() / 4); }

// Colour to palette index, by open addressing: a page of random bytes changes colour at
// nearly every pixel, so the lookup must be cheap.
class ColourIndex {
public:
    // The index of `colour`, added if new; -1 when the table is full.
    int Find(std::uint32_t colour) {
        for (std::uint32_t slot = (colour * 2654435761u) >> 22;; slot = (slot + 1) & (Slots - 1)) {
            if (keys[slot] == colour) return values[slot];
            if (keys[slot] == Empty) {
                if (table.size() == 256) return -1;
                keys[slot] = colour;
                values[slot] = static_cast<int>(table.size());
                table.push_back(colour);
                return values[slot];
            }
        }
    }
    QList<QRgb> table;

private:
    static constexpr std::uint32_t Slots = 1024;    // four times the most colours kept
    static constexpr std::uint32_t Empty = 0;       // no RGB32 pixel: their alpha is FF
    std::array<std::uint32_t, Slots> keys{};
    std::array<int, Slots> values{};
};

// The same picture with a colour table, when it has at most 256 colours (cells come from a
// 256-entry palette); a null image otherwise.
QImage ToIndexed(const QImage& picture) {
    QImage indexed(picture.size(), QImage::Format_Indexed8);
    if (indexed.isNull()) return {};
    ColourIndex colours;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        std::uint8_t* out = indexed.scanLine(y);
        std::uint32_t last = 0;
        int lastIndex = 0;
        for (int x = 0; x < picture.width(); ++x) {
            if (in[x] != last) {
                last = in[x];
                lastIndex = colours.Find(last);
                if (lastIndex < 0) return {};
            }
            out[x] = static_cast<std::uint8_t>(lastIndex);
        }
    }
    indexed.setColorTable(colours.table);
    return indexed;
}

}  // namespace

QImage HistogramPicture(const ByteHistogram& counts) {
    QImage box(GraphWidth, GraphHeight, QImage::Format_RGB32);
    const std::int64_t maxCount = MaxCountOf(counts);
    // The window draws no graph when nothing was counted; its paint box then shows the panel.
    if (maxCount <= 0) {
        ComposePaintBoxPixels(nullptr, 0, 0, 0, Pixels(box), box.width(), box.height(), Stride(box));
        return box;
    }
    QImage graph(GraphWidth, GraphHeight, QImage::Format_RGB32);
    DrawGraphPixels(counts, maxCount, Pixels(graph), graph.width(), graph.height(), Stride(graph));
    ComposePaintBoxPixels(reinterpret_cast<const std::uint32_t*>(graph.constBits()), graph.width(), graph.height(),
                          Stride(graph), Pixels(box), box.width(), box.height(), Stride(box));
    return box;
}

QImage PatternPicture(std::span<const std::uint8_t> pageBytes, const PageLayout& layout, int paneWidth,
                      int paneHeight, int paletteItem, bool legend) {
    const int width = legend ? std::max(paneWidth, LegendWidth) : paneWidth;
    const int height = legend ? paneHeight + LegendHeight : paneHeight;
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    picture.fill(PaneBackground);
    const PaletteTable& palette = PaletteForItem(paletteItem);
    RenderPage(pageBytes, layout, palette, Pixels(picture), Stride(picture));
    if (legend) DrawLegendPixels(palette, Pixels(picture) + std::int64_t{paneHeight} * Stride(picture), Stride(picture));
    return picture;
}

QByteArray PngBytes(const QImage& picture) {
    if (picture.isNull()) return {};
    // A palette PNG gives zlib a third of the data: a page of random bytes at cell size 1
    // encodes about ten times faster than as RGB, and the file is smaller, pixels unchanged.
    const QImage indexed = picture.format() == QImage::Format_RGB32 ? ToIndexed(picture) : QImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, "png");
    // More colours than a palette holds (all 256 cell colours and the background): Qt's
    // default zlib level spends seconds on such a page for a few percent; its quality 80
    // is zlib's fast level.
    if (indexed.isNull()) writer.setQuality(80);
    if (!writer.write(indexed.isNull() ? picture : indexed)) return {};
    return bytes;
}
