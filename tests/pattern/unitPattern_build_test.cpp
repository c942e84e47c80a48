// Builds of the pattern window seen from outside: the cells on the grabbed pane, the
// captions, the page label, "Too big", paging, stopping, hiding during a build and the
// read-out under the mouse.

#include "pattern/pattern_window_fixture.h"

#include "forms/screen_cursor.h"

#include <QPaintEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace {

using PatternBuild = PatternWindowTest;

// The final caption without its timing, which varies: "<name> - <rest>".
void ExpectFinalCaption(const QString& title, const char* rest) {
    // The timing is any whole seconds with exactly two decimals and a "." point, which the
    // fixture's English locale gives. Group 1 captures everything after it.
    static const QRegularExpression timing(QStringLiteral("^Pattern Analyzer - data\\.bin - \\d+\\.\\d\\ds - (.*)$"));
    const QRegularExpressionMatch match = timing.match(title);
    ASSERT_TRUE(match.hasMatch()) << title.toStdString();
    EXPECT_EQ(match.captured(1), QString::fromUtf8(rest));
}

TEST_F(PatternBuild, AutoDrawsEachByteAsACellOfItsColour) {
    // Five bytes under Auto get 60-px cells. The fifth colour comes from palette item 1, the same
    // RYG palette as the constants.
    Open(QByteArray("\x00\x7F\x80\xFF\x41", 5));
    ASSERT_EQ(Build().count, 0);
    const QImage picture = Picture();
    const QRgb expected[] = {RygRed, Ryg7F, Ryg80, RygGreen, Colour(1, 0x41)};
    for (int col = 0; col < 5; ++col) {
        SCOPED_TRACE(col);
        // Testing all four corner pixels of each cell shows the cells fill 60 x 60 with no gap
        // between neighbours.
        for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 59), QPoint(59, 59)})
            EXPECT_EQ(picture.pixel(col * 60 + corner.x(), corner.y()), expected[col]) << "cells are 60 px, no gaps";
    }
    EXPECT_EQ(picture.pixel(300, 0), Background) << "nothing past the last byte";
    EXPECT_EQ(picture.pixel(0, 60), Background) << "nothing below the last row";
    EXPECT_EQ(picture.pixel(719, 719), Background);
    ExpectFinalCaption(frm->windowTitle(), "720x720 - 12x1 (5 of 5 bytes) - 60x60 - 1-5");
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/1"));
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    EXPECT_TRUE(Find("btnExit")->isEnabled());
    EXPECT_TRUE(Find("RadioGroup1")->isEnabled());
    EXPECT_FALSE(frm->IsBusy());
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
}

