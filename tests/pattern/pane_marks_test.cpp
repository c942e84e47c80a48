// The marks the pattern pane draws over the page: find hits, seen on the grabbed pane at
// small and large cells on each of the five palettes.

#include "pattern/pane_marks.h"

#include "document/view_events.h"
#include "pattern/pattern_window_fixture.h"

#include <QRadioButton>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Clearly another colour: some channel at least this far off.
constexpr int ClearlyApart = 100;

bool Apart(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) >=
           ClearlyApart;
}

class PaneMarksTest : public PatternWindowTest {
protected:
    void TearDown() override {
        ViewEvents::Shared().MarkHits({}, 0);
        PatternWindowTest::TearDown();
    }
};

// One-byte hits on cells of values across every palette (black, orange, the middle, white
// on one or another), each far from the next: a marked cell differs clearly from itself
// unmarked, the cells around it stay as they were.
TEST_F(PaneMarksTest, FindHitsShowAtEveryCellSizeOnEveryPalette) {
    QByteArray bytes(4096, '\x10');
    const std::vector<std::int64_t> hits = {13, 40, 66, 100, 130};
    const char values[] = {'\x00', '\x46', '\x7F', '\x80', '\xFF'};
    for (std::size_t i = 0; i < hits.size(); ++i) bytes[static_cast<int>(hits[i])] = values[i];
    Open(bytes);
    struct Size {
        int item, cell;
    };
    const Size sizes[] = {{Size1, 1}, {2, 2}, {5, 5}, {6, 6}, {7, 10}, {Size60, 60}};
    for (const char* palette : {"RGB", "RYG", "Green", "Cyan", "Gray"})
        for (const Size size : sizes) {
            SCOPED_TRACE(testing::Message() << palette << " " << size.cell << "x" << size.cell);
            Find<QRadioButton>(palette)->click();
            ChooseCellSize(size.item);
            Build();
            const int c = size.cell;
            ASSERT_EQ(frm->Columns(), PaneWidth / c);
            const QImage before = Picture();
            ViewEvents::Shared().MarkHits(hits, 1);
            const QImage after = Picture();
            ViewEvents::Shared().MarkHits({}, 0);
            for (const std::int64_t hit : hits) {
                SCOPED_TRACE(hit);
                const int x0 = static_cast<int>(hit % frm->Columns()) * c;
                const int y0 = static_cast<int>(hit / frm->Columns()) * c;
                if (c < PaneMarks::FramedHitCell) {
                    // Every pixel of the cell turned; black then orange round it.
                    for (int y = y0; y < y0 + c; ++y)
                        for (int x = x0; x < x0 + c; ++x) EXPECT_TRUE(Apart(after.pixel(x, y), before.pixel(x, y))) << x << "," << y;
                    EXPECT_EQ(QColor(after.pixel(x0 - 1, y0)), PaneHitEdge);
                    EXPECT_EQ(QColor(after.pixel(x0 + c + 1, y0)), PaneHitOutline);
                    EXPECT_EQ(QColor(after.pixel(x0, y0 + c + 1)), PaneHitOutline);
                } else {
                    // A frame on each side, seen within the two lines' width; the middle keeps its colour.
                    const int width = 2 * std::max(1, c / 20);
                    const auto framed = [&](int x, int y, int dx, int dy) {
                        for (int i = 0; i < width; ++i, x += dx, y += dy)
                            if (Apart(after.pixel(x, y), before.pixel(x, y))) return true;
                        return false;
                    };
                    EXPECT_TRUE(framed(x0, y0 + c / 2, 1, 0)) << "left";
                    EXPECT_TRUE(framed(x0 + c - 1, y0 + c / 2, -1, 0)) << "right";
                    EXPECT_TRUE(framed(x0 + c / 2, y0, 0, 1)) << "top";
                    EXPECT_TRUE(framed(x0 + c / 2, y0 + c - 1, 0, -1)) << "bottom";
                    EXPECT_EQ(after.pixel(x0 + c / 2, y0 + c / 2), before.pixel(x0 + c / 2, y0 + c / 2));
                }
                // The cells beside it: as they were a few pixels off.
                EXPECT_EQ(after.pixel(x0 + c + 2, y0 + c / 2), before.pixel(x0 + c + 2, y0 + c / 2));
                EXPECT_EQ(after.pixel(x0 - 3, y0 + c / 2), before.pixel(x0 - 3, y0 + c / 2));
            }
            EXPECT_EQ(Picture(), before) << "the marks go with the hits";
        }
}

// Hits that overlap or touch are one run, framed on its edge only; a run across a row's end
// is framed on each row's part.
TEST_F(PaneMarksTest, TouchingHitsAreOneRun) {
    Open(QByteArray(2000, 'x'));
    ChooseCellSize(Size60);
    Build();
    ASSERT_EQ(frm->Columns(), 12);
    const QImage before = Picture();
    // Cells 50 to 52 (row 4, columns 2 to 4) and 23 to 24 (row 1 column 11, row 2 column 0).
    ViewEvents::Shared().MarkHits({23, 50, 51}, 2);
    const QImage after = Picture();
    const auto changed = [&](int x, int y) { return after.pixel(x, y) != before.pixel(x, y); };
    EXPECT_TRUE(changed(2 * 60, 4 * 60 + 30)) << "the run's left edge";
    EXPECT_FALSE(changed(3 * 60, 4 * 60 + 30)) << "no edge between the hits";
    EXPECT_FALSE(changed(3 * 60 - 1, 4 * 60 + 30));
    EXPECT_TRUE(changed(5 * 60 - 1, 4 * 60 + 30)) << "the run's right edge";
    EXPECT_TRUE(changed(12 * 60 - 1, 60 + 30)) << "the first row's part, its right edge";
    EXPECT_TRUE(changed(0, 2 * 60 + 30)) << "the next row's part, its left edge";
    EXPECT_EQ(QColor(after.pixel(2 * 60, 4 * 60 + 30)), PaneHitEdge);
    EXPECT_EQ(QColor(after.pixel(2 * 60 + 3, 4 * 60 + 30)), PaneHitOutline);
    // A repaint of part of the pane (the pointer's cell) draws that part as the whole did.
    const QRect part(100, 200, 150, 100);
    EXPECT_EQ(Pane()->grab(part).toImage().convertToFormat(after.format()), after.copy(part));
}

// At small cells a hit's cells are turned, once each however many hits cover them, and a
// repaint of part of the pane turns only that part.
TEST_F(PaneMarksTest, SmallCellsAreTurnedOnceInAnyRepaint) {
    Open(Counting(4096));
    ChooseCellSize(2);
    Build();
    ASSERT_EQ(frm->Columns(), 360);
    const QImage before = Picture();
    // Overlapping hits: 100-103 and 102-105; one across the row's end, 358-361.
    ViewEvents::Shared().MarkHits({100, 102, 358}, 4);
    const QImage after = Picture();
    for (const int cell : {100, 101, 102, 103, 104, 105, 358, 359, 360, 361}) {
        const QPoint at(cell % 360 * 2, cell / 360 * 2);
        EXPECT_EQ(after.pixel(at), before.pixel(at) ^ 0x808080u) << cell;
    }
    for (const QRect part : {QRect(190, 0, 40, 6), QRect(201, 0, 3, 1), QRect(700, 0, 20, 4)})
        EXPECT_EQ(Pane()->grab(part).toImage().convertToFormat(after.format()), after.copy(part))
            << part.x() << "," << part.y();
}

}  // namespace
