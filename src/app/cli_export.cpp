#include "app/cli_export.h"

#include "main/bar_graph.h"
#include "pattern/page_render.h"
#include "pattern/palettes.h"

#include <QBuffer>

#include <algorithm>

namespace {

std::uint32_t* Pixels(QImage& image) { return reinterpret_cast<std::uint32_t*>(image.bits()); }
int Stride(const QImage& image) { return static_cast<int>(image.bytesPerLine() / 4); }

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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return {};
    return bytes;
}
