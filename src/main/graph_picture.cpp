#include "main/graph_picture.h"

#include "core/image_pixels.h"
#include "main/bar_graph.h"

#include <QPainter>

bool GraphPicture::DrawGraph(const ByteHistogram& counts, std::int64_t maxCount, QSize size) {
    if (maxCount <= 0) return false;
    GraphBitmap = QImage(size, QImage::Format_RGB32);
    if (GraphBitmap.isNull()) return false;
    GraphDrawn = true;
    DrawGraphPixels(counts, maxCount, PixelsOf(GraphBitmap));
    return true;
}

void GraphPicture::EraseGraph() { GraphBitmap.fill(PanelColor); }

void GraphPicture::DrawPaintBox(QPainter& painter, int markedValue) const {
    if (!GraphDrawn) return;
    painter.drawImage(QPoint(GraphCopyOffset, GraphCopyOffset), GraphBitmap);
    DrawValueMarker(painter, markedValue);
}

// A blue triangle above the bar's column, in the panel's top margin: no bar is blue, and the
// bars themselves stay untouched, so the graph is its designed self once the mark goes.
void GraphPicture::DrawValueMarker(QPainter& painter, int value) const {
    if (value < 0) return;
    const int x = GraphCopyOffset + BarColumn(value);
    const QPoint tip(x, 7);
    const QPoint corners[] = {tip, QPoint(x - 4, 1), QPoint(x + 4, 1)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x55, 0xFF));
    painter.drawPolygon(corners, 3);
}

QImage GraphPicture::PaintBoxImage(QSize boxSize) const {
    QImage picture(boxSize, QImage::Format_RGB32);
    const bool withGraph = GraphDrawn && !GraphBitmap.isNull();
    ComposePaintBoxPixels(withGraph ? PixelsOf(GraphBitmap) : ConstPixelView{}, PixelsOf(picture));
    return picture;
}
