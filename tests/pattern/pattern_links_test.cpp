// The pattern window and the other views: the page holding an offset asked for elsewhere,
// the outlined cell, and the page band of the entropy profile.

#include "document/view_events.h"
#include "document/view_requests.h"
#include "profile/entropy_plot.h"
#include "profile/entropy_window.h"
#include "pattern/pattern_window_fixture.h"

#include <QElapsedTimer>
#include <QTest>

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
    QObject::connect(&ViewRequests::Shared(), &ViewRequests::MapWanted, frm.get(),
                     [&](QWidget* owner) { owners.push_back(owner); });
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTest::keyClick(frm.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(owners, std::vector<QWidget*>{frm.get()});
}

TEST_F(PatternLinks, TheProfileShowsTheDrawnPageAsABand) {
    OpenPaged();
    TfrmEntropyProfile profile;
    profile.ShowFile(CurrentFile);
    Build();
    EXPECT_EQ(profile.PageBand(), std::make_pair(std::int64_t{0}, PageCells()));
    AnswerBoxes([this] { PressNext(); });
    EXPECT_EQ(profile.PageBand(), std::make_pair(PageCells(), std::int64_t{600'000}));
    // A profile opened after the build shows the page on screen too.
    profile.close();
    profile.Forget();
    profile.ShowFile(CurrentFile);
    EXPECT_EQ(profile.PageBand(), std::make_pair(PageCells(), std::int64_t{600'000}));
    frm->hide();  // what was loaded is let go of: no page is shown
    EXPECT_EQ(profile.PageBand().second, 0);
    profile.close();
}

TEST_F(PatternLinks, AClickOnTheProfileAsksForThatOffsetsPage) {
    OpenPaged();
    TfrmEntropyProfile profile;
    profile.resize(800, 300);
    profile.ShowFile(CurrentFile);
    QElapsedTimer timer;
    timer.start();
    while (profile.Running() && timer.elapsed() < 20000) QTest::qWait(10);
    const PlotGeometry geometry = EntropyPlotGeometry(800, 300, 600'000);
    AnswerBoxes([&] { QTest::mouseClick(&profile, Qt::LeftButton, {}, QPoint(geometry.area.right(), 100)); });
    const std::int64_t offset = geometry.OffsetAtX(geometry.area.right());
    EXPECT_EQ(frm->OutlinedOffset(), offset);
    EXPECT_LE(PatternPage, offset);
    EXPECT_GT(PatternPage + PageCells(), offset);
    profile.close();
}

}  // namespace
