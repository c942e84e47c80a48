// The pattern window's keys (Page Down, Page Up, Home, End, Ctrl+G) and the pane's context
// menu ("Copy offset", "Save page as PNG..."), driven from outside on a small paged file.

#include "pattern/pattern_window_fixture.h"

#include "forms/screen_cursor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolTip>

#include <optional>
#include <vector>

namespace {

// ---- keys and the pane's context menu ----

// 400 bytes counting up: with 60 px cells a page holds 12 x 12 = 144, so the pages start
// at 0, 144 and 288 and the first cell of each shows which page is drawn.
constexpr int FileLength = 400;
constexpr int PerPage = 144;

class PatternKeysAndMenu : public PatternWindowTest {
protected:
    // Shows the paged file and builds its first page.
    void BuildPagedFile() {
        // The fixture's first step writes 400 bytes that count up, so the byte at offset n is n
        // mod 256 and any drawn cell tells which offset it shows.
        Open(Counting(FileLength));
        ChooseCellSize(Size60);
        // At 60 px the 400 bytes do not fit one picture, so the build shows one box and starts
        // paging. The ASSERT stops the test here rather than running the later steps on an unpaged
        // window.
        ASSERT_EQ(Build().count, 1) << "the file does not fit: \"Too big\"";
        // The page step must equal PerPage: 720 px / 60 px gives 12 cells a row and 12 rows. Every
        // hard-coded offset below (144, 288, 0x90, 0x120) rests on this.
        ASSERT_EQ(frm->PageStepBytes(), PerPage);
    }
    // The window's keys are window shortcuts: they need it active, and a closed box may have
    // left no window active.
    void Activate() {
        frm->activateWindow();
        // EXPECT rather than ASSERT: a window that fails to become active makes the key steps fail
        // one by one instead of aborting the test here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    }
    // Presses `key` on `where` and tells whether a build ran (every build writes captions).
    bool Press(QWidget* where, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Activate();
        // The spy is made just before the key, so it counts only caption changes caused by this
        // key. A key that is swallowed, or that changes nothing, returns false.
        QSignalSpy captions(frm.get(), &QWidget::windowTitleChanged);
        QTest::keyClick(where, static_cast<Qt::Key>(key), modifiers);
        return !captions.isEmpty();
    }
    // Expects page `start` on the pane: its first cell, and its label.
    void ExpectPage(std::int64_t start, const char* label) {
        EXPECT_EQ(PatternPage, start);
        EXPECT_EQ(PageText(), QString::fromLatin1(label));
        // The counting bytes make the first cell's value the page start's low byte. For example,
        // page 288 is checked against 288 cast to uint8_t, which wraps to 32.
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), Colour(1, static_cast<std::uint8_t>(start)));
    }

    // The menu and its actions are looked up by object name on every call rather than kept, so a
    // test reaches them wherever it stands.
    QMenu* Menu() const { return Find<QMenu>("PaintBox1Menu"); }
    QAction* CopyOffset() const { return Find<QAction>("actCopyOffset"); }
    QAction* SavePage() const { return Find<QAction>("actSavePage"); }
    // Asks for the pane's context menu at `at` as a right click does; true if it opened.
    bool OpenMenu(QPoint at) {
        // Hiding first makes the visibility read below reflect this event alone, not a menu left
        // open by an earlier call. Hiding again afterwards leaves every test starting with the
        // menu closed.
        Menu()->hide();
        // The global position is mapped from the pane so the menu pops up at the same point the
        // pane sees. sendEvent delivers synchronously, so the check that follows sees the pane's
        // answer.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Pane()->mapToGlobal(at));
        QApplication::sendEvent(Pane(), &event);
        const bool shown = Menu()->isVisible();
        Menu()->hide();
        return shown;
    }
    // The save dialog answers `answer` and keeps what it was offered.
    void AnswerSave(const QString& answer) {
        // Replaces any earlier answer. `answer` is captured by value, so the string outlives the
        // caller. Each call records the suggested path, even when the answer is an empty string,
        // which the tests use as "cancelled".
        frm->chooseSaveFile = [this, answer](QWidget*, const SaveRequest& request) {
            offered.push_back(request.suggestedPath);
            return answer;
        };
    }

    // Kept across AnswerSave calls; a test that asks twice clears it itself.
    std::vector<QString> offered;
};

