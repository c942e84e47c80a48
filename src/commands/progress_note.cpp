/*
 * Puts a tooltip-coloured label over a window's lower left corner. A ProgressNote object owns one
 * label, made on its first Show and removed when the object is destroyed. Flash makes a label of
 * its own that a timer removes. Both carry the same object name, which is how Flash finds and
 * replaces an earlier note of either kind.
 */
#include "commands/progress_note.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int NoteMargin = 4;

QLabel* MakeNote(QWidget* window) {
    auto* const label = new QLabel(window);
    label->setObjectName(QLatin1String(ProgressNote::ObjectName));
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setFrameShape(QFrame::Box);
    label->setMargin(3);
    // Mouse events pass through the label, so the note does not block clicks on what it covers.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Over the window's lower left corner, as wide as its text, never wider than the window.
void PlaceNote(QLabel* label, const QWidget* window) {
    label->adjustSize();
    // Example: a label 150 wide in a window 100 wide gets 92. The width never drops below 1, even
    // in a window narrower than both margins.
    const int width = std::min(label->width(), std::max(window->width() - 2 * NoteMargin, 1));
    label->setGeometry(NoteMargin, window->height() - label->height() - NoteMargin, width, label->height());
    // The label is raised on each placement, so it stays above siblings created after it.
    label->raise();
    label->show();
}

}  // namespace

// Only the top-level window is kept, as a QPointer. If that window is destroyed, the pointer
// becomes null and Show does nothing.
ProgressNote::ProgressNote(QWidget* asker) : window(asker ? asker->window() : nullptr) {}

ProgressNote::~ProgressNote() {
    // A label already destroyed with its window leaves a null QPointer, and there is nothing to
    // remove.
    if (!label) return;
    label->hide();
    label->deleteLater();
}

void ProgressNote::Show(const QString& text) {
    if (!window) return;
    if (!label) label = MakeNote(window);
    label->setText(text);
    PlaceNote(label, window);
}

void ProgressNote::Flash(QWidget* asker, const QString& text, int milliseconds) {
    QWidget* const window = asker ? asker->window() : nullptr;
    if (!window || text.isEmpty()) return;
    // One note at a time: the last command's replaces the one before.
    for (QLabel* const old : window->findChildren<QLabel*>(QLatin1String(ObjectName), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    QLabel* const label = MakeNote(window);
    label->setText(text);
    PlaceNote(label, window);
    // The label is the timer's context, so if a later Flash deletes it first, the lambda is never
    // called.
    QTimer::singleShot(milliseconds, label, [label] {
        label->hide();
        label->deleteLater();
    });
}
