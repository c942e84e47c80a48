#pragma once
#include <QWidget>

#include <functional>

class QPainter;

// A plain widget that hands its paint and mouse events to the owning window's handlers,
// so the windows keep their handlers under their designed names.
class PaintSurface final : public QWidget {
public:
    using QWidget::QWidget;

    std::function<void(QPainter&)> onPaint;
    std::function<void(QPoint)> onMouseMove;
    std::function<void(QMouseEvent*)> onMousePress;
    std::function<void(QMouseEvent*)> onMouseRelease;
    std::function<void(QMouseEvent*)> onDoubleClick;
    std::function<void()> onEnter;
    std::function<void()> onLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
