/*
 * Builds the hover hint for a pattern cell: its offset in hex and decimal, its one-based byte
 * number, and its value in hex, decimal and as a quoted character. The column and row follow, and
 * entropy or class lines can be appended.
 */
#include "pattern/hint_text.h"

#include "core/text_format.h"
#include "engine/local_entropy.h"
#include "viewkit/cell_colours.h"

// NUL, tab, LF and CR show as a blank between the quotes.
QString QuotedByteChar(std::uint8_t value) {
    if (value == 0 || value == 9 || value == 10 || value == 13) return QStringLiteral("\" \"");
    return QLatin1Char('"') + QString(Cp1252Char(value)) + QLatin1Char('"');
}

QString HintText(std::int64_t offset, std::uint8_t value, int col, int row, const QString& groupSeparator) {
    // The three labels are 14 characters each, so the values line up in a monospaced font.
    const QString crLf = QStringLiteral("\r\n");
    // Lines are joined with CR LF. Byte No. is offset + 1, so the first byte is byte 1, and its
    // thousands are grouped with `groupSeparator`.
    return QStringLiteral("Offset (hex): ") + HexUpper(static_cast<std::uint64_t>(offset)) + QLatin1Char('h') + crLf +
           QStringLiteral("Offset (dec): ") + QString::number(offset) + QLatin1Char('d') + crLf +
           QStringLiteral("Byte No.    : ") + GroupThousands(offset + 1, groupSeparator) + crLf +
           QStringLiteral("Value: ") + HexUpper(value) + QStringLiteral("h - ") + Pad3(value) + QStringLiteral("d - ") +
           QuotedByteChar(value) + crLf +
           QStringLiteral("Col: ") + QString::number(col) + QStringLiteral(" - Row: ") + QString::number(row);
}

// Adds one line: the bits to two decimals, followed by EntropyMeaning's wording for them at the
// window size.
QString WithEntropyLine(const QString& hint, double bits) {
    return hint + QStringLiteral("\r\nEntropy: ") + QString::number(bits, 'f', 2) + QStringLiteral(" bits - ") +
           QLatin1String(EntropyMeaning(bits, EntropyWindow));
}

// Adds one line naming the class ClassOf gives the value.
QString WithClassLine(const QString& hint, std::uint8_t value) {
    return hint + QStringLiteral("\r\nClass: ") + QLatin1String(ClassName(ClassOf(value)));
}
