/*
 * Lays out and paints the inspector's hex dump on a geometry measured from the font: a margin, an
 * offset column, sixteen hex cells three characters wide and sixteen character cells per row.
 * Paint and the hit test in OffsetAt share the layout helpers (HexLeft, CharLeft, HexCell,
 * CharCell), so a click maps back to the cell drawn under it. Paint fills each present byte's cell
 * from the palette by its code. It gathers the hex digits into two ink strings by cell brightness,
 * then lays the selection tint and hit outlines on top, and the focus box last.
 */
#include "inspector/dump_painter.h"

#include "inspector/hex_rows.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int Margin = 4;
const QColor Background(Qt::white);
const QColor OffsetInk(0x55, 0x55, 0x55);

// Dark text on light cells, light text on dark ones.
bool IsDark(ColorValue colour) {
    const int r = static_cast<int>(colour & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>((colour >> 16) & 0xFF);
    // Weighted luma whose weights sum to 1000, so 128000 is the midpoint 128 of 0-255. Pure red
    // gives 255*299 = 76245 and counts as dark; pure green gives 149685 and counts as light.
    return r * 299 + g * 587 + b * 114 < 128000;
}

bool InHit(std::span<const std::int64_t> hits, std::int64_t length, std::int64_t offset) {
    if (hits.empty() || length <= 0) return false;
    // The last hit starting at or before the offset is the only one that can cover it
    // among hits of one length.
    const auto after = std::upper_bound(hits.begin(), hits.end(), offset);
    // With hits at 10 and 40 and a length of 4, offset 12 finds 40 as the first hit after it,
    // checks 10 and gets 12 < 14. Offset 15 fails the same check.
    return after != hits.begin() && offset < *(after - 1) + length;
}

}  // namespace

DumpPainter::DumpPainter(const QFont& f) : font(f) {
    const QFontMetrics metrics(font);
    // At least one pixel, so the divisions by charWidth in OffsetAt never divide by zero.
    charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    rowHeight = metrics.height() + 2;
    ascent = metrics.ascent() + 1;
}

int DumpPainter::RowsIn(int height) const { return std::max(1, (height - 2 * Margin) / rowHeight); }

int DumpPainter::HeightFor(int rows) const { return rows * rowHeight + 2 * Margin; }

int DumpPainter::HexLeft(int digits) const { return Margin + (digits + 2) * charWidth; }

// Each hex cell is three characters (two digits and a blank), and one more character separates the
// character column.
int DumpPainter::CharLeft(int digits) const { return HexLeft(digits) + HexRowBytes * 3 * charWidth + charWidth; }

int DumpPainter::Width(int digits) const { return CharLeft(digits) + HexRowBytes * charWidth + Margin; }

QRect DumpPainter::HexCell(int row, int col, int digits) const {
    return {HexLeft(digits) + col * 3 * charWidth, Margin + row * rowHeight, 3 * charWidth, rowHeight};
}

QRect DumpPainter::CharCell(int row, int col, int digits) const {
    return {CharLeft(digits) + col * charWidth, Margin + row * rowHeight, charWidth, rowHeight};
}

std::optional<std::int64_t> DumpPainter::OffsetAt(QPoint at, std::int64_t top, int rows, int digits) const {
    if (at.y() < Margin) return std::nullopt;
    const int row = (at.y() - Margin) / rowHeight;
    if (row >= rows) return std::nullopt;
    int col = -1;
    if (at.x() >= HexLeft(digits) && at.x() < HexLeft(digits) + HexRowBytes * 3 * charWidth)
        col = (at.x() - HexLeft(digits)) / (3 * charWidth);
    else if (at.x() >= CharLeft(digits) && at.x() < CharLeft(digits) + HexRowBytes * charWidth)
        col = (at.x() - CharLeft(digits)) / charWidth;
    if (col < 0) return std::nullopt;
    return top + std::int64_t{row} * HexRowBytes + col;
}

