// The main window's graph and the pattern window linked: the graph's pointer dims the other
// values' cells, a cell's pointer marks its bar, and a double click on a bar goes to the
// next byte of that value.

#include "document/view_events.h"
#include "document/view_requests.h"
#include "main/bar_graph.h"
#include "main/unitMain.h"
#include "pattern/page_render.h"
#include "pattern/pattern_window_fixture.h"
#include "support/odd_files.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

constexpr int MarkerY = 4;  // a row of the panel's top margin, where the mark stands

class ViewLinksTest : public PatternWindowTest {
protected:
    // Ten values in turn, in 60-pixel cells: every cell's value is its index modulo ten.
    void OpenTens() {
        QByteArray bytes;
        for (int i = 0; i < 100; ++i) bytes.append(static_cast<char>(i % 10));
        Open(bytes);
        ChooseCellSize(Size60);
        Build();
    }
    static QPoint Centre(int index) { return QPoint(index % 12 * 60 + 30, index / 12 * 60 + 30); }
    static int GraphX(int value) { return GraphCopyOffset + BarColumn(value); }
};

TEST_F(ViewLinksTest, TheGraphsPointerDimsTheCellsOfOtherValues) {
    OpenTens();
    const QImage plain = Picture();
    emit ViewEvents::Shared().GraphValuePointed(3);
    const QImage dimmed = Picture();
    EXPECT_EQ(dimmed.pixel(Centre(3)), plain.pixel(Centre(3)));
    EXPECT_EQ(dimmed.pixel(Centre(13)), plain.pixel(Centre(13)));
    for (const int other : {0, 4, 9}) {
        const QRgb before = plain.pixel(Centre(other));
        const QRgb after = dimmed.pixel(Centre(other));
        EXPECT_NE(after, before) << other;
        // Most of the way to the pane's background.
        const QRgb background = PaneBackground;
        EXPECT_LT(std::abs(qRed(after) - qRed(background)), std::abs(qRed(before) - qRed(background)) / 3 + 2);
        EXPECT_LT(std::abs(qGreen(after) - qGreen(background)), std::abs(qGreen(before) - qGreen(background)) / 3 + 2);
    }
    emit ViewEvents::Shared().GraphValuePointed(-1);
    EXPECT_EQ(Picture(), plain);
    // A new build restores the page too.
    emit ViewEvents::Shared().GraphValuePointed(5);
    Build();
    EXPECT_EQ(Picture(), plain);
}

TEST_F(ViewLinksTest, TheMainWindowTellsTheValueUnderItsPointer) {
    OpenTens();
    TfrmMain main(CurrentFile);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QSignalSpy told(&ViewEvents::Shared(), &ViewEvents::GraphValuePointed);
    QWidget* const graph = main.findChild<QWidget*>(QStringLiteral("PaintBox"));
    QTest::mouseMove(main.windowHandle(), QPoint(1, 1));
    QTest::mouseMove(main.windowHandle(), graph->mapTo(&main, QPoint(GraphX(7), 100)));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last()[0].toInt(), 7);
    QTest::mouseMove(main.windowHandle(), QPoint(1, 1));  // off the graph
    EXPECT_EQ(told.last()[0].toInt(), -1);
}

TEST_F(ViewLinksTest, ACellsPointerMarksItsBarAndLeavesTheGraphAsDesigned) {
    OpenTens();
    TfrmMain main(CurrentFile);
    QWidget* const graph = main.findChild<QWidget*>(QStringLiteral("PaintBox"));
    const QImage designed = graph->grab().toImage();
    QSignalSpy told(&ViewEvents::Shared(), &ViewEvents::CellValuePointed);
    MoveMouse(Centre(14));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last()[0].toInt(), 4);
    const QImage marked = graph->grab().toImage();
    EXPECT_EQ(qBlue(marked.pixel(GraphX(4), MarkerY)), 0xFF);
    EXPECT_EQ(qRed(marked.pixel(GraphX(4), MarkerY)), 0x00);
    EXPECT_EQ(marked.pixel(GraphX(9), MarkerY), designed.pixel(GraphX(9), MarkerY));
    // The bars themselves are never touched.
    EXPECT_EQ(marked.copy(0, 12, marked.width(), marked.height() - 12),
              designed.copy(0, 12, designed.width(), designed.height() - 12));
    QTest::mouseMove(frm->windowHandle(), QPoint(frm->width() - 2, frm->height() - 2));  // off the pane
    EXPECT_EQ(told.last()[0].toInt(), -1);
    EXPECT_EQ(graph->grab().toImage(), designed);
}

TEST_F(ViewLinksTest, ADoubleClickOnABarGoesToTheNextByteOfThatValue) {
    QByteArray bytes(6000, 'a');
    bytes[10] = 'B';
    bytes[5000] = 'B';
    Open(bytes);
    frm->hide();
    TfrmMain main(CurrentFile);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget* const graph = main.findChild<QWidget*>(QStringLiteral("PaintBox"));
    const auto doubleClick = [&](int value) {
        AnswerBoxes([&] { QTest::mouseDClick(graph, Qt::LeftButton, {}, QPoint(GraphX(value), 150)); });
    };
    for (const std::int64_t expected : {10, 5000, 10}) {  // from the start, then on, then wrapping
        doubleClick('B');
        ASSERT_TRUE(frm->isVisible());
        EXPECT_EQ(frm->OutlinedOffset(), expected);
        EXPECT_LE(PatternPage, expected);
    }
    // A value that does not occur moves nothing and says so at the pointer.
    const std::int64_t page = PatternPage;
    doubleClick('Z');
    EXPECT_EQ(PatternPage, page);
    EXPECT_EQ(frm->OutlinedOffset(), 10);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("5Ah does not occur"));
}

TEST_F(ViewLinksTest, ADoubleClickFindsAByteBeyondFourGiBInASparseFileBigFiles) {
    OddFiles sparse;
    const std::int64_t at = (std::int64_t{4} << 30) + 3;
    CurrentFile = sparse.Sparse("big.img", at + 100, {{at, 0x42}});
    PatternPage = 0;
    TfrmMain main(CurrentFile);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QWidget* const graph = main.findChild<QWidget*>(QStringLiteral("PaintBox"));
    AnswerBoxes([&] { QTest::mouseDClick(graph, Qt::LeftButton, {}, QPoint(GraphX(0x42), 150)); });
    EXPECT_EQ(frm->OutlinedOffset(), at);
    EXPECT_LE(PatternPage, at);
    EXPECT_GT(PatternPage + std::int64_t{frm->Columns()} * frm->Rows(), at);
    AnswerBoxes([&] { QTest::mouseDClick(graph, Qt::LeftButton, {}, QPoint(GraphX(0x43), 150)); });
    EXPECT_EQ(QToolTip::text(), QStringLiteral("43h does not occur"));
}

}  // namespace
