// The byte-pairs window on its grabbed pixels: the pairs of the file, the selection or the
// page counted exactly, a pair seen once lit, the four exclusions moving the top of the
// scale, the hover text, and the double click that asks for the pair's cells.

#include "pairs/pairs_window.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_requests.h"
#include "pairs/pair_grid.h"
#include "support/temp_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// 00 00 many times, "MZ" twice, "AB" once, and one FFh at the end.
QByteArray Fixture() {
    QByteArray bytes(1000, '\0');
    bytes.replace(100, 4, "MZMZ");
    bytes.replace(500, 2, "AB");
    bytes[999] = '\xFF';
    return bytes;
}

class PairsWindow : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        file = dir.Write(QStringLiteral("pairs.bin"), Fixture());
        Document::Shared().Choose(file, 1000);
        frm = std::make_unique<TfrmBytePairs>();
        grid = frm->findChild<QWidget*>(QStringLiteral("pbxPairs"));
        frm->OpenOver(nullptr);
        WaitForCount();
    }
    void TearDown() override {
        frm.reset();
        ResetSharedState();
        QLocale::setDefault(QLocale::c());
    }
    void WaitForCount() const {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frm->Counting() && frm->Counted(); }, 5000));
    }
    QImage Grid() const { return grid->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The middle of a cell's block of pixels.
    QPoint CellCentre(int first, int second) const {
        const PairGridLayout g = PairLayoutFor(grid->width(), grid->height());
        return {g.left + (g.CellStart(first) + g.CellStart(first + 1) - 1) / 2,
                g.top + (g.CellStart(second) + g.CellStart(second + 1) - 1) / 2};
    }
    QRgb At(int first, int second) const { return Grid().pixel(CellCentre(first, second)); }

    FixtureDir dir;
    std::string file;
    std::unique_ptr<TfrmBytePairs> frm;
    QWidget* grid = nullptr;
};

TEST_F(PairsWindow, CountsEveryPairOfTheFileAndLightsOnceSeenPairs) {
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Byte pairs - pairs.bin"));
    EXPECT_EQ(PairLayoutFor(grid->width(), grid->height()).side, 512) << "opens at two pixels a cell";
    PairHistogram expected(PairValues, 0);
    // The zeros: 100 before "MZMZ" (99 pairs), 396 between it and "AB", 497 after it up to FFh.
    expected[0x0000] = 99 + 395 + 496;
    expected[0x004D] = 1;
    expected[0x4D5A] = 2;
    expected[0x5A4D] = 1;
    expected[0x5A00] = 1;
    expected[0x0041] = 1;
    expected[0x4142] = 1;
    expected[0x4200] = 1;
    expected[0x00FF] = 1;
    EXPECT_EQ(frm->Counts(), expected);
    EXPECT_EQ(frm->Pairs(), 999);

    // Log scale: a pair seen once gets the scale's first colour, the most frequent its last.
    EXPECT_EQ(At(0x41, 0x42), PairColour(0));
    EXPECT_EQ(At(0x00, 0x00), PairColour(255));
    EXPECT_EQ(At(0x4D, 0x5A), PairColour(PairLevel(2, 990, PairScale::Log)));
    EXPECT_EQ(At(0x42, 0x41), PairBackground) << "B A does not occur";
    // Linear: the pair seen twice is barely above the bottom, but still lit.
    frm->findChild<QComboBox*>(QStringLiteral("cbxScale"))->setCurrentIndex(1);
    EXPECT_EQ(At(0x4D, 0x5A), PairColour(0));
    EXPECT_EQ(At(0x00, 0x00), PairColour(255));
}

TEST_F(PairsWindow, ExclusionsLeaveOutTheirPairsAndTheTopFollowsTheRest) {
    frm->findChild<QCheckBox*>(QStringLiteral("cbxNo00"))->setChecked(true);
    EXPECT_NE(At(0x00, 0x00), PairColour(255)) << "00 00 is left out";
    EXPECT_NE(At(0x00, 0x41), PairColour(0)) << "00 41 holds a 00h";
    EXPECT_EQ(At(0x4D, 0x5A), PairColour(255)) << "MZ, seen twice, is the top now";
    EXPECT_EQ(At(0x41, 0x42), PairColour(0));
    frm->findChild<QCheckBox*>(QStringLiteral("cbxNo00"))->setChecked(false);
    frm->findChild<QCheckBox*>(QStringLiteral("cbxNoFF"))->setChecked(true);
    EXPECT_NE(At(0x00, 0xFF), PairColour(0));
    EXPECT_EQ(At(0x00, 0x00), PairColour(255));
}

