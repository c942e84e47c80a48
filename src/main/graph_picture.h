#pragma once
// The byte-frequency graph as the main window keeps it: the bitmap of the bars, its copy
// into the paint box with the mark of the pattern pane's value, and the picture saved.

#include "core/byte_histogram.h"

#include <QImage>
#include <QSize>

#include <cstdint>

class QPainter;

class GraphPicture {
public:
    // Draws the bars of `counts` under `maxCount` into a new bitmap of `size`; false, and the
    // graph drawn earlier stays, when maxCount is not above 0 or there is no memory for it.
    bool DrawGraph(const ByteHistogram& counts, std::int64_t maxCount, QSize size);
    // The bitmap all panel colour: no bars, still drawn.
    void EraseGraph();
    [[nodiscard]] bool Drawn() const { return GraphDrawn; }

    // The paint box's picture: the graph copied 2 pixels right and down, its last two rows
    // and columns cut off, and the mark above the bar of `markedValue` (-1: none). Nothing
    // before the first graph.
    void DrawPaintBox(QPainter& painter, int markedValue) const;
    // What the paint box shows, of `boxSize`: the panel colour with the graph copied in.
    [[nodiscard]] QImage PaintBoxImage(QSize boxSize) const;

private:
    void DrawValueMarker(QPainter& painter, int value) const;

    QImage GraphBitmap;
    bool GraphDrawn = false;
};