TEST_F(PatternBuild, OnePixelCellsWrapAtThePaneWidth) {
    Open(Counting(1000));
    ChooseCellSize(Size1);
    ASSERT_EQ(Build().count, 0);
    const QImage picture = Picture();
    struct Case { int x, y, offset; };
    // Offsets wrap at 720 pixels, so offset 999 lands at x = 999 - 720 = 279 on row 1. The last
    // byte's neighbour (280, 1) stays background.
    const Case cases[] = {{0, 0, 0}, {255, 0, 255}, {719, 0, 719}, {0, 1, 720}, {279, 1, 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(picture.pixel(c.x, c.y), Colour(1, static_cast<std::uint8_t>(c.offset)));
    }
    EXPECT_EQ(picture.pixel(280, 1), Background);
    EXPECT_EQ(picture.pixel(0, 2), Background);
    ExpectFinalCaption(frm->windowTitle(), "720x720 - 720x2 (1,000 of 1,000 bytes) - 1x1 - 1-1,000");
}

TEST_F(PatternBuild, EmptyFileDrawsNothing) {
    Open(QByteArray());
    EXPECT_EQ(Build().count, 0);
    ExpectFinalCaption(frm->windowTitle(), "720x720 - 12x0 (0 of 0 bytes) - 60x60 - 1-0");
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/0"));
    EXPECT_EQ(Picture().pixel(30, 30), Background);
}

TEST_F(PatternBuild, TooBigIsToldOncePerRun) {
    Open(Filled(145, '\0'));  // 12 x 12 cells of 60 px hold 144
    ChooseCellSize(Size60);
    // The arrow while the box is up; the hourglass again while the build goes on.
    std::vector<Qt::CursorShape> drawing;
    // Records the cursor at each progress caption of the first build only. The connection is
    // dropped before the later builds.
    const QMetaObject::Connection progress =
        QObject::connect(frm.get(), &QWidget::windowTitleChanged, frm.get(), [&](const QString& caption) {
            if (caption.endsWith(QStringLiteral(" %"))) drawing.push_back(ScreenCursor());
        });
    const SeenBox first = Build();
    QObject::disconnect(progress);
    EXPECT_EQ(first.cursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor});
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(drawing.front(), Qt::WaitCursor);
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor) << "and the arrow when it has ended";
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(first.caption, QStringLiteral("Too big"));
    EXPECT_EQ(first.icon, QMessageBox::Information);
    EXPECT_EQ(first.text, QStringLiteral("Filesize is too big to display.\r\n"
                                         "The pane is only 12x12 pixels now,\r\n"
                                         "so we can only display 144 bytes.\r\n"
                                         "Filesize is: 145 bytes\r\n"
                                         "Truncating 1 bytes."));
    ExpectFinalCaption(frm->windowTitle(), "720x720 - 12x12 (144 of 145 bytes) - 60x60 - 1-144");
    EXPECT_EQ(Cell(Picture(), 11, 11, 60), RygRed) << "the whole pane is drawn";
    // The box is told once per run. Neither a rebuild, nor another file, nor hiding and showing
    // brings it back.
    EXPECT_EQ(Build().count, 0) << "the second build goes straight to drawing";
    ChooseCellSize(Auto);
    Open(Filled(720 * 720 + 1, '\0'));
    frm->hide();
    frm->show();
    EXPECT_EQ(Build().count, 0) << "also for another file";
    ExpectFinalCaption(frm->windowTitle(), "720x720 - 720x720 (518,400 of 518,401 bytes) - 1x1 - 1-518,400");
}

TEST_F(PatternBuild, PagingStepsThroughTheFileAndOneExtraEmptyPage) {
    // 288 bytes at 12 x 12 cells make two pages. Next still goes once past the last page, to an
    // empty page at 288 with caption "289-288". After that, Next and Previous at the ends change
    // nothing, not even the title.
    Open(Counting(288));
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 1);
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/2"));
    struct Step { bool next; std::int64_t page; const char* label; int firstByte; const char* caption; };
    const Step steps[] = {
        {true, 144, "Page: 2/2", 144, "720x720 - 12x12 (288 of 288 bytes) - 60x60 - 145-288"},
        {true, 288, "Page: 3/2", -1, "720x720 - 12x0 (288 of 288 bytes) - 60x60 - 289-288"},
        {true, 288, "Page: 3/2", -1, nullptr},  // no page after the extra one: nothing happens
        {false, 144, "Page: 2/2", 144, "720x720 - 12x12 (288 of 288 bytes) - 60x60 - 145-288"},
        {false, 0, "Page: 1/2", 0, "720x720 - 12x12 (144 of 288 bytes) - 60x60 - 1-144"},
        {false, 0, "Page: 1/2", 0, nullptr},  // previous at the start: no build
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        const QString before = frm->windowTitle();
        if (s.next) PressNext();
        else PressPrevious();
        EXPECT_EQ(PatternPage, s.page);
        EXPECT_EQ(PageText(), QString::fromUtf8(s.label));
        if (s.caption) ExpectFinalCaption(frm->windowTitle(), s.caption);
        else EXPECT_EQ(frm->windowTitle(), before);
        const QRgb first = Cell(Picture(), 0, 0, 60);
        EXPECT_EQ(first, s.firstByte < 0 ? Background : Colour(1, static_cast<std::uint8_t>(s.firstByte)));
    }
    // One page step is 12 x 12 = 144 bytes.
    EXPECT_EQ(frm->PageStepBytes(), 144);
}