TEST_F(PatternKeysAndMenu, PageKeysHomeAndEndMoveThroughThePages) {
    BuildPagedFile();
    struct Step { int key; bool builds; std::int64_t start; const char* label; const char* why; };
    // The steps run in order, each from the page the previous one left. PageDown from 288 would
    // start at 432, past byte 399, so nothing is built. End goes to (399 / 144) * 144 = 288. Home
    // and PageUp at offset 0 build nothing.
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

TEST_F(PatternKeysAndMenu, KeysPageWhicheverControlHasTheFocus) {
    BuildPagedFile();
    auto* const cellSizes = Find<QComboBox>("cbxPixel");
    struct Step { QWidget* where; int key; std::int64_t start; const char* why; };
    // Starting from page 0: End gives 288, PageUp gives 144, Home gives 0, PageDown on the button
    // gives 144, and PageUp on the up-down gives 0. Were a key taken by the combo box instead, its
    // index would leave Size60, which the check after each step catches.
    const Step steps[] = {
        {cellSizes, Qt::Key_End, 288, "the cell-size list would step to its last item"},
        {cellSizes, Qt::Key_PageUp, 144, "the cell-size list would step up a page of items"},
        {cellSizes, Qt::Key_Home, 0, "the cell-size list would step to \"auto\""},
        {Go(), Qt::Key_PageDown, 144, "the button"},
        {Find("UpDown1"), Qt::Key_PageUp, 0, "the up-down buttons"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        // The focus goes to the control and the key is sent to it. The window-level shortcut must
        // still take the key ahead of the control's own handling.
        s.where->setFocus();
        EXPECT_TRUE(Press(s.where, s.key));
        EXPECT_EQ(PatternPage, s.start);
        EXPECT_EQ(cellSizes->currentIndex(), Size60) << "the key went to the page, not to the list";
    }
}

TEST_F(PatternKeysAndMenu, EndNeedsPagingAndTheLoadedBytes) {
    Open(Counting(FileLength));
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "before any build";
    // With the default "auto" cell size the 400 bytes fit one picture, so no box is shown and no
    // pages exist for End to move through.
    ASSERT_EQ(Build().count, 0) << "auto: the file fits";
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "a file that fits has no pages";
    EXPECT_EQ(PatternPage, 0);
    // Switching to 60 px makes the next build page, which shows the single box asserted below.
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 1);
    frm->hide();
    frm->show();
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "the bytes were released with the hiding";
    EXPECT_EQ(PatternPage, 0);
    // PageDown needs no loaded bytes. It builds the next page at 144, which rereads the file.
    EXPECT_TRUE(Press(frm.get(), Qt::Key_PageDown)) << "paging itself works as the button does";
    EXPECT_EQ(PatternPage, PerPage);
}

TEST_F(PatternKeysAndMenu, PageDownDuringABuildStopsItAndBuildsTheNewPage) {
    BuildPagedFile();
    Activate();
    // The PageDown is pressed while the build is still running, with the window made active
    // beforehand so the shortcut is delivered.
    DuringBuild(2, [this] { QTest::keyClick(frm.get(), Qt::Key_PageDown); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(PatternPage, PerPage);
    EXPECT_EQ(PageText(), QStringLiteral("Page: 2/3"));
    const QImage picture = Picture();
    ExpectPage(PerPage, "Page: 2/3");
    // Cell (11, 11) is the page's 144th cell: offset 144 + 143 = 287, whose low byte is 31.
    // Checking it proves the new page was finished, not left part-drawn by the stopped build.
    EXPECT_EQ(Cell(picture, 11, 11, 60), Colour(1, static_cast<std::uint8_t>(2 * PerPage - 1))) << "drawn whole";
    // The button's label is back to "Go !" and the window is not busy: the interrupted build left
    // no running state behind.
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    EXPECT_FALSE(frm->IsBusy());
}

TEST_F(PatternKeysAndMenu, CtrlGGoesToThePageHoldingTheTypedOffset) {
    BuildPagedFile();
    std::vector<QString> asked;
    std::optional<QString> answer;
    // Replaces the offset prompt. It records the text offered (the current page start) and returns
    // whatever the step sets, with nullopt standing for a cancelled prompt.
    frm->askOffset = [&](QWidget*, const QString& current) {
        asked.push_back(current);
        return answer;
    };
    const QString tail = QStringLiteral("Type a decimal number such as 756, or a hexadecimal one such as 0x2F4 or 2F4h.");
    struct Step { std::optional<QString> typed; std::int64_t start; const char* offered; QString box; const char* why; };
    // Steps run in order, each offered the start of the page the previous step left, which is why
    // "0x90" and "0x120" appear. 200 lies on page 144 and 0x120 = 288 starts the last page. 0x18F
    // = 399 stays on page 288 yet is still built. Both 2F4h (756) and 400 lie past offset 399, so
    // each shows a box and the page stays 0.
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
        // A build runs exactly when the text was accepted. Unlike Home on the first page, typing
        // an offset on the current page still builds.
        EXPECT_EQ(built, s.box.isEmpty() && s.typed.has_value());
        EXPECT_EQ(PatternPage, s.start);
        // Only a rejected text shows a box: a cancelled prompt shows none and builds nothing.
        EXPECT_EQ(box.count, s.box.isEmpty() ? 0 : 1);
        if (!s.box.isEmpty()) {
            EXPECT_EQ(box.text, s.box);
            EXPECT_EQ(box.caption, QStringLiteral("ERROR"));
            EXPECT_EQ(box.icon, QMessageBox::Warning);
        }
        if (built) ExpectPage(s.start, s.start == 0 ? "Page: 1/3" : s.start == 144 ? "Page: 2/3" : "Page: 3/3");
    }
}

TEST_F(PatternKeysAndMenu, CtrlGIsNotAskedWithoutLoadedBytesOrDuringABuild) {
    int asked = 0;
    Open(Counting(FileLength));
    frm->askOffset = [&](QWidget*, const QString&) {
        ++asked;
        return std::optional<QString>(QStringLiteral("300"));
    };
    // No build has run, so no bytes are loaded and the prompt is never shown.
    EXPECT_FALSE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 0) << "before any build";
    ASSERT_EQ(Build().count, 0);
    // After an "auto" build the prompt appears and the build runs. The file fits one picture, so
    // offset 300 still lands on page 0.
    EXPECT_TRUE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PatternPage, 0) << "a file that fits has one page";
    Activate();
    // Ctrl+G is pressed while the build runs. The counter staying at 1 shows the prompt was not
    // opened then.
    DuringBuild(1, [this] { QTest::keyClick(frm.get(), Qt::Key_G, Qt::ControlModifier); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(asked, 1) << "not while a build runs";
    frm->hide();
    frm->show();
    // Hiding released the bytes, so Ctrl+G is refused again, just as before the first build.
    EXPECT_FALSE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 1) << "the bytes were released with the hiding";
}

TEST_F(PatternKeysAndMenu, CopyOffsetCopiesTheCellUnderThePointer) {
    BuildPagedFile();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(Press(frm.get(), Qt::Key_PageDown));
    struct Case { QPoint at; bool endKey; bool enabled; const char* copied; const char* why; };
    // The cell under the pointer is (x / 60) + 12 * (y / 60) past the page start. (719, 179) gives
    // column 11, row 2: 144 + 35 = 179, shown as 0xB3. On the last page (180, 599) gives 288 + 111
    // = 399. (240, 540) gives 400 and (0, 600) gives 408, both past the file, so Copy offset is
    // disabled there.
    const Case cases[] = {
        {{0, 0}, false, true, "0x90", "first cell of the second page"},
        {{719, 179}, false, true, "0xB3", "last column, third row: 144 + 35"},
        {{3 * 60, 9 * 60 + 59}, true, true, "0x18F", "the file's last byte on the last page"},
        {{4 * 60, 9 * 60}, true, false, nullptr, "the cell after the last byte"},
        {{0, 10 * 60}, true, false, nullptr, "below the last row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The first End moves to page 288; the later ones build nothing because that page is
        // already shown.
        if (c.endKey) Press(frm.get(), Qt::Key_End);
        // Reset before each case, so a disabled item is shown to copy nothing when the clipboard
        // still reads "before".
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        ASSERT_TRUE(OpenMenu(c.at));
        EXPECT_EQ(CopyOffset()->isEnabled(), c.enabled);
        EXPECT_TRUE(SavePage()->isEnabled());
        CopyOffset()->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String(c.copied ? c.copied : "before"));
    }
}

TEST_F(PatternKeysAndMenu, MenuItemsFollowTheBuildAndTheLoadedBytes) {
    Open(Counting(FileLength));
    AnswerSave(QString());
    // The menu opens even before a build, with both items disabled. Triggering the disabled Save
    // page then asks for no path.
    ASSERT_TRUE(OpenMenu({5, 5}));
    EXPECT_FALSE(CopyOffset()->isEnabled()) << "before the first build";
    EXPECT_FALSE(SavePage()->isEnabled()) << "before the first build";
    SavePage()->trigger();
    EXPECT_TRUE(offered.empty());

    ASSERT_EQ(Build().count, 0);
    ASSERT_TRUE(OpenMenu({5, 5}));
    ASSERT_TRUE(CopyOffset()->isEnabled());
    ASSERT_TRUE(SavePage()->isEnabled());
    // Items left enabled from the last opening do nothing while a build runs, and the menu
    // does not open then.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    bool opened = true;
    // Inside the build, opening is refused, while the items stay enabled from the opening just
    // above. The triggers must therefore be ignored by the window itself: the clipboard and
    // `offered` stay unchanged.
    DuringBuild(0, [&] {
        opened = OpenMenu({5, 5});
        CopyOffset()->trigger();
        SavePage()->trigger();
    });
    ASSERT_EQ(Build().count, 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(offered.empty());

    frm->hide();
    frm->show();
    // After hiding, only the loaded bytes are gone. The picture remains, so Save page stays
    // enabled while Copy offset does not.
    ASSERT_TRUE(OpenMenu({5, 5}));
    EXPECT_FALSE(CopyOffset()->isEnabled()) << "the bytes were released with the hiding";
    EXPECT_TRUE(SavePage()->isEnabled()) << "the picture is still shown";
}

TEST_F(PatternKeysAndMenu, SavePageWritesThePaneAsPng) {
    BuildPagedFile();
    // End moves to the last page, which starts at 288 = 0x120, the offset the suggested name
    // carries.
    ASSERT_TRUE(Press(frm.get(), Qt::Key_End));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("page.png"));
    struct Case { bool existing; const char* why; };
    const Case cases[] = {{false, "a new file"}, {true, "an older file is replaced whole"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.existing) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // An existing file of a million bytes, far larger than the page's PNG. The saved file
            // must still load and match the pane, and nothing else may be left in the folder.
            old.write(QByteArray(1'000'000, 'x'));
        }
        offered.clear();
        AnswerSave(path);
        ASSERT_TRUE(OpenMenu({5, 5}));
        EXPECT_EQ(AnswerBoxes([this] { SavePage()->trigger(); }).count, 0);
        ASSERT_EQ(offered.size(), 1u);
        // The suggestion is the data file's folder and name, followed by "_" and the page start in
        // hex.
        EXPECT_EQ(offered.front(), files.Folder() + QStringLiteral("/data.bin_0x120.png"));
        QImage saved;
        ASSERT_TRUE(saved.load(path, "PNG"));
        // Both images are converted to RGB32 so that a different pixel format in the saved PNG
        // does not fail the comparison.
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), Picture().convertToFormat(QImage::Format_RGB32));
        // Cell (0, 0) holds byte 288 (low byte 32). Cell (3, 9) is 288 + 111 = 399, the last byte.
        // Cell (4, 9) would be offset 400, so it keeps the background.
        EXPECT_EQ(Cell(saved, 0, 0, 60), Colour(1, 288 % 256));
        EXPECT_EQ(Cell(saved, 3, 9, 60), Colour(1, 399 % 256)) << "the file's last byte";
        EXPECT_EQ(Cell(saved, 4, 9, 60), Background);
        EXPECT_EQ(QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{QStringLiteral("page.png")})
            << "no temporary file is left";
    }
}

