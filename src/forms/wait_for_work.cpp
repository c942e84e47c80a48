#include "forms/wait_for_work.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <system_error>
#include <thread>

namespace {

// What the user does with mouse, keyboard, pen or finger, and the window manager's close.
bool IsUserInput(QEvent::Type type) {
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

// Drops user input to every object of the application while it lives; an Escape press
// becomes a call of `onEscape`. Installed on the application, it sees each event first at
// the window, before Qt hands it on to a widget, a shortcut or a pop-up.
class InputHold final : public QObject {
public:
    explicit InputHold(const std::function<void()>& onEscape) : onEscape(onEscape) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!IsUserInput(type)) return false;
        if (type == QEvent::ShortcutOverride) {
            // Claimed for the focus widget, so no shortcut takes the key: the key press then
            // comes here, Escape included.
            event->accept();
        } else if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            onEscape();
        } else if (type == QEvent::Close) {
            event->ignore();  // the window stays open
        }
        return true;
    }

private:
    const std::function<void()>& onEscape;
};

}  // namespace

void WaitForWork(const std::function<void()>& work, const std::function<void()>& onEscape,
                 std::chrono::milliseconds tickInterval, const std::function<void()>& onTick) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker;
    try {
        worker = std::thread([&] {
            work();
            done = true;
            // Posted, so the loop gets it once it runs (or it is dropped with the loop if the
            // wait saw `done` first); Qt owns the event from here.
            QCoreApplication::postEvent(&loop, new QEvent(QEvent::Quit));
        });
    } catch (const std::system_error&) {
        work();
        return;
    }
    {
        const InputHold hold(onEscape);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] { onTick(); });
        tick.start(tickInterval);
        if (!done) loop.exec();
        // The loop ended early only when the application is quitting: the work is not wanted.
        if (!done) onEscape();
    }
    worker.join();
}