TEST_F(PatternBuild, ArrowKeysOnTheUpDownPage) {
    Open(Counting(288));
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 1);
    auto* const upDown = Find<UpDownButtons>("UpDown1");
    QTest::keyClick(upDown, Qt::Key_Right);
    EXPECT_EQ(PatternPage, 144);
    QTest::keyClick(upDown, Qt::Key_Left);
    EXPECT_EQ(PatternPage, 0);
}

TEST_F(PatternBuild, StopPaintsOneMoreCellThenFinishes) {
    struct Case { int atCaption; int fullRows; const char* why; };
    const Case cases[] = {{0, 0, "stop before the first row: only the page's first cell"},
                          {2, 2, "stop after the second row: the next row's first cell"}};
    // With 60-px cells each of the five rows writes a progress caption. That lets DuringBuild stop
    // the build right after row n.
    Open(Filled(60, '\xFF'));  // five rows of 12 cells of 60 px; every row is a progress row
    ChooseCellSize(Size60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // With n = 0 the stop lands before the cell loop. With n = 2 it lands after two full rows.
        // Either way exactly one more cell is painted, and the final caption still reports the
        // whole page.
        DuringBuild(c.atCaption, [this] {
            ASSERT_EQ(Go()->text(), QStringLiteral("STOP !"));
            EXPECT_FALSE(Find("btnExit")->isEnabled());
            EXPECT_FALSE(Find("RadioGroup1")->isEnabled());
            Go()->click();
        });
        ASSERT_EQ(Build().count, 0);
        const QImage picture = Picture();
        for (int row = 0; row < c.fullRows; ++row) EXPECT_EQ(Cell(picture, 11, row, 60), RygGreen) << row;
        EXPECT_EQ(Cell(picture, 0, c.fullRows, 60), RygGreen) << "one more cell";
        EXPECT_EQ(Cell(picture, 1, c.fullRows, 60), Background) << "and no more";
        ExpectFinalCaption(frm->windowTitle(), "720x720 - 12x5 (60 of 60 bytes) - 60x60 - 1-60");
        EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
        EXPECT_TRUE(Find("btnExit")->isEnabled());
        EXPECT_FALSE(frm->IsBusy());
    }
}

