// The pattern window and the other views: the page holding an offset asked for elsewhere,
// the outlined cell, and the page band of the entropy profile.

#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "pattern/page_links.h"
#include "pattern/pane_marks.h"
#include "profile/entropy_plot.h"
#include "profile/entropy_window.h"
#include "pattern/pattern_window_fixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;

class PatternLinks : public PatternWindowTest {
protected:
    // 600,000 scrambled bytes: more than one page of the 720 x 720 pane at size 1.
    void OpenPaged() { Open(Scrambled(600'000, 12345)); }
    std::int64_t PageCells() const { return std::int64_t{frm->Columns()} * frm->Rows(); }
};

TEST_F(PatternLinks, AnOffsetAskedForElsewhereShowsItsPageWithTheCellOutlined) {
    OpenPaged();
    frm->hide();
    AnswerBoxes([] { emit ViewRequests::Shared().OffsetWanted(560'000); });
    ASSERT_TRUE(frm->isVisible());
    ASSERT_TRUE(frm->IsDrawn());
    const std::int64_t step = PageCells();
    EXPECT_EQ(PatternPage, 560'000 / step * step);
    EXPECT_EQ(frm->OutlinedOffset(), 560'000);
    // The ring around the cell is on the screen, not in the page's picture.
    const std::int64_t index = 560'000 - PatternPage;
    const QPoint cell(static_cast<int>(index % frm->Columns()), static_cast<int>(index / frm->Columns()));
    // Within a few pixels left of the cell there is magenta on the screen, not in the picture.
    const auto magentaLeftOf = [&](const QImage& image) {
        for (int dx = 1; dx <= 8; ++dx)
            if (image.pixel(cell - QPoint(dx, 0)) == Magenta) return true;
        return false;
    };
    const QImage shown = Picture();
    EXPECT_TRUE(magentaLeftOf(shown));
    EXPECT_EQ(shown.pixel(cell), frm->Picture().pixel(cell));
    EXPECT_FALSE(magentaLeftOf(frm->Picture()));

    // Until the next build.
    AnswerBoxes([this] { PressPrevious(); });
    EXPECT_FALSE(frm->OutlinedOffset());
    EXPECT_FALSE(magentaLeftOf(Picture()));
}

// A byte pair asked for by the byte-pairs window: both cells ringed, here the last of a row
// and the first of the next.
TEST_F(PatternLinks, CellsAskedForElsewhereAreRingedEachOnItsRow) {
    OpenPaged();
    Build();
    const std::int64_t start = PatternPage + 3 * std::int64_t{frm->Columns()} - 1;
    AnswerBoxes([start] { emit ViewRequests::Shared().CellsWanted(start, 2); });
    EXPECT_EQ(frm->OutlinedOffset(), start);
    const QImage shown = Picture();
    const auto magentaNear = [&](QPoint at) {
        for (int y = std::max(0, at.y() - 8); y <= at.y() + 8 && y < shown.height(); ++y)
            for (int x = std::max(0, at.x() - 8); x <= at.x() + 8 && x < shown.width(); ++x)
                if (shown.pixel(x, y) == Magenta) return true;
        return false;
    };
    EXPECT_TRUE(magentaNear({frm->Columns() - 1, 2})) << "the first cell, at the end of row 2";
    EXPECT_TRUE(magentaNear({0, 3})) << "the second, at the start of row 3";
    EXPECT_FALSE(magentaNear({20, 3})) << "no third cell";
}

TEST_F(PatternLinks, CtrlGOutlinesTheCellOfTheOffset) {
    OpenPaged();
    Build();
    frm->askOffset = [](QWidget*, const QString&) { return std::optional<QString>(QStringLiteral("0x55555")); };
    frm->activateWindow();  // the window's keys are shortcuts: they need it active
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    AnswerBoxes([this] { QTest::keyClick(frm.get(), Qt::Key_G, Qt::ControlModifier); });
    EXPECT_EQ(frm->OutlinedOffset(), 0x55555);
    EXPECT_LE(PatternPage, 0x55555);
    EXPECT_GT(PatternPage + PageCells(), 0x55555);
}

TEST_F(PatternLinks, CtrlMAsksForTheFileMapAboveThePatternWindow) {
    OpenPaged();
    std::vector<QWidget*> owners;
    QObject::connect(&ViewRequests::Shared(), &ViewRequests::ViewWanted, frm.get(),
                     [&](ViewId id, QWidget* owner) { if (id == ViewId::Map) owners.push_back(owner); });
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTest::keyClick(frm.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(owners, std::vector<QWidget*>{frm.get()});
}

// A cell in the first or last row or column: the ring is whole, its sides that would leave
// the pane running along its edges (before, the ring was cut in half at the top edge).
TEST_F(PatternLinks, TheRingAroundACellAtThePanesEdgesIsDrawnWhole) {
    constexpr QRgb Black = 0xFF000000;
    const QRgb red = PaneFocusRing.rgb();
    struct Case { int item; int cell; std::int64_t offset; const char* why; };
    const Case cases[] = {{Size60, 60, 0, "the top-left cell"},
                          {Size60, 60, 11, "the last column of the first row"},
                          {Size60, 60, 143, "the bottom-right cell"},
                          {Size60, 60, 65, "a cell inside the pane"},
                          {Size1, 1, 0, "a one-pixel cell in the corner"},
                          {Size1, 1, 719, "a one-pixel cell at the right edge"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        const QByteArray bytes = Scrambled(c.item == Size60 ? 144 : 720 * 720, 3);
        Open(bytes);
        Document::Shared().Take(CurrentFile, bytes.size());  // its size bounds the focus
        ChooseCellSize(c.item);
        Build();
        AnswerBoxes([&] { emit ViewRequests::Shared().OffsetWanted(c.offset); });
        ASSERT_EQ(frm->OutlinedOffset(), c.offset);
        PageLayout layout;
        layout.cellSize = c.cell;
        layout.gridCols = frm->Columns();
        layout.gridRows = frm->Rows();
        const std::optional<QRect> ring = PageLinks::OutlineRing(layout, PatternPage, c.offset, QSize(PaneWidth, PaneHeight));
        ASSERT_TRUE(ring);
        const QImage shown = Picture();
        // From the ring's middle out to each side: within the pane its black edging, with
        // the magenta ring just inside it; on the pane's edge where the cell touches it.
        const QPoint middle = ring->center();
        const auto edgeOf = [&](const QImage& image, QPoint step, QRgb colour) -> std::optional<QPoint> {
            for (QPoint at = middle; image.rect().contains(at); at += step)
                if (image.pixel(at) == colour) return at;
            return std::nullopt;
        };
        for (const QPoint step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
            SCOPED_TRACE(testing::Message() << "towards " << step.x() << "," << step.y());
            const std::optional<QPoint> edging = edgeOf(shown, step, Black);
            ASSERT_TRUE(edging) << "the side is on the pane";
            EXPECT_EQ(shown.pixel(*edging - step), Magenta);
            EXPECT_EQ(shown.pixel(*edging - 2 * step), Magenta) << "two pixels of it";
        }
        if (c.offset % frm->Columns() == 0) EXPECT_EQ(shown.pixel(0, middle.y()), Black) << "along the left edge";
        if (c.offset < frm->Columns()) EXPECT_EQ(shown.pixel(middle.x(), 0), Black) << "along the top edge";

        // The focus ring around the same cell is whole too.
        Document::Shared().SetFocus(c.offset, true);
        const QImage focused = Picture();
        for (const QPoint step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
            EXPECT_TRUE(edgeOf(focused, step, red)) << "towards " << step.x() << "," << step.y();
        Document::Shared().Unpin();
    }
}

TEST_F(PatternLinks, TheProfileShowsTheDrawnPageAsABand) {
    OpenPaged();
    TfrmEntropyProfile profile;
    profile.ShowFile();
    Build();
    EXPECT_EQ(profile.PageBand(), std::make_pair(std::int64_t{0}, PageCells()));
    AnswerBoxes([this] { PressNext(); });
    EXPECT_EQ(profile.PageBand(), std::make_pair(PageCells(), std::int64_t{600'000}));
    // A profile opened after the build shows the page on screen too.
    profile.close();
    profile.Forget();
    profile.ShowFile();
    EXPECT_EQ(profile.PageBand(), std::make_pair(PageCells(), std::int64_t{600'000}));
    frm->hide();  // what was loaded is let go of: no page is shown
    EXPECT_EQ(profile.PageBand().second, 0);
    profile.close();
}

TEST_F(PatternLinks, AClickOnTheProfileAsksForThatOffsetsPage) {
    OpenPaged();
    TfrmEntropyProfile profile;
    profile.resize(700, 300);
    profile.ShowFile();
    QElapsedTimer timer;
    timer.start();
    while (profile.Running() && timer.elapsed() < 20000) QTest::qWait(10);
    const PlotGeometry geometry = EntropyPlotGeometry(profile.width(), profile.height(), 600'000);
    AnswerBoxes([&] { QTest::mouseClick(&profile, Qt::LeftButton, {}, QPoint(geometry.area.right(), 100)); });
    const std::int64_t offset = geometry.OffsetAtX(geometry.area.right());
    EXPECT_EQ(frm->OutlinedOffset(), offset);
    EXPECT_LE(PatternPage, offset);
    EXPECT_GT(PatternPage + PageCells(), offset);
    profile.close();
}

}  // namespace

namespace {

// The header cells of each signature mark are outlined on the screen, never in the page's picture.
TEST_F(PatternLinks, SignatureMarksOutlineTheirHeaderCells) {
    Open(QByteArray(2000, 'x'));
    ChooseCellSize(Size60);
    Build();
    ASSERT_EQ(frm->Columns(), 12);
    const auto outlinedNear = [](const QImage& image, int x, int y) {
        for (int dx = -2; dx <= 2; ++dx)
            if (QColor(image.pixel(x + dx, y)) == PaneSignatureOutline) return true;
        return false;
    };
    EXPECT_FALSE(outlinedNear(Picture(), 8 * 60, 90));
    // Cells 20 to 35: the tail of row 1 from column 8, and all of row 2.
    ViewEvents::Shared().MarkSignatures({{20, 100, 16, "gzip", false}});
    const QImage shown = Picture();
    EXPECT_TRUE(outlinedNear(shown, 8 * 60 + 1, 90));     // row 1, left edge of column 8
    EXPECT_FALSE(outlinedNear(shown, 7 * 60 + 30, 90));   // row 1, inside column 7
    EXPECT_TRUE(outlinedNear(shown, 1, 150));             // row 2, left edge
    EXPECT_FALSE(outlinedNear(shown, 1, 210));            // row 3: past the header
    EXPECT_EQ(shown.pixel(8 * 60 + 30, 90), frm->Picture().pixel(8 * 60 + 30, 90));
    EXPECT_FALSE(outlinedNear(frm->Picture(), 8 * 60 + 1, 90));
    ViewEvents::Shared().MarkSignatures({});
    EXPECT_FALSE(outlinedNear(Picture(), 8 * 60 + 1, 90));
}

}  // namespace
