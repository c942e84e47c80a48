#include "forms/paint_surface.h"

#include <QMouseEvent>
#include <QPainter>

void PaintSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (onPaint) onPaint(painter);
}

void PaintSurface::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) onMouseMove(event->position().toPoint());
}

void PaintSurface::mousePressEvent(QMouseEvent* event) {
    if (onMousePress) onMousePress(event);
    else QWidget::mousePressEvent(event);
}

void PaintSurface::enterEvent(QEnterEvent*) {
    if (onEnter) onEnter();
}

void PaintSurface::leaveEvent(QEvent*) {
    if (onLeave) onLeave();
}
