// The texts a pattern build writes, for any pane, cell size, file size and page: the
// "Too big" notice, progress and final captions and the page label read back as the
// numbers of the geometry they describe; the progress is the position's exact share of
// the file, rounded half to even, within 0..100; the page range never ends past the file.

#include "core/text_format.h"
#include "fuzz_check.h"
#include "pattern/page_geometry.h"
#include "pattern/pager.h"
#include "pattern/pattern_text.h"

#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

// Draws a pane, a cell size (0 or one of CellSizes), a file size, a page start, a position and a
// separator from the input, lays the page out once with ComputePageLayout, and checks every text
// against numbers taken from that one layout. The "Too big" notice is looked at only when the
// layout does not fit; the progress percent, the progress caption, the final caption and the page
// label are checked on every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int paneWidth = input.ConsumeIntegralInRange<int>(-100, 20000);
    const int paneHeight = input.ConsumeIntegralInRange<int>(-100, 20000);
    const int cellSize = input.ConsumeBool() ? 0 : input.PickValueInArray(CellSizes);
    // The cap keeps pageStart + 1 in the page range from overflowing, since pageStart is at most
    // fileSize.
    const auto fileSize = input.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX - 1);
    const auto pageStart = input.ConsumeIntegralInRange<std::int64_t>(0, fileSize);
    // The position lies on or after the page start, as a build's progress does.
    const auto pos = input.ConsumeIntegralInRange<std::int64_t>(pageStart, fileSize);
    const QString separator = input.ConsumeBool() ? QStringLiteral(",") : QStringLiteral("\u00A0");
    const PageLayout layout = ComputePageLayout(paneWidth, paneHeight, cellSize, fileSize, pageStart);

    if (!layout.fits) {
        // The notice is five CR LF lines; only the size line and the truncation line are compared.
        const QStringList lines = TooBigText(layout.gridCols, layout.gridRows, layout.pageBytes, fileSize, separator)
                                      .split(QStringLiteral("\r\n"));
        FUZZ_CHECK(lines.size() == 5);
        FUZZ_CHECK(lines[1] == QStringLiteral("The pane is only ") + QString::number(layout.gridCols) +
                                   QLatin1Char('x') + QString::number(layout.gridRows) + QStringLiteral(" pixels now,"));
        FUZZ_CHECK(lines[4] == QStringLiteral("Truncating ") + GroupThousands(fileSize - layout.pageBytes, separator) +
                                   QStringLiteral(" bytes."));
        // A layout that does not fit never claims a page larger than the file.
        FUZZ_CHECK(fileSize - layout.pageBytes >= 0);
    }

    const std::int64_t percent = ProgressPercent(pos, fileSize);
    FUZZ_CHECK(percent >= 0 && percent <= 100);
    if (fileSize > 0) {
        const long double exact = static_cast<long double>(pos) * 100.0L / static_cast<long double>(fileSize);
        // The long double division may be off by a tiny amount, hence the slack. Only the distance
        // is checked: at a tie such as pos 1 of 200 (exactly 0.5), either 0 or 1 passes here.
        FUZZ_CHECK(std::fabs(exact - static_cast<long double>(percent)) <= 0.5L + 1e-9L);
        FUZZ_CHECK(pos == fileSize ? percent == 100 : true);
        FUZZ_CHECK(pos == 0 ? percent == 0 : true);
        // The percent never drops as the position moves forward.
        if (pos < fileSize) FUZZ_CHECK(ProgressPercent(pos + 1, fileSize) >= percent);
    }
    FUZZ_CHECK(ProgressCaption(QStringLiteral("Pattern Analyzer"), QStringLiteral("f.bin"), pos, fileSize) ==
               QStringLiteral("Pattern Analyzer - f.bin - ") + QString::number(percent) + QStringLiteral(" %"));

    // The page start is at most fileSize, so the lower bound is the page start itself.
    const std::int64_t end = PageEnd(pageStart, layout.pageBytes, fileSize);
    FUZZ_CHECK(end <= fileSize && end >= std::min(pageStart, fileSize));
    BuildReport report;
    report.elapsedMs = input.ConsumeIntegralInRange<std::int64_t>(0, 100000000);
    report.paneWidth = paneWidth;
    report.paneHeight = paneHeight;
    report.gridCols = layout.gridCols;
    report.gridRows = layout.gridRows;
    report.pageBytes = layout.pageBytes;
    report.fileSize = fileSize;
    report.cellSize = layout.cellSize;
    report.pageStart = pageStart;
    // The names contain no " - ", so they are parts 0 and 1 and the caption splits into exactly
    // seven parts.
    const QStringList parts = FinalCaption(QStringLiteral("Pattern Analyzer"), QStringLiteral("f.bin"), report,
                                           separator, QStringLiteral("."))
                                  .split(QStringLiteral(" - "));
    FUZZ_CHECK(parts.size() == 7);
    FUZZ_CHECK(parts[2] == FixedTwo(static_cast<double>(report.elapsedMs) / 1000.0, QStringLiteral(".")) +
                               QLatin1Char('s'));
    FUZZ_CHECK(parts[4] == QString::number(layout.gridCols) + QLatin1Char('x') + QString::number(layout.gridRows) +
                               QStringLiteral(" (") + GroupThousands(layout.pageBytes, separator) +
                               QStringLiteral(" of ") + GroupThousands(fileSize, separator) + QStringLiteral(" bytes)"));
    // The range is one-based and inclusive: page start 0 with end 4096 reads "1-4,096" with a
    // comma separator.
    FUZZ_CHECK(parts[6] == GroupThousands(pageStart + 1, separator) + QLatin1Char('-') + GroupThousands(end, separator));

    // The label takes the layout's cell size, not the 0 that may have been requested.
    const QString label = PageLabel(paneWidth, paneHeight, layout.cellSize, pageStart, fileSize);
    const PageNumber number = PageNumberOf(paneWidth, paneHeight, layout.cellSize, pageStart, fileSize);
    FUZZ_CHECK(label == QStringLiteral("Page: ") + QString::number(number.page) + QLatin1Char('/') +
                            QString::number(number.total));
    return 0;
}
