#pragma once
// A line of text over the lower left corner of a window while a command that window asked
// for works, so the progress shows where the user asked, whichever window that is.

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

class ProgressNote {
public:
    // On the window of `asker`; nothing is shown for none.
    explicit ProgressNote(QWidget* asker);
    ~ProgressNote();  // the note goes with the command
    ProgressNote(const ProgressNote&) = delete;
    ProgressNote& operator=(const ProgressNote&) = delete;

    void Show(const QString& text);

    // `text` on the window of `asker` for `milliseconds`: what a command ended with.
    static void Flash(QWidget* asker, const QString& text, int milliseconds);

    static constexpr const char* ObjectName = "lblCommandNote";

private:
    QPointer<QWidget> window;
    QPointer<QLabel> label;
};