TEST_F(PatternKeysAndMenu, SaveWritesNothingUnlessAskedAndReportsAFailure) {
    BuildPagedFile();
    const QStringList before = QDir(files.Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    AnswerSave(QString());
    ASSERT_TRUE(OpenMenu({5, 5}));
    // With the cancel answer the dialog is still asked once, but no box appears and the folder
    // listing matches the snapshot taken before.
    EXPECT_EQ(AnswerBoxes([this] { SavePage()->trigger(); }).count, 0) << "cancelled";
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_EQ(QDir(files.Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);

    // A regular file as a folder cannot be written below, even by root.
    files.Write(QStringLiteral("file.txt"), QByteArray("x"));
    // The target's parent is a regular file, so the write fails whatever the permissions.
    const QString target = files.Folder() + QStringLiteral("/file.txt/out.png");
    AnswerSave(target);
    ASSERT_TRUE(OpenMenu({5, 5}));
    const SeenBox box = AnswerBoxes([this] { SavePage()->trigger(); });
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, QStringLiteral("ERROR !"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    // Only the start of the text is checked: the fixed header and the target path, each followed
    // by CRLF.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The page could not be saved as\r\n") + target + QStringLiteral("\r\n")))
        << box.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    // After the failure the cursor is the arrow again, not left as a busy cursor.
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
}

}  // namespace
