#pragma once
// The pictures the headless command line exports, painted by the very functions the
// windows paint with, so a PNG shows the pixels the window shows. Needs Qt Gui for QImage
// and PNG, but no running application and no display.

#include "engine/byte_count.h"
#include "viewkit/cell_colours.h"
#include "pattern/page_geometry.h"
#include "viewkit/palettes.h"

#include <QImage>

#include <cstdint>
#include <span>

// The main window's paint box after a count: GraphWidth × GraphHeight, the graph copied
// 2 pixels in over the panel; only the panel when no value was counted.
[[nodiscard]] QImage HistogramPicture(const ByteHistogram& counts);

// The pattern pane of paneWidth × paneHeight: PaneBackground, then the cells of `pageCells`
// (the bytes from the page start, or what stands for them: their local entropy's level) by
// `layout` in `palette`. With `legend` the 256 × 5 strip of the palette follows directly
// below, and the picture is at least 256 pixels wide (PaneBackground where neither reaches);
// by class or local entropy (`colouring`) the words that name what the strip shows follow
// it, as the window shows them beside it (DrawLegendBand; needs a QGuiApplication), and
// the picture is as wide as they need.
[[nodiscard]] QImage PatternPicture(std::span<const std::uint8_t> pageCells, const PageLayout& layout,
                                    int paneWidth, int paneHeight, const PaletteTable& palette, bool legend,
                                    CellColouring colouring = CellColouring::Value);