// Records the rectangles a widget is asked to paint.
class PaintRecorder final : public QObject {
public:
    std::vector<QRect> rects;
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets the paint go through, so recording does not change what is drawn.
        if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// At each progress row the screen shows every row drawn so far and nothing below them,
// though only the rows drawn since the last progress row are copied to it.
TEST_F(PatternBuild, ProgressRepaintsCopyOnlyTheNewRowsAndTheScreenShowsAllDrawnSoFar) {
    QByteArray bytes(PaneWidth * 300, '\0');
    // Each 720-byte row holds its row number, so any pixel's colour tells which row drew it.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i / PaneWidth);  // one value per row
    Open(bytes);
    ChooseCellSize(Size1);  // a progress row every 50 rows
    // The first build leaves a picture behind. The second build must clear it, and that clearing
    // is the one whole-pane paint counted below.
    Build();                // a first picture, so the next build also clears one
    PaintRecorder recorder;
    Pane()->installEventFilter(&recorder);
    // What the window shows as each progress caption is written: the rows the previous
    // progress row had drawn.
    std::vector<QImage> screens;
    // Grabs what the screen shows, not a fresh render of the pane, so only rows already copied to
    // the screen appear.
    const auto screen = [&] {
        return frm->screen()->grabWindow(frm->winId()).toImage().copy(
            QRect(Pane()->mapTo(frm.get(), QPoint(0, 0)), Pane()->size()));
    };
    const QMetaObject::Connection progress =
        QObject::connect(frm.get(), &QWidget::windowTitleChanged, frm.get(), [&](const QString& caption) {
            if (caption.endsWith(QStringLiteral(" %"))) screens.push_back(screen());
        });
    ASSERT_EQ(Build().count, 0);
    QObject::disconnect(progress);
    Pane()->removeEventFilter(&recorder);
    // Progress captions come at rows 0, 50, 100, 150, 200 and 250: six in all.
    ASSERT_EQ(screens.size(), 6u) << "rows 0, 50, ... 250";
    for (std::size_t step = 1; step < screens.size(); ++step) {
        SCOPED_TRACE(step);
        // At step k the screen shows the rows drawn up to the previous progress row. Step 2 gives
        // 1 x 50 + 1 = 51 rows, rows 0 to 50.
        const int drawn = static_cast<int>(step - 1) * 50 + 1;  // rows drawn at the previous progress row
        const QImage& screen = screens[step];
        for (const int row : {0, drawn / 2, drawn - 1})
            for (const int x : {0, 359, 719})
                ASSERT_EQ(screen.pixel(x, row), Colour(1, static_cast<std::uint8_t>(row))) << x << "," << row;
        for (const int row : {drawn, 299, 719}) ASSERT_EQ(screen.pixel(360, row), Background) << row;
    }
    const QImage final = screen();
    EXPECT_EQ(final, Picture().convertToFormat(final.format())) << "the screen shows the whole page at the end";
    int wholePane = 0;
    // Every paint except the one clearing paint covers at most the 50 rows since the last progress
    // row.
    for (const QRect& rect : recorder.rects) {
        if (rect.height() == PaneHeight) ++wholePane;
        else EXPECT_LE(rect.height(), 50) << "at most the rows since the last progress row";
    }
    EXPECT_EQ(wholePane, 1) << "only the clearing of the old picture covers the whole pane";
}

TEST_F(PatternBuild, GoWhileTheOldPictureIsClearedRunsABuildInsideTheBuild) {
    Open(Filled(30, '\x80'));
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 0);
    // The first events are processed while the old picture is cleared, with "Go !" showing.
    bool nestedRan = false;
    // Clicking Go while "Go !" still shows, during the clearing, starts a second build inside the
    // first.
    DuringBuild(0, [this, &nestedRan] {
        ASSERT_EQ(Go()->text(), QStringLiteral("Go !"));
        Go()->click();
        nestedRan = true;
    });
    ASSERT_EQ(Build().count, 0);
    EXPECT_TRUE(nestedRan);
    EXPECT_TRUE(frm->IsDrawn());
    EXPECT_FALSE(frm->IsBusy());
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    const QImage picture = Picture();
    // 30 bytes fill row 2 up to column 5 (offsets 24 to 29). So column 6 staying background shows
    // the outer build repainted the whole page after the inner one.
    EXPECT_EQ(Cell(picture, 5, 2, 60), Ryg80) << "the outer build drew the whole page again";
    EXPECT_EQ(Cell(picture, 6, 2, 60), Background);
    frm->hide();
    // Hiding drops the bytes only once no build is left running. So nothing loaded means both
    // builds have ended.
    EXPECT_FALSE(frm->IsLoaded()) << "no build is left running after both have ended";
}

// Paging during a build stops it, and the page asked for is built as soon as it has
// stopped: picture, caption, label and read-out all tell of that page.
TEST_F(PatternBuild, PagingDuringABuildStopsItAndBuildsTheNewPage) {
    Open(Counting(288));
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 1);
    QStringList finals;
    const QMetaObject::Connection captions =
        QObject::connect(frm.get(), &QWidget::windowTitleChanged, frm.get(), [&](const QString& caption) {
            // Only final captions contain " bytes) - "; progress captions end in " %".
            if (caption.contains(QStringLiteral(" bytes) - "))) finals << caption;
        });
    DuringBuild(2, [this] { PressNext(); });
    ASSERT_EQ(Build().count, 0);
    QObject::disconnect(captions);
    EXPECT_EQ(PatternPage, 144);
    ASSERT_EQ(finals.size(), 2) << "the stopped build, then the page asked for";
    ExpectFinalCaption(finals.back(), "720x720 - 12x12 (288 of 288 bytes) - 60x60 - 145-288");
    const QImage picture = Picture();
    EXPECT_EQ(Cell(picture, 0, 0, 60), Colour(1, 144)) << "the new page, whole";
    EXPECT_EQ(Cell(picture, 11, 11, 60), Colour(1, static_cast<std::uint8_t>(287)));
    EXPECT_EQ(PageText(), QStringLiteral("Page: 2/2"));
    MoveMouse({30, 30});
    // Cell (0, 0) of page 2 is offset 144, which is 90h.
    EXPECT_TRUE(Pane()->toolTip().startsWith(QStringLiteral("Offset (hex): 90h\n"))) << Pane()->toolTip().toStdString();
    EXPECT_FALSE(frm->IsBusy());
}

