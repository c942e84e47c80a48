/*
 * Builds each text the pattern window shows from numbers and separators handed in, so the output
 * never depends on the locale. Captions join their parts with " - ". Byte counts go through
 * GroupThousands with the caller's separator; pane and grid sizes use Plain, without grouping.
 * ProgressPercent does exact rounding in 128-bit arithmetic, and ProgressCaption builds on it.
 */
#include "pattern/pattern_text.h"

#include "core/text_format.h"
#include "pattern/pager.h"

#include <algorithm>

namespace {

// The notice's lines are joined with CR LF, which the window's text boxes keep as given.
const QString CrLf = QStringLiteral("\r\n");
const QString Dash = QStringLiteral(" - ");

QString Plain(std::int64_t value) { return QString::number(value); }

}  // namespace

// The last line's count is fileSize − pageBytes, the bytes that lie past the one page that fits.
QString TooBigText(int gridCols, std::int64_t gridRows, std::int64_t pageBytes, std::int64_t fileSize,
                   const QString& groupSeparator) {
    return QStringLiteral("Filesize is too big to display.") + CrLf +
           QStringLiteral("The pane is only ") + Plain(gridCols) + QLatin1Char('x') + Plain(gridRows) +
           QStringLiteral(" pixels now,") + CrLf +
           QStringLiteral("so we can only display ") + GroupThousands(pageBytes, groupSeparator) +
           QStringLiteral(" bytes.") + CrLf +
           QStringLiteral("Filesize is: ") + GroupThousands(fileSize, groupSeparator) + QStringLiteral(" bytes") + CrLf +
           QStringLiteral("Truncating ") + GroupThousands(fileSize - pageBytes, groupSeparator) +
           QStringLiteral(" bytes.");
}

std::int64_t ProgressPercent(std::int64_t pos, std::int64_t fileSize) {
    // An empty or negative size gives 0 instead of dividing by zero.
    if (fileSize <= 0) return 0;
    // pos × 100 overflows 64 bits near the top of the range, so the product is 128-bit.
    const __int128 scaled = static_cast<__int128>(pos) * 100;
    // Worked example with fileSize 8 and pos 1: scaled is 100, quotient 12, remainder 4, and
    // twiceRest 8 equals fileSize. That is an exact half, and since 12 is even the result stays
    // 12. With pos 3 the quotient is 37, which is odd, so the result is 38.
    const __int128 quotient = scaled / fileSize;
    const __int128 twiceRest = (scaled % fileSize) * 2;
    if (twiceRest > fileSize || (twiceRest == fileSize && quotient % 2 != 0))
        return static_cast<std::int64_t>(quotient + 1);
    return static_cast<std::int64_t>(quotient);
}

QString ProgressCaption(const QString& patternCaption, const QString& fileName, std::int64_t pos,
                        std::int64_t fileSize) {
    return patternCaption + Dash + fileName + Dash + Plain(ProgressPercent(pos, fileSize)) + QStringLiteral(" %");
}

QString FinalCaption(const QString& patternCaption, const QString& fileName, const BuildReport& report,
                     const QString& groupSeparator, const QString& decimalPoint) {
    // The caption's range counts from 1, so the start is printed as pageStart + 1 and the end as
    // the value PageEnd gives.
    const std::int64_t endPos = PageEnd(report.pageStart, report.pageBytes, report.fileSize);
    // Milliseconds become seconds before FixedTwo formats them, so 1234 ms is passed in as 1.234.
    return patternCaption + Dash + fileName + Dash +
           FixedTwo(static_cast<double>(report.elapsedMs) / 1000.0, decimalPoint) + QLatin1Char('s') + Dash +
           Plain(report.paneWidth) + QLatin1Char('x') + Plain(report.paneHeight) + Dash +
           Plain(report.gridCols) + QLatin1Char('x') + Plain(report.gridRows) +
           QStringLiteral(" (") + GroupThousands(report.pageBytes, groupSeparator) + QStringLiteral(" of ") +
           GroupThousands(report.fileSize, groupSeparator) + QStringLiteral(" bytes)") + Dash +
           Plain(report.cellSize) + QLatin1Char('x') + Plain(report.cellSize) + Dash +
           GroupThousands(report.pageStart + 1, groupSeparator) + QLatin1Char('-') +
           GroupThousands(endPos, groupSeparator);
}

QString PageLabel(int paneWidth, int paneHeight, int cellSize, std::int64_t pageStart, std::int64_t fileSize) {
    // The page number and the page total both come from PageNumberOf, which works from the pane
    // size, the cell size and the page start.
    const PageNumber number = PageNumberOf(paneWidth, paneHeight, cellSize, pageStart, fileSize);
    return QStringLiteral("Page: ") + Plain(number.page) + QLatin1Char('/') + Plain(number.total);
}

QString ShowCaption(const QString& patternCaption, const QString& fileName, int paneWidth, int paneHeight) {
    return patternCaption + Dash + fileName + Dash + Plain(paneWidth) + QLatin1Char('x') + Plain(paneHeight);
}