TEST_F(PairsWindow, LinesAt20h7Fh80hShowWhereNoPairIs) {
    const QImage shown = Grid();
    const PairGridLayout g = PairLayoutFor(grid->width(), grid->height());
    for (const int cell : {0x20, 0x7F, 0x80}) {
        EXPECT_EQ(shown.pixel(g.left + g.CellStart(cell), g.top + g.CellStart(0x30)), PairLineColour) << cell;
        EXPECT_EQ(shown.pixel(g.left + g.CellStart(0x30), g.top + g.CellStart(cell)), PairLineColour) << cell;
        EXPECT_EQ(shown.pixel(g.left + g.CellStart(cell) + 1, g.top + g.CellStart(0x30)), PairBackground) << cell;
    }
    // The labels: some of their pixels above the grid, over each line, and none over a cell
    // far from every label.
    const auto labelled = [&](int fromX, int toX) {
        for (int y = 0; y < g.top - 1; ++y)
            for (int x = fromX; x < toX; ++x)
                if (shown.pixel(x, y) == PairLabelColour) return true;
        return false;
    };
    EXPECT_TRUE(labelled(g.left + g.CellStart(0x20), g.left + g.CellStart(0x28)));
    EXPECT_TRUE(labelled(g.left + g.CellStart(0x78), g.left + g.CellStart(0x7F)));
    EXPECT_TRUE(labelled(g.left + g.CellStart(0x80), g.left + g.CellStart(0x88)));
    EXPECT_FALSE(labelled(g.left + g.CellStart(0x40), g.left + g.CellStart(0x60)));
}

TEST_F(PairsWindow, HoverTellsThePairItsCountAndShare) {
    const QPoint at = CellCentre(0x4D, 0x5A);
    QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    EXPECT_EQ(frm->ReadoutText().toStdString(), "4Dh 5Ah - 'M' 'Z' - Count: 2 - 0.20 % of 999 pairs");
}

TEST_F(PairsWindow, TheSelectionOrThePageIsCountedWhenChosen) {
    Document::Shared().Select({99, 103});  // 00 'M' 'Z' 'M'
    frm->findChild<QComboBox*>(QStringLiteral("cbxSource"))->setCurrentIndex(1);
    WaitForCount();
    EXPECT_EQ(frm->Pairs(), 3);
    EXPECT_EQ(frm->Counts()[0x004D], 1);
    EXPECT_EQ(frm->Counts()[0x4D5A], 1);
    EXPECT_EQ(frm->Counts()[0x5A4D], 1);
    // Another selection is counted once it rests.
    Document::Shared().Select({500, 502});
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm->Counted() && frm->Pairs() == 1; }, 5000));
    EXPECT_EQ(frm->Counts()[0x4142], 1);
    // No page on screen: nothing to count, and the window says so.
    frm->findChild<QComboBox*>(QStringLiteral("cbxSource"))->setCurrentIndex(2);
    EXPECT_FALSE(frm->Counted());
    EXPECT_EQ(frm->ReadoutText(), QStringLiteral("No page is on screen"));
}

TEST_F(PairsWindow, DoubleClickAsksForTheNextOccurrenceFromTheFocus) {
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    const QMetaObject::Connection listening = QObject::connect(
        &ViewRequests::Shared(), &ViewRequests::CellsWanted,
        [&](std::int64_t offset, std::int64_t cells) { asked.emplace_back(offset, cells); });
    for (int click = 0; click < 3; ++click) QTest::mouseDClick(grid, Qt::LeftButton, {}, CellCentre(0x4D, 0x5A));
    QObject::disconnect(listening);
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{100, 2}, {102, 2}, {100, 2}};
    EXPECT_EQ(asked, expected) << "from the focus on, wrapping at the end";
    EXPECT_EQ(Document::Shared().Focus(), 100);
}

}  // namespace