// Page Down held: every press during a build moves the page on; the window ends on the
// page the presses add up to, drawn whole.
TEST_F(PatternBuild, SeveralPagesAskedForDuringOneBuildEndOnTheirSum) {
    Open(Counting(720));  // five pages of 144
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 1);
    // Three presses during one build move three pages: 3 x 144 = 432, shown as 1B0h, with the
    // range 433-576.
    DuringBuild(2, [this] {
        PressNext();
        PressNext();
        PressNext();
    });
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(PatternPage, 3 * 144);
    EXPECT_EQ(PageText(), QStringLiteral("Page: 4/5"));
    ExpectFinalCaption(frm->windowTitle(), "720x720 - 12x12 (144 of 720 bytes) - 60x60 - 433-576");
    const QImage picture = Picture();
    EXPECT_EQ(Cell(picture, 0, 0, 60), Colour(1, static_cast<std::uint8_t>(432)));
    EXPECT_EQ(Cell(picture, 11, 11, 60), Colour(1, static_cast<std::uint8_t>(575)));
    MoveMouse({30, 30});
    EXPECT_TRUE(Pane()->toolTip().startsWith(QStringLiteral("Offset (hex): 1B0h\n"))) << Pane()->toolTip().toStdString();
}

TEST_F(PatternBuild, HidingDuringABuildStopsItAndForgetsTheBytesAfterwards) {
    Open(Filled(60, '\xFF'));
    ChooseCellSize(Size60);
    bool loadedWhileHidden = false;
    DuringBuild(2, [this, &loadedWhileHidden] {
        frm->hide();
        // Inside the callback the build is still running, so the bytes stay loaded until it
        // returns. After the build they are gone.
        loadedWhileHidden = frm->IsLoaded();  // the cell loop still draws from them
    });
    ASSERT_EQ(Build().count, 0);
    EXPECT_TRUE(loadedWhileHidden);
    EXPECT_FALSE(frm->IsLoaded());
    EXPECT_FALSE(frm->IsBusy());
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    const QImage picture = Picture();
    // Hiding after row 1 stops the build like STOP: row 2 gets only its first cell.
    EXPECT_EQ(Cell(picture, 0, 2, 60), RygGreen);
    EXPECT_EQ(Cell(picture, 1, 2, 60), Background) << "hiding stopped the build";
}

