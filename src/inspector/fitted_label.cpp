/*
 * Keeps the full text and shows each line elided to the label's current width, fitting again when
 * the text or the width changes. The size hints ask only for a few characters of width, so layouts
 * can shrink the label.
 */
#include "inspector/fitted_label.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QStringList>

void FittedLabel::SetFullText(const QString& text) {
    // An empty text is always taken again, so setting an empty text while nothing has been set yet
    // still fits and updates the geometry.
    if (text == full && !text.isEmpty()) return;
    full = text;
    Fit();
    updateGeometry();
}

// As tall as the whole text, as narrow as a few characters: the width is the window's to give.
QSize FittedLabel::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("MMMM")), whole.height()};
}

QSize FittedLabel::sizeHint() const {
    const QSize whole = QLabel::sizeHint();
    return {minimumSizeHint().width(), whole.height()};
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) Fit();
}

void FittedLabel::Fit() {
    const QFontMetrics metrics = fontMetrics();
    const int room = std::max(contentsRect().width() - 2 * margin(), 1);
    QStringList lines = full.split(QLatin1Char('\n'));
    bool cut = false;
    for (QString& line : lines) {
        const QString fitted = metrics.elidedText(line, Qt::ElideRight, room);
        cut = cut || fitted != line;
        line = fitted;
    }
    setText(lines.join(QLatin1Char('\n')));
    // The tooltip appears only when some line was shortened.
    setToolTip(cut ? full : QString());
}
