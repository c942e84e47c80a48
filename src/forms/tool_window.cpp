#include "forms/tool_window.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A child of the owner, made before the tool window becomes one. A widget deletes its
// children in the order they came, so this goes before the tool window and lets it go: the
// program's windows live on the stack of main, each to be deleted once, by its own end.
class OwnerGuard final : public QObject {
public:
    OwnerGuard(QWidget* owner, QWidget* tool) : QObject(owner), tool(tool) {}
    ~OwnerGuard() override {
        if (!tool || tool->parent() != parent()) return;
        tool->hide();
        tool->setParent(nullptr, Qt::Tool);
    }
    [[nodiscard]] bool Guards(const QWidget* window) const { return tool == window; }

private:
    QPointer<QWidget> tool;
};

void GuardAgainstOwner(QWidget* owner, QWidget* tool) {
    for (const QObject* const child : owner->children())  // no meta-object of its own: by its C++ type
        if (const auto* const guard = dynamic_cast<const OwnerGuard*>(child); guard && guard->Guards(tool))
            return;  // made before the tool first came: it goes first still
    new OwnerGuard(owner, tool);
}

// The frame the window system gives `window`, or the one assumed before it has told.
QMargins FrameOf(const QWidget* window) {
    const QWindow* const handle = window->windowHandle();
    const QMargins frame = handle && window->isVisible() ? handle->frameMargins() : QMargins();
    return frame.isNull() ? AssumedFrame : frame;
}

}  // namespace

void OwnToolWindow(QWidget* tool, QWidget* owner) {
    if (owner) owner = owner->window();
    if (!owner || owner == tool) return;
    if (owner == tool->parentWidget() && tool->windowType() == Qt::Tool) return;
    const QRect place = tool->geometry();
    const bool placed = tool->isVisible() || tool->testAttribute(Qt::WA_Moved);
    const bool shown = tool->isVisible();
    GuardAgainstOwner(owner, tool);
    tool->setParent(owner, Qt::Tool);  // a tool window stays above the window that owns it
    if (placed) {
        tool->setGeometry(place);
        tool->setAttribute(Qt::WA_Moved);
    }
    if (shown) tool->show();  // setParent hides it
}

QRect KeptOnScreen(QRect outside, QRect usable) {
    const QSize size = outside.size().boundedTo(usable.size());
    const int x = std::clamp(outside.left(), usable.left(), usable.right() + 1 - size.width());
    const int y = std::clamp(outside.top(), usable.top(), usable.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

QRect ToolWindowPlace(QSize size, QMargins frame, QRect owner, QRect usable) {
    const QSize outside = size.grownBy(frame).boundedTo(usable.size());
    QPoint at(usable.left() + (usable.width() - outside.width()) / 2,
              usable.top() + (usable.height() - outside.height()) / 2);
    if (!owner.isNull()) {
        at.setX(owner.left() + (owner.width() - outside.width()) / 2);
        at.setY(owner.bottom() + 1);  // below the owner, where it covers nothing of it
        if (at.y() + outside.height() - 1 > usable.bottom()) at.setY(owner.bottom() + 1 - OwnerBottomRoom - outside.height());
    }
    const QRect place = KeptOnScreen(QRect(at, outside), usable);
    return {place.topLeft(), place.size().shrunkBy(frame).expandedTo(QSize(1, 1))};
}

void PlaceOnScreen(QWidget* window) {
    const QWidget* const owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QScreen* const screen = owner ? owner->screen() : window->screen();
    if (!screen) return;
    const QRect usable = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    QRect place;
    if (window->isVisible() || window->testAttribute(Qt::WA_Moved)) {
        // Where it was put or left; only brought back wholly onto the usable screen.
        const QRect outside(window->pos(), window->size().grownBy(frame));
        if (usable.contains(outside)) return;
        const QRect kept = KeptOnScreen(outside, usable);
        place = {kept.topLeft(), kept.size().shrunkBy(frame).expandedTo(QSize(1, 1))};
    } else {
        place = ToolWindowPlace(window->size(), frame, owner && owner->isVisible() ? owner->frameGeometry() : QRect(),
                                usable);
    }
    window->resize(place.size());
    window->move(place.topLeft());
}

void ShowWithoutCovering(QWidget* window) {
    if (window->isVisible() && !window->isMinimized()) return;  // redrawn where it is
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