// Each page is read on its own, and paging back may take it from the pages kept in memory:
// with room for none, or for one, every page still shows its own bytes and read-out.
TEST_F(PatternBuild, FilesAreDrawnAPageAtATimeWhateverThePagesKept) {
    struct Case { std::int64_t cacheBytes; const char* why; };
    // A cache of 0 keeps no page and 144 keeps one. Paging back must then reread each page, yet
    // the colours and read-outs stay the same.
    const Case cases[] = {{PatternSource::DefaultCacheBytes, "the usual cache"}, {0, "none kept"},
                          {144, "one page kept"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        frm->pageCacheBytes = c.cacheBytes;
        Open(Counting(500));
        ChooseCellSize(Size60);
        ASSERT_LE(Build().count, 1) << "Too big, once per run";
        for (const int page : {1, 2, 3, 2, 1, 0, 1, 3}) {
            SCOPED_TRACE(page);
            while (PatternPage < 144 * page) PressNext();
            while (PatternPage > 144 * page) PressPrevious();
            EXPECT_EQ(PatternPage, 144 * page);
            const QImage picture = Picture();
            EXPECT_EQ(Cell(picture, 0, 0, 60), Colour(1, static_cast<std::uint8_t>(144 * page)));
            // The last page starts at 432 and holds 500 - 432 = 68 bytes. Its last cell is 67, at
            // column 7, row 5.
            const int last = std::min(143, 499 - 144 * page);  // the page's last cell
            EXPECT_EQ(Cell(picture, last % 12, last / 12, 60), Colour(1, static_cast<std::uint8_t>(144 * page + last)));
            // With 60-px cells, (65, 70) is zero-based column 1, row 1, which is cell 13 of the
            // page.
            MoveMouse(QPoint(65, 70));  // column 2, row 2
            EXPECT_TRUE(Pane()->toolTip().contains(QStringLiteral("\nOffset (dec): %1d\n").arg(144 * page + 13)))
                << Pane()->toolTip().toStdString();
        }
    }
}

TEST_F(PatternBuild, HoverReadsOutTheCellUnderTheMouse) {
    QByteArray bytes = Filled(30, '\x01');
    bytes[13] = 'A';
    bytes[0] = '\0';
    Open(bytes);
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 0);
    struct Case { QPoint at; const char* hint; const char* why; };
    // Byte 0 is read out as a blank character. At (400, 130) the cell is index 2 x 12 + 6 = 30,
    // one past the 30-byte file. Over a cell the cursor is a cross; elsewhere it is an arrow.
    const Case cases[] = {
        {{65, 70}, "Offset (hex): 0Dh\nOffset (dec): 13d\nByte No.    : 14\nValue: 41h - 065d - \"A\"\nCol: 2 - Row: 2",
         "second column, second row"},
        {{0, 0}, "Offset (hex): 00h\nOffset (dec): 0d\nByte No.    : 1\nValue: 00h - 000d - \" \"\nCol: 1 - Row: 1",
         "first byte"},
        {{400, 130}, nullptr, "past the file's last byte"},
        {{30, 200}, nullptr, "below the last row"},
        {{359, 179}, "Offset (hex): 1Dh\nOffset (dec): 29d\nByte No.    : 30\nValue: 01h - 001d - \"\x01\"\n"
                     "Col: 6 - Row: 3",
         "the last byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MoveMouse(c.at);
        if (c.hint) {
            EXPECT_EQ(Pane()->toolTip(), QString::fromUtf8(c.hint));
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.hint));
            EXPECT_EQ(ScreenCursor(), Qt::CrossCursor);
        } else {
            EXPECT_EQ(Pane()->toolTip(), QString());
            EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
        }
    }
}

TEST_F(PatternBuild, DraggingLessThanACellLeftOfThePaneStillReadsColumnOne) {
    Open(Filled(30, '\x01'));
    ChooseCellSize(10);  // 20 x 20: the pane lies 40 px into the window, room for a cell and more
    ASSERT_EQ(Build().count, 0);
    QWindow* const window = frm->windowHandle();
    // With a button held Qt keeps sending moves to the pane after the pointer has left it.
    QTest::mousePress(window, Qt::LeftButton, {}, Pane()->mapTo(frm.get(), QPoint(10, 10)));
    // At -19 the pointer is less than one 20-px cell left of the pane, so it still reads column 1.
    // At -21 it is more than a cell away, and the read-out is empty.
    QTest::mouseMove(window, Pane()->mapTo(frm.get(), QPoint(-19, 10)));
    EXPECT_TRUE(Pane()->toolTip().endsWith(QStringLiteral("Col: 1 - Row: 1")));
    QTest::mouseMove(window, Pane()->mapTo(frm.get(), QPoint(-21, 10)));
    EXPECT_EQ(Pane()->toolTip(), QString()) << "more than a cell left is outside";
    QTest::mouseRelease(window, Qt::LeftButton, {}, Pane()->mapTo(frm.get(), QPoint(10, 10)));
}

TEST_F(PatternBuild, HoverIsIdleBeforeABuildAndAfterTheWindowWasHidden) {
    Open(Filled(30, '\x01'));
    MoveMouse(QPoint(10, 10));
    EXPECT_EQ(Pane()->toolTip(), QString()) << "before any build";
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 0);
    MoveMouse(QPoint(70, 10));
    const QString shown = Pane()->toolTip();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("Col: 2 - Row: 1")));
    frm->hide();
    frm->show();
    MoveMouse(QPoint(10, 10));
    // After hide and show the bytes are gone, so the move finds nothing and the last read-out is
    // left as it was.
    EXPECT_EQ(Pane()->toolTip(), shown) << "the bytes are gone: the last read-out stays";
}

}  // namespace
