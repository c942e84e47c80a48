// The pattern window's keys (Page Down, Page Up, Home, End, Ctrl+G), driven from outside
// on a small paged file.

#include "pattern/pattern_window_fixture.h"

#include <QSignalSpy>

#include <optional>
#include <vector>

namespace {

// 400 bytes counting up: with 60 px cells a page holds 12 x 12 = 144, so the pages start
// at 0, 144 and 288 and the first cell of each shows which page is drawn.
constexpr int FileLength = 400;
// 400 bytes fill two whole pages of 144 and leave 400 - 288 = 112 bytes for the third, so every
// page label here ends in "/3".
constexpr int PerPage = 144;

// Each helper activates the window first, because the keys are window shortcuts; Press tells
// whether a build ran by watching for caption writes.
class PatternExtras : public PatternWindowTest {
protected:
    // Shows the paged file and builds its first page.
    void BuildPagedFile() {
        // Counting makes each byte's value follow its offset, so the first cell of a page shows
        // which page is drawn.
        Open(Counting(FileLength));
        ChooseCellSize(Size60);
        ASSERT_EQ(Build().count, 1) << "the file does not fit: \"Too big\"";
        // The paging steps below assume this step; with another step every expected page start
        // would be wrong.
        ASSERT_EQ(frm->PageStepBytes(), PerPage);
    }
    // The window's keys are window shortcuts: they need it active, and a closed box may have
    // left no window active.
    void Activate() {
        frm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }
    // Presses `key` on `where` and tells whether a build ran (every build writes captions).
    bool Press(QWidget* where, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Activate();
        // The spy is made before the click, so only captions written by this key count, not those
        // of an earlier build.
        QSignalSpy captions(frm.get(), &QWidget::windowTitleChanged);
        // The key goes to `where`, not always to the window, so a focused child control can be
        // made the receiver.
        QTest::keyClick(where, static_cast<Qt::Key>(key), modifiers);
        return !captions.isEmpty();
    }
    // Expects page `start` on the pane: its first cell, and its label.
    void ExpectPage(std::int64_t start, const char* label) {
        EXPECT_EQ(PatternPage, start);
        EXPECT_EQ(PageText(), QString::fromLatin1(label));
        // The cast keeps the start's low byte, the value a counting file holds there: start 288
        // gives 32, start 144 gives 144.
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), Colour(1, static_cast<std::uint8_t>(start)));
    }
};

