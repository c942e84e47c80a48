#pragma once
// The inspector's hex dump as pixels: rows of an offset, sixteen hex bytes on their cell
// colours and sixteen characters; the focus boxed, the selection tinted, find hits outlined.
// Qt Gui only, so a benchmark paints it into a QImage with no window.

#include "core/byte_range.h"
#include "viewkit/palettes.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>

#include <cstdint>
#include <optional>
#include <span>

class QPainter;

// The focus box and the selection tint, the same in every view that marks them.
const QColor FocusBoxColour(0xE0, 0x10, 0x10);
const QColor SelectionTint(0x33, 0x66, 0xCC, 120);
const QColor HitOutline(0xFF, 0x8C, 0x00);

// What one paint shows.
struct DumpContent {
    std::int64_t top = 0;  // offset of the first row, a multiple of 16
    int rows = 0;
    int digits = 4;        // of the offset column
    std::int64_t fileSize = 0;
    std::span<const std::uint8_t> bytes;  // the file's bytes from bytesStart on
    std::int64_t bytesStart = 0;
    std::span<const std::uint8_t> codes;  // a palette index for each byte of the rows
    const PaletteTable* palette = nullptr;
    std::optional<std::int64_t> focus;
    ByteRange selection;
    std::span<const std::int64_t> hits;  // in file order
    std::int64_t hitLength = 0;
};

class DumpPainter {
public:
    explicit DumpPainter(const QFont& font);

    [[nodiscard]] int RowHeight() const { return rowHeight; }
    // Whole rows that fit in `height` pixels (at least one).
    [[nodiscard]] int RowsIn(int height) const;
    // The width a dump with an offset column of `digits` needs.
    [[nodiscard]] int Width(int digits) const;
    // Where column `col` (0-15) of row `row` is drawn, in hex and as a character.
    [[nodiscard]] QRect HexCell(int row, int col, int digits) const;
    [[nodiscard]] QRect CharCell(int row, int col, int digits) const;
    // The byte under `at` in a dump whose first row is `top`; nothing off the cells.
    [[nodiscard]] std::optional<std::int64_t> OffsetAt(QPoint at, std::int64_t top, int rows, int digits) const;

    void Paint(QPainter& painter, const DumpContent& content) const;

private:
    [[nodiscard]] int HexLeft(int digits) const;
    [[nodiscard]] int CharLeft(int digits) const;

    QFont font;
    int charWidth = 8;
    int rowHeight = 16;
    int ascent = 12;
};
