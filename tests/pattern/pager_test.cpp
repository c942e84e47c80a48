#include "pattern/pager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

PageLayout Layout(bool fits, std::int64_t pageBytes) {
    PageLayout layout;
    layout.fits = fits;
    layout.pageBytes = pageBytes;
    return layout;
}

TEST(Pager, TakesItsStepFromPagesThatDoNotFitOnly) {
    Pager pager;
    EXPECT_EQ(pager.Step(), 0) << "no step before a page that does not fit";
    pager.Follow(Layout(true, 400));
    EXPECT_EQ(pager.Step(), 0) << "a page that fits pages by nothing";
    pager.Follow(Layout(false, 144));
    EXPECT_EQ(pager.Step(), 144);
    pager.Follow(Layout(true, 400));
    EXPECT_EQ(pager.Step(), 144) << "kept across a page that fits";
    pager.Follow(Layout(false, 36));
    EXPECT_EQ(pager.Step(), 36) << "the last page that did not fit";
}

// A 400-byte file in pages of 144 (starts 0, 144, 288), and one of exactly two pages.
TEST(Pager, AnswersWhereEachMoveLands) {
    Pager pager;
    pager.Follow(Layout(false, 144));
    using Offset = std::optional<std::int64_t>;
    struct Case { std::int64_t from, size; Offset next, previous, first, last; const char* why; };
    const Case cases[] = {
        {0, 400, 144, std::nullopt, std::nullopt, 288, "the first page"},
        {144, 400, 288, 0, 0, 288, "a middle page"},
        {288, 400, std::nullopt, 144, 0, std::nullopt, "the last page"},
        {100, 400, 244, 0, 0, 288, "a page started off the grid by another cell size"},
        {144, 288, 288, 0, 0, std::nullopt, "a whole number of pages: one extra, empty page"},
        {288, 288, std::nullopt, 144, 0, 144, "the empty page after the last"},
        {0, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "an empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(pager.Next(c.from, c.size), c.next);
        EXPECT_EQ(pager.Previous(c.from), c.previous);
        EXPECT_EQ(pager.First(c.from), c.first);
        EXPECT_EQ(pager.Last(c.from, c.size), c.last);
    }
    EXPECT_EQ(pager.Holding(0), 0);
    EXPECT_EQ(pager.Holding(143), 0);
    EXPECT_EQ(pager.Holding(144), 144);
    EXPECT_EQ(pager.Holding(399), 288);
}

TEST(Pager, WithoutAStepNextRedrawsAndNothingElseMoves) {
    const Pager pager;
    EXPECT_EQ(pager.Next(0, 400), 0) << "the same page, built again";
    EXPECT_EQ(pager.Next(0, 0), 0) << "even before anything was loaded";
    EXPECT_EQ(pager.Previous(0), std::nullopt);
    EXPECT_EQ(pager.Previous(50), 50) << "moves by nothing";
    EXPECT_EQ(pager.Last(0, 400), std::nullopt);
    EXPECT_EQ(pager.Holding(399), 0);
}

}  // namespace
