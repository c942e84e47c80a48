#pragma once
// The pattern window's legend named: beside the legend strip (PaintBox2, along the top edge
// of the palette group) the words of legend_key while cells are coloured by class or local
// entropy: "0 bits" left of the strip, the top's value or the key of the five classes right
// of it. By value the strip stands alone, as designed. Hovering a slot of the strip tells
// what it stands for, hovering the words what they mean. It follows the colouring the
// window tells the other views (ViewEvents::CellColouringChanged).

#include "viewkit/cell_colours.h"

#include <QImage>
#include <QObject>

class QEvent;
class QWidget;
class PaintSurface;

class LegendLabels final : public QObject {
public:
    // `strip` is the legend strip, a child of the palette group.
    explicit LegendLabels(PaintSurface* strip);

    // The words and tooltips for cells coloured by `colouring`.
    void Show(CellColouring colouring);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    [[nodiscard]] QString TipAt(const QObject* watched, QPoint at) const;

    PaintSurface* strip;
    PaintSurface* low;   // "lblLegendLow"
    PaintSurface* high;  // "lblLegendHigh"
    QImage lowPicture;
    QImage highPicture;
    CellColouring colouring = CellColouring::Value;
};
