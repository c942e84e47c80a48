/*
 * Installs itself as an event filter on the whole application for as long as it lives and swallows
 * every event kind that IsUserInput lists, returning true so no widget sees it; all other events
 * pass on untouched. Three swallowed kinds get extra handling. ShortcutOverride is accepted so
 * that Escape arrives as a plain key press, Escape presses call the callback, and Close is ignored
 * so the window stays open.
 */
#include "forms/input_hold.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <utility>

namespace {

// What the user does with mouse, keyboard, pen or finger, and the window manager's close.
bool IsUserInput(QEvent::Type type) {
    // Enter, Leave, the hover events and the tip requests are listed as well, so hover looks and
    // tool tips stay still during the hold.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    case QEvent::StatusTip:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

}  // namespace

InputHold::InputHold(std::function<void()> onEscape) : onEscape(std::move(onEscape)) {
    QCoreApplication::instance()->installEventFilter(this);
}

// Removing the filter is what ends the hold; until the destructor runs, every later event passes
// through eventFilter.
InputHold::~InputHold() { QCoreApplication::instance()->removeEventFilter(this); }

bool InputHold::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!IsUserInput(type)) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed for the focus widget, so no shortcut takes the key: the key press then
        // comes here, Escape included.
        event->accept();
    } else if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (onEscape) onEscape();
    } else if (type == QEvent::Close) {
        event->ignore();  // the window stays open
    }
    // The listed kinds, including the three handled above, reach no target.
    return true;
}
