/*
 * Hands each paint and mouse event to its std::function member when one is set. Press, release and
 * double-click fall back to QWidget's own handling when no handler is set. Paint, move, enter and
 * leave do nothing without a handler.
 */
#include "forms/paint_surface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

// The region to paint becomes the painter's clip, so a handler can copy only that part.
void PaintSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (onPaint) onPaint(painter);
}

void PaintSurface::mouseMoveEvent(QMouseEvent* event) {
    // Only the position is passed on, rounded to whole pixels.
    if (onMouseMove) onMouseMove(event->position().toPoint());
}

void PaintSurface::mousePressEvent(QMouseEvent* event) {
    if (onMousePress) onMousePress(event);
    else QWidget::mousePressEvent(event);
}

void PaintSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseRelease) onMouseRelease(event);
    else QWidget::mouseReleaseEvent(event);
}

void PaintSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onDoubleClick) onDoubleClick(event);
    else QWidget::mouseDoubleClickEvent(event);
}

void PaintSurface::enterEvent(QEnterEvent*) {
    if (onEnter) onEnter();
}

void PaintSurface::leaveEvent(QEvent*) {
    if (onLeave) onLeave();
}
