#pragma once
// The words that name what the class and entropy legends show, whoever draws them (the
// pattern window beside its legend strip, the export below it): by byte class its five
// classes, each with a swatch of its colour (the 1-pixel slots of 00h and FFh are not
// readable in the strip); by local entropy the values at the scale's two ends, with their
// unit. The value palettes' legend is the designed strip alone: it has none. And what a
// slot of any legend stands for, for the tooltip. Qt Gui (fonts): the pictures need a
// QGuiApplication, the texts do not.

#include "viewkit/cell_colours.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

// The pictures' height. They are transparent but for their black words and the swatches,
// so that they lie on whatever is under them: the palette group's edge in the window, the
// pane's background in the export.
constexpr int LegendKeyHeight = 12;
// The room between the strip and the words beside it.
constexpr int LegendKeyGap = 4;

// "0 bits" by local entropy: what goes at the strip's low end (left of it in the window,
// under its left end in the export); empty for the other colourings.
[[nodiscard]] QString LegendLowText(CellColouring colouring);
// "7.17 bits (random)" by local entropy: the scale's top, the mean entropy of random bytes
// in the window measured (EntropyWindow bytes); empty for the other colourings.
[[nodiscard]] QString LegendHighText(CellColouring colouring);

// One class of the key: its colour, its name (ClassName, or the short name where room is
// short: "zero", "ones", "high") and where its swatch and name lie across the picture.
struct LegendKeyItem {
    ByteClass byteClass = ByteClass::Zero;
    QString name;
    int left = 0;
    int right = 0;  // one past the name's last pixel column
};

// The picture of the words at the strip's low end (none: a null picture).
[[nodiscard]] QImage LegendLowPicture(CellColouring colouring);
// The picture of the words at its high end: by class the key of the five classes, by local
// entropy the high text; a null picture by value. The key takes ClassName's names when it
// fits in `maxWidth` (0: no limit), the short ones otherwise, and is cut to `maxWidth`.
[[nodiscard]] QImage LegendHighPicture(CellColouring colouring, int maxWidth = 0);
// Where the key's classes lie in LegendHighPicture(CellColouring::Class, maxWidth).
[[nodiscard]] std::vector<LegendKeyItem> LegendKeyItems(int maxWidth = 0);

// What the legend slot of pixel column `slot` (0..255) stands for: by value "Value 41h
// (65)", by class "41h (65): text", by local entropy the bits of that level of the scale and
// what they mean, "5.63 bits - high (256-byte window)". Nothing outside 0..255.
[[nodiscard]] std::optional<QString> LegendSlotTip(CellColouring colouring, int slot);
// What a class of the key stands for: "control: 01h-08h, 0Bh-0Ch, 0Eh-1Fh, 7Fh".
[[nodiscard]] QString LegendClassTip(ByteClass byteClass);
// What the words at the scale's ends mean, for their tooltips; empty by value and by class.
[[nodiscard]] QString LegendLowTip(CellColouring colouring);
[[nodiscard]] QString LegendHighTip(CellColouring colouring);

// The export's legend band under the 256 x 5 strip: the low picture under the strip's left
// end, the high one ending under its right end (by entropy) or from the left (the class
// key). The band is LegendKeyHeight high; its width is what the pictures need, at least
// the strip's.
[[nodiscard]] int LegendBandWidth(CellColouring colouring);
void DrawLegendBand(CellColouring colouring, QImage& picture, int top);
