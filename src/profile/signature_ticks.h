#pragma once
// The signature marks over the entropy profile: a tick at the top of the plot where each
// embedded file or rule match starts, with its type beside it while there is room, and a
// bar along the top edge over the extent of those whose size is known.

#include "document/signature_mark.h"
#include "profile/entropy_plot.h"

#include <QColor>

#include <vector>

class QPainter;

const QColor SignatureTick(0x80, 0x00, 0xC0);
const QColor RuleTick(0x00, 0x80, 0x80);

// Marks in offset order. A mark inside another gets a short tick and no label, so the
// labels name what the file holds at its top level.
void DrawSignatureTicks(QPainter& painter, const PlotGeometry& geometry, const std::vector<SignatureMark>& marks);
