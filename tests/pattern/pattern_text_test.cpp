/*
 * Tests the pure text functions of the pattern window: the "Too big" message, the progress
 * percent, the progress, final and show captions, and the page label. The group separator and
 * decimal point are passed in as arguments, so every expected string is fixed whatever the locale.
 */
#include "pattern/pattern_text.h"

#include <gtest/gtest.h>

namespace {

const QString Comma = QStringLiteral(",");
const QString Caption = QStringLiteral("Pattern Analyzer");
const QString Name = QStringLiteral("data.bin");

TEST(TooBigText, FiveLinesJoinedByCrLf) {
    // The last line is the difference: 4,194,304 - 1,785,600 = 2,408,704. The pane size in the
    // second line is printed without grouping.
    EXPECT_EQ(TooBigText(1860, 960, 1'785'600, 4'194'304, Comma),
              QStringLiteral("Filesize is too big to display.\r\n"
                             "The pane is only 1860x960 pixels now,\r\n"
                             "so we can only display 1,785,600 bytes.\r\n"
                             "Filesize is: 4,194,304 bytes\r\n"
                             "Truncating 2,408,704 bytes."));
    // Columns and rows are cell counts and plain; the byte counts beyond 32 bits keep grouping.
    EXPECT_EQ(TooBigText(186, 96, 17'856, 5'368'709'120, QStringLiteral(".")),
              QStringLiteral("Filesize is too big to display.\r\n"
                             "The pane is only 186x96 pixels now,\r\n"
                             "so we can only display 17.856 bytes.\r\n"
                             "Filesize is: 5.368.709.120 bytes\r\n"
                             "Truncating 5.368.691.264 bytes."));
}

// Half percents go to the even neighbour. Both 5/200 (2.5) and 3/200 (1.5) give 2. The last three
// rows show that the percent is found without pos x 100 overflowing, and that a size of 0 gives 0
// rather than a division fault.
TEST(ProgressPercent, RoundsHalvesToEvenWithoutOverflow) {
    struct Case { std::int64_t pos, size, percent; const char* why; };
    const Case cases[] = {
        {0, 1000, 0, "start"},
        {1000, 1000, 100, "end"},
        {420, 1000, 42, "whole"},
        {1, 200, 0, "0.5 goes to the even 0"},
        {3, 200, 2, "1.5 goes to the even 2"},
        {5, 200, 2, "2.5 goes to the even 2"},
        {7, 200, 4, "3.5 goes to the even 4"},
        {1, 3, 33, "33.3 rounds down"},
        {2, 3, 67, "66.7 rounds up"},
        {21'474'837, 42'949'674, 50, "pos x 100 past 32 bits"},
        {INT64_MAX / 2, INT64_MAX, 50, "pos x 100 past 64 bits"},
        {0, 0, 0, "empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ProgressPercent(c.pos, c.size), c.percent);
    }
}

TEST(ProgressCaption, NamesFileAndPercent) {
    EXPECT_EQ(ProgressCaption(Caption, Name, 420, 1000), QStringLiteral("Pattern Analyzer - data.bin - 42 %"));
}

// The range at the end runs from the page start plus 1 to the end of what is shown, capped at the
// file's size. For a start of 3,571,200 it reads 3,571,201-4,194,304. For an empty file it reads
// 1-0.
TEST(FinalCaption, Examples) {
    struct Case { BuildReport report; const char* expected; const char* why; };
    const Case cases[] = {
        {{1234, 1860, 960, 1860, 960, 1'785'600, 4'194'304, 1, 0},
         "Pattern Analyzer - data.bin - 1.23s - 1860x960 - 1860x960 (1,785,600 of 4,194,304 bytes) - 1x1 - "
         "1-1,785,600",
         "first page of a file that does not fit"},
        {{5, 1860, 960, 1860, 960, 1'785'600, 4'194'304, 1, 3'571'200},
         "Pattern Analyzer - data.bin - 0.01s - 1860x960 - 1860x960 (1,785,600 of 4,194,304 bytes) - 1x1 - "
         "3,571,201-4,194,304",
         "last page ends at the file's end; 5 ms shows as 0.01"},
        {{0, 1860, 960, 31, 0, 0, 0, 60, 0},
         "Pattern Analyzer - data.bin - 0.00s - 1860x960 - 31x0 (0 of 0 bytes) - 60x60 - 1-0", "empty file"},
        {{2000, 1860, 960, 186, 77, 50'000, 50'000, 10, 35'712},
         "Pattern Analyzer - data.bin - 2.00s - 1860x960 - 186x77 (50,000 of 50,000 bytes) - 10x10 - 35,713-50,000",
         "a page that fits shows the whole length twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FinalCaption(Caption, Name, c.report, Comma, QStringLiteral(".")), QString::fromUtf8(c.expected));
    }
    // With the separators swapped, both the seconds and the byte counts follow the arguments:
    // "1,23s" and "1.785.600".
    EXPECT_EQ(FinalCaption(Caption, Name, cases[0].report, QStringLiteral("."), QStringLiteral(",")),
              QStringLiteral("Pattern Analyzer - data.bin - 1,23s - 1860x960 - 1860x960 (1.785.600 of 4.194.304 bytes)"
                             " - 1x1 - 1-1.785.600"));
}

// At cell size 1, a 1860x960 pane holds 1,785,600 bytes, so 4,194,304 bytes make 3 pages. The page
// number is start / 1,785,600 + 1. An empty file gives a count of 0.
TEST(PageLabel, PageAndCount) {
    struct Case { int cellSize; std::int64_t start, size; const char* expected; };
    const Case cases[] = {{1, 0, 4'194'304, "Page: 1/3"},
                          {1, 1'785'600, 4'194'304, "Page: 2/3"},
                          {1, 3'571'200, 4'194'304, "Page: 3/3"},
                          {60, 0, 0, "Page: 1/0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PageLabel(1860, 960, c.cellSize, c.start, c.size), QString::fromUtf8(c.expected));
    }
}

TEST(ShowCaption, FileNameAndPaneSize) {
    EXPECT_EQ(ShowCaption(Caption, Name, 1860, 960), QStringLiteral("Pattern Analyzer - data.bin - 1860x960"));
}

}  // namespace
