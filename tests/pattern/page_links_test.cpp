/*
 * Checks PageLinks, which keeps the marks linking a drawn page to other views: the dimmed byte
 * value, the outlined offset and its cell count, and the rings round outlined cells. Shown records
 * the page's range and choice and announces it through ViewEvents::PageShown. PointedInPane
 * reports a hovered value through CellValuePointed, only on change. Forget clears everything and
 * announces an empty range and -1. AskOutline takes effect only at TakeOutline.
 */
#include "pattern/page_links.h"

#include "document/view_events.h"

#include <QList>
#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Range = std::pair<std::int64_t, std::int64_t>;
// The signal's first two arguments, the start and end of the page's range, as a pair.
Range Told(const QList<QVariant>& arguments) { return {arguments.at(0).toLongLong(), arguments.at(1).toLongLong()}; }

TEST(PageLinks, OnlyThePageOfTheChoiceInWorkIsDimmed) {
    PageLinks links;
    // Before Shown there is no page, so nothing can be dimmed.
    EXPECT_FALSE(links.PointedInGraph(7, 1)) << "nothing drawn";
    links.Shown(0, 100, 1);
    struct Step { int value; std::uint64_t choice; bool redraw; std::optional<std::uint8_t> dim; const char* why; };
    // PointedInGraph returns true exactly when the dimmed value changes: none to 7, then 7 to
    // none. 300 is no byte value, and a choice other than the shown page's 1 dims nothing.
    const Step steps[] = {
        {7, 1, true, 7, "the page's own file"},
        {7, 1, false, 7, "the same value again"},
        {300, 1, true, std::nullopt, "no value"},
        {9, 2, false, std::nullopt, "the graph of a file chosen since"},
        {-1, 1, false, std::nullopt, "the graph left, nothing dimmed"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        EXPECT_EQ(links.PointedInGraph(s.value, s.choice), s.redraw);
        EXPECT_EQ(links.DimValue(), s.dim);
    }
}

TEST(PageLinks, ForgettingDropsEveryMarkAndTellsTheOtherViews) {
    PageLinks links;
    // Spies on the shared ViewEvents object are made before the calls they must record.
    QSignalSpy pages(&ViewEvents::Shared(), &ViewEvents::PageShown);
    QSignalSpy cells(&ViewEvents::Shared(), &ViewEvents::CellValuePointed);
    links.AskOutline(42);
    links.Shown(0, 100, 1);
    links.TakeOutline();
    ASSERT_TRUE(links.PointedInGraph(5, 1));
    links.PointedInPane(5);
    links.PointedInPane(5);
    EXPECT_EQ(cells.count(), 1) << "told of changes only";
    // takeFirst removes Shown's emission, so after Forget the spy holds one new emission.
    EXPECT_EQ(Told(pages.takeFirst()), Range(0, 100));

    links.Forget();
    EXPECT_FALSE(links.Outlined());
    EXPECT_FALSE(links.DimValue());
    EXPECT_FALSE(links.ShowsChoice(1));
    EXPECT_FALSE(links.PointedInGraph(5, 1)) << "no page left to dim";
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(Told(pages.takeFirst()), Range(0, 0));
    ASSERT_EQ(cells.count(), 2);
    EXPECT_EQ(cells.last().front().toInt(), -1) << "the pointer is on no cell of a page";
}

TEST(PageLinks, TheOutlineWaitsForTheBuildsEndAndGoesWithTheNext) {
    PageLinks links;
    links.AskOutline(42);
    EXPECT_FALSE(links.Outlined()) << "during the build";
    // TakeOutline makes the offset asked for current; until then Outlined stays empty.
    links.TakeOutline();
    EXPECT_EQ(links.Outlined(), 42);
    // With the request dropped, the next TakeOutline leaves no outline.
    links.DropOutline();
    links.TakeOutline();
    EXPECT_FALSE(links.Outlined()) << "a build asked for none";
}

TEST(PageLinks, TheRingSurroundsTheCellOnThePage) {
    PageLayout layout;
    layout.cellSize = 20;
    layout.gridCols = 10;
    layout.gridRows = 5;
    struct Case { std::int64_t offset; std::optional<QRect> ring; const char* why; };
    const Case cases[] = {
        {1000, QRect(-3, -3, 25, 25), "the first cell: three pixels round it"},
        {1013, QRect(57, 17, 25, 25), "column 3, row 1"},
        {1049, QRect(177, 77, 25, 25), "the last cell"},
        {1050, std::nullopt, "after the page"},
        {999, std::nullopt, "before the page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PageLinks::OutlineRing(layout, 1000, c.offset), c.ring);
    }
    layout.cellSize = 1;
    layout.gridCols = 100;
    EXPECT_EQ(PageLinks::OutlineRing(layout, 0, 0), QRect(-5, -5, 10, 10)) << "a one-pixel cell: a dozen across";
}

// A byte pair: one ring round both cells on a row, one round each when the pair wraps to the
// next row, only the cell on the page at its edges.
TEST(PageLinks, ThePairsRingsFollowTheRows) {
    PageLayout layout;
    layout.cellSize = 20;
    layout.gridCols = 10;
    layout.gridRows = 5;
    struct Case { std::int64_t offset; std::vector<QRect> rings; const char* why; };
    const Case cases[] = {
        {1013, {QRect(57, 17, 45, 25)}, "two cells of row 1: one ring round both"},
        {1019, {QRect(177, 17, 25, 25), QRect(-3, 37, 25, 25)}, "the row's last cell and the next row's first"},
        {1049, {QRect(177, 77, 25, 25)}, "the page's last cell: the second is on the next page"},
        {999, {QRect(-3, -3, 25, 25)}, "the first cell on the page is the pair's second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PageLinks::OutlineRings(layout, 1000, c.offset, 2), c.rings);
    }
    PageLinks links;
    // The count given to AskOutline becomes OutlinedCells after TakeOutline.
    links.AskOutline(1013, 2);
    links.TakeOutline();
    EXPECT_EQ(links.Outlined(), 1013);
    EXPECT_EQ(links.OutlinedCells(), 2);
}

// On a pane, the sides that would leave it run along its edges: what is drawn around the
// ring reaches one pixel left and above it, two right and below.
TEST(PageLinks, TheRingStaysWholeOnThePane) {
    PageLayout layout;
    layout.cellSize = 20;
    layout.gridCols = 10;
    layout.gridRows = 5;
    const QSize pane(200, 100);
    struct Case { std::int64_t offset; QRect ring; const char* why; };
    const Case cases[] = {
        {0, QRect(1, 1, 21, 21), "the first cell: its left and top sides on the pane's edges"},
        {9, QRect(177, 1, 21, 21), "the last column of the first row"},
        {49, QRect(177, 77, 21, 21), "the last cell: right and bottom sides on the edges"},
        {13, QRect(57, 17, 25, 25), "a cell inside: as unbounded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<QRect> ring = PageLinks::OutlineRing(layout, 0, c.offset, pane);
        ASSERT_TRUE(ring);
        EXPECT_EQ(*ring, c.ring);
        // Grown by 1 left and above and 2 right and below, each ring must still lie inside the
        // pane.
        EXPECT_TRUE(QRect(QPoint(0, 0), pane).contains(ring->adjusted(-1, -1, 2, 2)));
    }
    EXPECT_FALSE(PageLinks::OutlineRing(layout, 0, 50, pane)) << "off the page";
}

}  // namespace
