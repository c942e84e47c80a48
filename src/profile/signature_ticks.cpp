/*
 * Draws signature marks across the top of an entropy plot, inside one painter save and restore so
 * its font and pen changes do not leak out. Each mark in the plotted range gets a tick in RuleTick
 * or SignatureTick. Nested marks get only a short tick. Top-level marks also get a two-pixel bar
 * over their known size and a label. Labels are placed left to right and skipped when they would
 * crowd the previous one or pass the plot's right edge.
 */
#include "profile/signature_ticks.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int TickHeight = 14;
constexpr int InnerTickHeight = 6;
constexpr int LabelGap = 2;
const QColor LabelBackground(0xFF, 0xFF, 0xFF, 210);

bool IsRuleMatch(const SignatureMark& mark) { return mark.label.rfind("yara:", 0) == 0; }

}  // namespace

void DrawSignatureTicks(QPainter& painter, const PlotGeometry& geometry, const std::vector<SignatureMark>& marks) {
    if (marks.empty() || geometry.length <= 0) return;
    painter.save();
    QFont font = painter.font();
    font.setPointSize(7);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int top = geometry.area.top();
    int labelsEnd = geometry.area.left() - 1;  // the right edge of the last label drawn
    for (const SignatureMark& mark : marks) {
        // Marks outside [start, start + length) of the plotted range are skipped.
        if (mark.offset < geometry.start || mark.offset - geometry.start >= geometry.length) continue;
        const QColor colour = IsRuleMatch(mark) ? RuleTick : SignatureTick;
        const int x = geometry.XOfOffset(mark.offset);
        painter.setPen(colour);
        if (mark.inside) {
            painter.drawLine(x, top, x, top + InnerTickHeight);
            continue;
        }
        if (mark.size > 0) {
            // The bar runs from the first byte to the last: offset 0x100 with size 0x10 ends at
            // the x of 0x10F.
            const int right = geometry.XOfOffset(mark.offset + mark.size - 1);
            painter.fillRect(QRect(x, top, right - x + 1, 2), colour);
        }
        painter.drawLine(x, top, x, top + TickHeight);
        const QString label = QString::fromStdString(mark.label);
        const int width = metrics.horizontalAdvance(label);
        const int left = x + LabelGap;
        // A label must start more than LabelGap past the previous label's right edge. After a box
        // ending at x = 100, a label fits only from left = 103, so from a tick at x = 101.
        if (left <= labelsEnd + LabelGap || left + width > geometry.area.right()) continue;
        const QRect box(left, top + 3, width + 2, metrics.height());
        painter.fillRect(box, LabelBackground);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
        labelsEnd = box.right();
    }
    painter.restore();
}