TEST_F(PatternExtras, PageKeysHomeAndEndMoveThroughThePages) {
    BuildPagedFile();
    struct Step { int key; bool builds; std::int64_t start; const char* label; const char* why; };
    // The steps run in order, each from the page the one before left. Page Down from 288 would
    // start at 432, past the 400 bytes, so nothing builds. End goes to (400 - 1) / 144 * 144 =
    // 288.
    const Step steps[] = {
        {Qt::Key_PageDown, true, 144, "Page: 2/3", "next page"},
        {Qt::Key_PageDown, true, 288, "Page: 3/3", "the last page"},
        {Qt::Key_PageDown, false, 288, "Page: 3/3", "no page starts past the file's end"},
        {Qt::Key_Home, true, 0, "Page: 1/3", "home goes to the first page"},
        {Qt::Key_Home, false, 0, "Page: 1/3", "home on the first page builds nothing"},
        {Qt::Key_PageUp, false, 0, "Page: 1/3", "previous at offset 0 builds nothing"},
        {Qt::Key_End, true, 288, "Page: 3/3", "end: the page holding the last byte"},
        {Qt::Key_End, false, 288, "Page: 3/3", "end on the last page builds nothing"},
        {Qt::Key_PageUp, true, 144, "Page: 2/3", "previous page"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        EXPECT_EQ(Press(frm.get(), s.key), s.builds);
        ExpectPage(s.start, s.label);
    }
}

TEST_F(PatternExtras, KeysPageWhicheverControlHasTheFocus) {
    BuildPagedFile();
    // The list's index is checked after each key, to show the key paged the window and did not
    // move the list.
    auto* const cellSizes = Find<QComboBox>("cbxPixel");
    struct Step { QWidget* where; int key; std::int64_t start; const char* why; };
    const Step steps[] = {
        {cellSizes, Qt::Key_End, 288, "the cell-size list would step to its last item"},
        {cellSizes, Qt::Key_PageUp, 144, "the cell-size list would step up a page of items"},
        {cellSizes, Qt::Key_Home, 0, "the cell-size list would step to \"auto\""},
        {Go(), Qt::Key_PageDown, 144, "the button"},
        {Find("UpDown1"), Qt::Key_PageUp, 0, "the up-down buttons"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        // Focus is set on the control before the press, so the control would get the key first if
        // the shortcut were not taken.
        s.where->setFocus();
        EXPECT_TRUE(Press(s.where, s.key));
        EXPECT_EQ(PatternPage, s.start);
        EXPECT_EQ(cellSizes->currentIndex(), Size60) << "the key went to the page, not to the list";
    }
}

TEST_F(PatternExtras, EndNeedsPagingAndTheLoadedBytes) {
    Open(Counting(FileLength));
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "before any build";
    // With auto cell size the 400 bytes fit in one pane, so no box is shown and there are no pages
    // to end on.
    ASSERT_EQ(Build().count, 0) << "auto: the file fits";
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "a file that fits has no pages";
    EXPECT_EQ(PatternPage, 0);
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 1);
    // Hiding releases the loaded bytes; End needs them to find the last page, so it then does
    // nothing.
    frm->hide();
    frm->show();
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "the bytes were released with the hiding";
    EXPECT_EQ(PatternPage, 0);
    // Page Down needs only the step learnt from the last build, not the bytes, so it still builds.
    EXPECT_TRUE(Press(frm.get(), Qt::Key_PageDown)) << "paging itself works as the button does";
    EXPECT_EQ(PatternPage, PerPage);
}

TEST_F(PatternExtras, PageDownDuringABuildMovesThePageAndStopsIt) {
    BuildPagedFile();
    Activate();
    // The key arrives during the second step of the build (the one that started at page 0) and
    // both stops it and moves the page.
    DuringBuild(2, [this] { QTest::keyClick(frm.get(), Qt::Key_PageDown); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(PatternPage, PerPage);
    EXPECT_EQ(PageText(), QStringLiteral("Page: 2/3"));
    const QImage picture = Picture();
    // With 12 columns, row 2 starts at offset 24, so the stop came after the first cell of that
    // row was drawn.
    EXPECT_EQ(Cell(picture, 0, 2, 60), Colour(1, 24)) << "the old page, stopped one cell into its third row";
    EXPECT_EQ(Cell(picture, 1, 2, 60), Background);
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    EXPECT_FALSE(frm->IsBusy());
}

TEST_F(PatternExtras, CtrlGGoesToThePageHoldingTheTypedOffset) {
    BuildPagedFile();
    std::vector<QString> asked;
    std::optional<QString> answer;
    // The box is replaced by a lambda that records the offered text and returns the step's answer;
    // std::nullopt stands for Cancel.
    frm->askOffset = [&](QWidget*, const QString& current) {
        asked.push_back(current);
        return answer;
    };
    const QString tail = QStringLiteral("Type a decimal number such as 756, or a hexadecimal one such as 0x2F4 or 2F4h.");
    struct Step { std::optional<QString> typed; std::int64_t start; const char* offered; QString box; const char* why; };
    // Steps run in order, so "offered" is the start left by the step before. 200 lies in page 200
    // / 144 = 1, start 144 (0x90); 0x120 is 288; 0x18F is 399; 143 goes back to 0.
    const Step steps[] = {
        {QStringLiteral("200"), 144, "0x00", {}, "decimal"},
        {QStringLiteral("0x120"), 288, "0x90", {}, "hexadecimal: the first byte of the last page"},
        {QStringLiteral("0x18f"), 288, "0x120", {}, "the last byte: the page is drawn again"},
        {QStringLiteral("143"), 0, "0x120", {}, "the last byte of the first page"},
        {QStringLiteral("2F4h"), 0, "0x00",
         QStringLiteral("Offset \"2F4h\" lies beyond the end of the file.\r\nThe file has 400 bytes, at offsets 0 to 399."),
         "beyond the end"},
        {QStringLiteral("400"), 0, "0x00",
         QStringLiteral("Offset \"400\" lies beyond the end of the file.\r\nThe file has 400 bytes, at offsets 0 to 399."),
         "one past the last byte"},
        {QStringLiteral("12ab"), 0, "0x00", QStringLiteral("\"12ab\" is not an offset.\r\n") + tail, "bad text"},
        {QString(), 0, "0x00", QStringLiteral("\"\" is not an offset.\r\n") + tail, "nothing typed"},
        {std::nullopt, 0, "0x00", {}, "cancelled"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        answer = s.typed;
        asked.clear();
        bool built = false;
        const SeenBox box = AnswerBoxes([&] { built = Press(frm.get(), Qt::Key_G, Qt::ControlModifier); });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front(), QLatin1String(s.offered)) << "the current page start is offered";
        // A build runs only for a valid offset that was typed; a box or a cancel leaves the page
        // and caption as they were.
        EXPECT_EQ(built, s.box.isEmpty() && s.typed.has_value());
        EXPECT_EQ(PatternPage, s.start);
        EXPECT_EQ(box.count, s.box.isEmpty() ? 0 : 1);
        if (!s.box.isEmpty()) {
            EXPECT_EQ(box.text, s.box);
            EXPECT_EQ(box.caption, QStringLiteral("ERROR"));
            EXPECT_EQ(box.icon, QMessageBox::Warning);
        }
        if (built) ExpectPage(s.start, s.start == 0 ? "Page: 1/3" : s.start == 144 ? "Page: 2/3" : "Page: 3/3");
    }
}

TEST_F(PatternExtras, CtrlGIsNotAskedWithoutLoadedBytesOrDuringABuild) {
    int asked = 0;
    Open(Counting(FileLength));
    frm->askOffset = [&](QWidget*, const QString&) {
        ++asked;
        return std::optional<QString>(QStringLiteral("300"));
    };
    EXPECT_FALSE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 0) << "before any build";
    ASSERT_EQ(Build().count, 0);
    // A file that fits still asks and builds, but every offset lies on its single page, start 0.
    EXPECT_TRUE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PatternPage, 0) << "a file that fits has one page";
    Activate();
    // Ctrl+G pressed during the build must not open the box.
    DuringBuild(1, [this] { QTest::keyClick(frm.get(), Qt::Key_G, Qt::ControlModifier); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(asked, 1) << "not while a build runs";
    frm->hide();
    frm->show();
    // The hide released the bytes, so nothing is asked again.
    EXPECT_FALSE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 1) << "the bytes were released with the hiding";
}

}  // namespace