void DumpPainter::Paint(QPainter& painter, const DumpContent& c) const {
    painter.setFont(font);
    const QRect all = painter.window();
    painter.fillRect(all, Background);
    const std::int64_t bytesEnd = c.bytesStart + static_cast<std::int64_t>(c.bytes.size());
    const std::span<const std::uint8_t> rowBytes =
        c.bytes.subspan(static_cast<std::size_t>(std::clamp<std::int64_t>(c.top - c.bytesStart, 0, c.bytes.size())));
    const std::int64_t rowBytesStart = std::max(c.top, c.bytesStart);
    for (int r = 0; r < c.rows; ++r) {
        const std::int64_t rowOffset = c.top + std::int64_t{r} * HexRowBytes;
        // The first row is always drawn, even for an empty file, so its offset column shows.
        if (rowOffset >= c.fileSize && r > 0) break;
        const HexRow row = RowAt(rowBytes, rowBytesStart, rowOffset);
        const int baseline = Margin + r * rowHeight + ascent;
        painter.setPen(OffsetInk);
        painter.drawText(Margin, baseline, QString::fromStdString(OffsetColumn(rowOffset, c.digits)));
        // Cells first, then the hex text in two runs (dark and light ink), so a row costs
        // two text draws, not sixteen.
        QString darkInk(HexRowBytes * 3, QLatin1Char(' '));
        QString lightInk(HexRowBytes * 3, QLatin1Char(' '));
        for (int col = 0; col < HexRowBytes; ++col) {
            const std::int64_t offset = rowOffset + col;
            // Bytes past the file or the loaded span get no cell colour, no hex text and no
            // selection or hit mark.
            if (!row.bytes[col] || offset >= c.fileSize || offset >= bytesEnd) continue;
            const std::size_t index = static_cast<std::size_t>(offset - c.top);
            // codes is indexed from top. A byte past its end falls back to its own value as the
            // index.
            const std::uint8_t code = index < c.codes.size() ? c.codes[index] : *row.bytes[col];
            // Without a palette every cell is white.
            const ColorValue colour = c.palette ? (*c.palette)[code] : 0xFFFFFF;
            const QRect cell = HexCell(r, col, c.digits);
            // One pixel short on the right, which leaves a column of background between
            // neighbouring cells.
            painter.fillRect(cell.adjusted(0, 0, -1, 0), QColor::fromRgb(ToRgb32(colour)));
            static const char* const digitsOf = "0123456789ABCDEF";
            // Each digit pair goes into exactly one of the two strings at its cell's position,
            // while the other keeps blanks there, so both strings draw at the same x without
            // overlapping.
            QString& ink = IsDark(colour) ? lightInk : darkInk;
            ink[col * 3] = QLatin1Char(digitsOf[*row.bytes[col] >> 4]);
            ink[col * 3 + 1] = QLatin1Char(digitsOf[*row.bytes[col] & 0xF]);
            if (c.selection.Contains(offset)) {
                painter.fillRect(cell, SelectionTint);
                painter.fillRect(CharCell(r, col, c.digits), SelectionTint);
            }
            if (InHit(c.hits, c.hitLength, offset)) {
                painter.setPen(HitOutline);
                painter.drawRect(cell.adjusted(0, 0, -2, -1));
            }
        }
        // Half a character in, which centres the two digits in their three-character cell.
        const int hexX = HexLeft(c.digits) + charWidth / 2;
        painter.setPen(Qt::black);
        painter.drawText(hexX, baseline, darkInk);
        painter.setPen(Qt::white);
        painter.drawText(hexX, baseline, lightInk);
        painter.setPen(Qt::black);
        painter.drawText(CharLeft(c.digits), baseline, QString::fromUtf8(CharColumn(row)));
    }
    // Drawn after all rows so no cell fill covers it. A focus outside the shown rows draws
    // nothing.
    if (c.focus && *c.focus >= c.top && *c.focus < c.top + std::int64_t{c.rows} * HexRowBytes) {
        const std::int64_t at = *c.focus - c.top;
        const int r = static_cast<int>(at / HexRowBytes);
        const int col = static_cast<int>(at % HexRowBytes);
        QPen pen(FocusBoxColour);
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(HexCell(r, col, c.digits).adjusted(1, 1, -1, -1));
        painter.drawRect(CharCell(r, col, c.digits).adjusted(0, 1, 0, -1));
    }
}
