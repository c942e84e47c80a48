#pragma once
// The windows alive but deaf while the program waits for work it must not be disturbed in.

#include <QObject>

#include <functional>

class QEvent;

// Drops the user's input to every object of the application while it lives: no click, key,
// wheel, drag, hover or close reaches a handler, so nothing can start more work or change
// what the work reads; painting and the window manager's requests go on. An Escape press
// becomes a call of `onEscape`. Installed on the application, it sees each event first at
// the window, before Qt hands it on to a widget, a shortcut or a pop-up.
class InputHold final : public QObject {
public:
    explicit InputHold(std::function<void()> onEscape);
    ~InputHold() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const std::function<void()> onEscape;
};
