/*
 * Shows legend_key's pictures in two paint surfaces beside the legend strip and answers the
 * tooltips of all three widgets through one event filter. Show rebuilds both pictures for a
 * colouring, fits the high one to the group's remaining room, places the labels and hides those
 * whose picture is null. The constructor connects to the shared colouring signal, so each change
 * of colouring reaches Show.
 */
#include "pattern/legend_labels.h"

#include "document/view_events.h"
#include "forms/paint_surface.h"
#include "pattern/legend_key.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// Room kept free at the group's right edge, for its frame.
constexpr int RightRoom = 8;

PaintSurface* Label(QWidget* group, const char* name) {
    auto* const label = new PaintSurface(group);
    label->setObjectName(QLatin1String(name));
    label->hide();
    return label;
}

}  // namespace

LegendLabels::LegendLabels(PaintSurface* legendStrip)
    : QObject(legendStrip), strip(legendStrip), low(Label(strip->parentWidget(), "lblLegendLow")),
      high(Label(strip->parentWidget(), "lblLegendHigh")) {
    // The callbacks read the pictures at paint time, so after Show an update is enough.
    low->onPaint = [this](QPainter& painter) { painter.drawImage(0, 0, lowPicture); };
    high->onPaint = [this](QPainter& painter) { painter.drawImage(0, 0, highPicture); };
    for (QWidget* const widget : {static_cast<QWidget*>(strip), static_cast<QWidget*>(low), static_cast<QWidget*>(high)})
        widget->installEventFilter(this);
    connect(&ViewEvents::Shared(), &ViewEvents::CellColouringChanged, this,
            [this](int scheme, int) { Show(static_cast<CellColouring>(scheme)); });
    // By value both pictures are null, so the labels stay hidden until class or entropy is chosen.
    Show(CellColouring::Value);
}

void LegendLabels::Show(CellColouring chosen) {
    colouring = chosen;
    lowPicture = LegendLowPicture(colouring);
    const int highLeft = strip->x() + strip->width() + LegendKeyGap;
    // Clamped to 1 so that a narrow group still passes a limit rather than 0, which means none.
    highPicture = LegendHighPicture(colouring, std::max(strip->parentWidget()->width() - highLeft - RightRoom, 1));
    Place();
    low->setVisible(!lowPicture.isNull());
    high->setVisible(!highPicture.isNull());
    low->update();
    high->update();
}

void LegendLabels::Place() {
    // Along the strip's top, on the group's frame line, as a group box's title sits.
    const int top = strip->y();
    low->setGeometry(strip->x() - LegendKeyGap - lowPicture.width(), top, lowPicture.width(), LegendKeyHeight);
    high->setGeometry(strip->x() + strip->width() + LegendKeyGap, top, highPicture.width(), LegendKeyHeight);
    low->raise();
    high->raise();
    strip->raise();
}

QString LegendLabels::TipAt(const QObject* watched, QPoint at) const {
    if (watched == strip) return LegendSlotTip(colouring, at.x()).value_or(QString());
    if (watched == low) return LegendLowTip(colouring);
    // The key is laid out again for the label's width, which is at most the limit the picture was
    // built for, so the same names and positions come back; each item's hit area reaches
    // LegendKeyGap past its name.
    if (colouring == CellColouring::Class)
        for (const LegendKeyItem& item : LegendKeyItems(high->width()))
            if (at.x() >= item.left && at.x() < item.right + LegendKeyGap) return LegendClassTip(item.byteClass);
    // By class, outside every item, this is empty and the tooltip is hidden.
    return LegendHighTip(colouring);
}

bool LegendLabels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
    const auto* const help = static_cast<QHelpEvent*>(event);
    auto* const widget = static_cast<QWidget*>(watched);
    const QString tip = TipAt(watched, help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The slot's own column: a move onto the next slot asks again.
    const QRect area = watched == strip ? QRect(help->pos().x(), 0, 1, widget->height()) : widget->rect();
    // Qt hides the tip once the pointer leaves that rectangle; on the words the whole label is the
    // area.
    QToolTip::showText(help->globalPos(), tip, widget, area);
    return true;
}
