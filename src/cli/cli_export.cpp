/*
 * Paints the histogram and pattern pictures into QImages with the shared pixel routines.
 * HistogramPicture draws the graph into its own image and composes it onto the paint box.
 * PatternPicture sizes the picture for the pane and the optional legend, fills the background, and
 * then draws the page, the colour strip and the words in that order, each placed below the last.
 */
#include "cli/cli_export.h"

#include "core/image_pixels.h"
#include "main/bar_graph.h"
#include "pattern/legend_key.h"
#include "pattern/page_render.h"
#include "viewkit/palettes.h"

#include <algorithm>
#include <utility>

QImage HistogramPicture(const ByteHistogram& counts) {
    QImage box(GraphWidth, GraphHeight, QImage::Format_RGB32);
    const std::int64_t maxCount = MaxCountOf(counts);
    // The window draws no graph when nothing was counted; its paint box then shows the panel.
    if (maxCount <= 0) {
        ComposePaintBoxPixels({}, PixelsOf(box));
        return box;
    }
    QImage graph(GraphWidth, GraphHeight, QImage::Format_RGB32);
    DrawGraphPixels(counts, maxCount, PixelsOf(graph));
    // The graph is passed read-only, so the composition only reads it while writing into `box`.
    ComposePaintBoxPixels(PixelsOf(std::as_const(graph)), PixelsOf(box));
    return box;
}

QImage PatternPicture(std::span<const std::uint8_t> pageCells, const PageLayout& layout, int paneWidth,
                      int paneHeight, const PaletteTable& palette, bool legend, CellColouring colouring) {
    const bool words = legend && colouring != CellColouring::Value;  // the designed strip has none
    // The width is the wider of the pane and whichever legend is drawn, so a narrow pane still
    // fits the strip or the words.
    const int width = legend ? std::max(paneWidth, words ? LegendBandWidth(colouring) : LegendWidth) : paneWidth;
    const int height = legend ? paneHeight + LegendHeight + (words ? LegendKeyHeight : 0) : paneHeight;
    QImage picture(width, height, QImage::Format_RGB32);
    // An image that could not be allocated is returned null before anything is painted.
    if (picture.isNull()) return picture;
    picture.fill(PaneBackground);
    const PixelView pixels = PixelsOf(picture);
    RenderPage(pageCells, layout, palette, pixels);
    // The strip starts directly under the pane, at row paneHeight.
    if (legend) DrawLegendPixels(palette, pixels.Below(paneHeight));
    // The words go below the strip, at paneHeight + LegendHeight, which is where the added
    // LegendKeyHeight rows begin.
    if (words) DrawLegendBand(colouring, picture, paneHeight + LegendHeight);
    return picture;
}

