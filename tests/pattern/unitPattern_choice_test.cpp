// The pattern window and a file chosen in the main window: from the choice on, the window
// shows nothing of the file before, and tells the other views so.

#include "document/document.h"
#include "document/view_events.h"
#include "pattern/pattern_window_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <utility>

namespace {

constexpr int ThreePageLength = 400;  // three pages of 60-pixel cells: 144 a page
constexpr int CellsPerPage = 144;

// PageShown's arguments: no page drawn.
bool NoPage(const QList<QVariant>& told) { return told.at(0).toLongLong() == 0 && told.at(1).toLongLong() == 0; }

class PatternChoice : public PatternWindowTest {
protected:
    // File A, counting bytes, on its second page.
    void ShowSecondPageOfA() {
        Open(Counting(ThreePageLength), "a.bin");
        ChooseCellSize(Size60);
        Build();  // the file does not fit: "Too big", once per window
        ASSERT_EQ(frm->PageStepBytes(), CellsPerPage);
        AnswerBoxes([this] { PressNext(); });
        ASSERT_EQ(PatternPage, CellsPerPage);
        ASSERT_EQ(PageText(), QStringLiteral("Page: 2/3"));
    }
    // File B, all FFh, chosen as the main window chooses: through the Document.
    void ChooseB() {
        const std::string path = files.Write(QStringLiteral("b.bin"), Filled(ThreePageLength, '\xFF'));
        Document::Shared().Choose(path, ThreePageLength);
    }
    // The window's designed empty state, with the caption naming B.
    void ExpectEmptyForB() {
        EXPECT_FALSE(frm->IsDrawn());
        EXPECT_FALSE(frm->IsLoaded());
        EXPECT_EQ(PageText(), QString());
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Pattern Analyzer - b.bin - 720x720"));
        const QImage shown = Picture();
        for (const auto& [col, row] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{11, 11}})
            EXPECT_EQ(Cell(shown, col, row, 60), Background) << col << "," << row;
        EXPECT_FALSE(frm->OutlinedOffset());
        EXPECT_EQ(Pane()->toolTip(), QString());
    }
    bool Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        QSignalSpy captions(frm.get(), &QWidget::windowTitleChanged);
        AnswerBoxes([&] { QTest::keyClick(frm.get(), static_cast<Qt::Key>(key), modifiers); });
        // The caption is written by every build, and by nothing else while the window is shown.
        return !captions.isEmpty();
    }
};

TEST_F(PatternChoice, TheWindowShowsNothingOfTheOldFileFromTheChoiceOn) {
    struct Case { bool closeBefore, closeAfter; const char* why; };
    const Case cases[] = {{false, false, "the window stays open"},
                          {false, true, "closed after the choice, then shown again"},
                          {true, false, "closed before the choice, then shown again"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        ShowSecondPageOfA();
        QSignalSpy told(&ViewEvents::Shared(), &ViewEvents::PageShown);
        if (c.closeBefore) frm->close();
        ChooseB();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(NoPage(told.last())) << "the other views drop the page";
        if (c.closeAfter) frm->close();
        if (!frm->isVisible()) {
            frm->show();  // "Pattern Analyzer" in the main window
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        }
        ExpectEmptyForB();
        ASSERT_EQ(Build().count, 0);
        EXPECT_EQ(PageText(), QStringLiteral("Page: 1/3"));
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygGreen) << "B's first page";
    }
}

TEST_F(PatternChoice, TheGraphOfTheNewFileDimsNothingOfTheOldPage) {
    ShowSecondPageOfA();
    struct Case { bool announced; const char* why; };
    // Told by the Document, or seen only in the shared state (the window learns of it late).
    const Case cases[] = {{true, "through the Document"}, {false, "only in the shared state"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.announced) {
            ASSERT_EQ(Build().count, 0) << "A's page again";
            CurrentFile = files.Write(QStringLiteral("c.bin"), Filled(ThreePageLength, '\x80'));
            ++FileChoices;
        } else {
            ChooseB();
        }
        const QImage before = Picture();
        for (const int value : {0xFF, 0x80, CellsPerPage, -1}) {
            emit ViewEvents::Shared().GraphValuePointed(value);
            EXPECT_EQ(Picture(), before) << "pointing at " << value;
        }
        if (c.announced) {  // A again, for the next case
            CurrentFile = files.Write(QStringLiteral("a.bin"), Counting(ThreePageLength));
            ++FileChoices;
        }
    }
}

// With nothing built for the chosen file the window pages as after its creation: the step
// is learnt from the file's first build, so only Page Down builds (the page it is on, the
// first), and the keys that need the file's bytes or a step do nothing, silently.
TEST_F(PatternChoice, KeysAfterAChoicePageTheNewFileFromItsStart) {
    ShowSecondPageOfA();
    int asked = 0;
    frm->askOffset = [&](QWidget*, const QString&) {
        ++asked;
        return std::optional<QString>(QStringLiteral("300"));
    };
    ChooseB();
    struct Step { int key; Qt::KeyboardModifiers modifiers; const char* why; };
    const Step silent[] = {{Qt::Key_G, Qt::ControlModifier, "Ctrl+G: no bytes to check the offset against"},
                           {Qt::Key_End, Qt::NoModifier, "End: no step learnt"},
                           {Qt::Key_Home, Qt::NoModifier, "Home: on the first page already"},
                           {Qt::Key_PageUp, Qt::NoModifier, "Page Up: on the first page already"}};
    for (const Step& s : silent) {
        SCOPED_TRACE(s.why);
        EXPECT_FALSE(Press(s.key, s.modifiers));
        EXPECT_EQ(PatternPage, 0);
        ExpectEmptyForB();
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Press(Qt::Key_PageDown));
    EXPECT_EQ(PatternPage, 0) << "never a page by the old file's step";
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/3"));
    EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygGreen);
    EXPECT_TRUE(Press(Qt::Key_End)) << "paging works again once B is built";
    EXPECT_EQ(PatternPage, 2 * CellsPerPage);
}

TEST_F(PatternChoice, AChoiceDuringABuildStopsItAndEmptiesTheWindowWhenItEnds) {
    Open(Counting(ThreePageLength), "a.bin");
    ChooseCellSize(Size1);  // many progress rows
    QSignalSpy told(&ViewEvents::Shared(), &ViewEvents::PageShown);
    DuringBuild(1, [this] { ChooseB(); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_FALSE(frm->IsBusy());
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    ExpectEmptyForB();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(NoPage(told.last()));
}

}  // namespace
