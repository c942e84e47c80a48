// The pattern window around its builds: creation, legend, captions on show, hiding, the
// hint settings and the load errors; its keys (Page Down, Page Up, Home, End, Ctrl+G) and the
// pane's context menu ("Copy offset", "Save page as PNG..."), driven from outside on a small
// paged file.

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

using PatternWindow = PatternWindowTest;

TEST_F(PatternWindow, StartsMaximisedWithItsDesignedChoices) {
    EXPECT_TRUE(frm->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(frm->isVisible()) << "the main window shows it";
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Pattern Analyzer"));
    auto* const sizes = Find<QComboBox>("cbxPixel");
    const QStringList expected = {"auto", "1x1", "2x2", "3x3", "4x4", "5x5", "6x6",
                                  "10x10", "12x12", "15x15", "20x20", "30x30", "60x60"};
    ASSERT_EQ(sizes->count(), expected.size());
    for (int i = 0; i < sizes->count(); ++i) EXPECT_EQ(sizes->itemText(i), expected[i]);
    EXPECT_EQ(sizes->currentIndex(), 0);
    EXPECT_TRUE(Find<QRadioButton>("RYG")->isChecked());
    EXPECT_EQ(PageText(), QString());
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    EXPECT_EQ(Find<QPushButton>("btnExit")->text(), QStringLiteral("Close"));
    EXPECT_EQ(PatternPage, 0);
}

TEST_F(PatternWindow, LayoutFollowsTheUsableScreen) {
    // 800 x 800 gives: pane 720 x 720 at (32, 1), framed by the bevel; Go at 354 (353.5 to even).
    ASSERT_EQ(frm->UsableScreen(), QSize(800, 800));
    Open("abc");  // lays out the radio items
    EXPECT_EQ(Find("GroupBox1")->geometry(), QRect(5, -4, 790, 785));
    struct Case { const char* name; QRect inClientArea; };
    const Case cases[] = {{"PaintBox1", QRect(32, 1, 720, 720)}, {"Bevel", QRect(31, 0, 722, 722)},
                          {"btnGo", QRect(354, 734, 93, 25)},    {"btnExit", QRect(630, 734, 93, 25)},
                          {"RadioGroup1", QRect(40, 722, 274, 40)}, {"cbxPixel", QRect(497, 734, 75, 21)},
                          {"UpDown1", QRect(592, 734, 64, 16)}};
    // Positions count from the group box's client area, inside its frame.
    const QPoint client = Find("GroupBox1")->contentsRect().topLeft();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Find(c.name)->geometry().translated(-client), c.inClientArea);
    }
    EXPECT_EQ(Find("lblPage")->geometry().topLeft() - client, QPoint(676, 734));
    EXPECT_EQ(Find("PaintBox2")->size(), QSize(256, 5));
    EXPECT_GE(Find("PaintBox2")->y(), 0) << "the legend shows whole, along the radio group's top edge";
    EXPECT_LT(Find("PaintBox2")->y(), Find<QRadioButton>("RGB")->y());
    EXPECT_GE(Pane()->mapTo(frm.get(), QPoint(0, 0)).y(), 0) << "the pane's first row lies inside the window";
}

TEST_F(PatternWindow, LegendShowsTheSelectedPaletteAndLeavesTheCellsAlone) {
    Open(QByteArray(1, '\0'));
    ASSERT_EQ(Build().count, 0);
    struct Case { const char* item; QRgb at0, at127, at128, at255; };
    const Case cases[] = {{"RYG", RygRed, Ryg7F, Ryg80, RygGreen},
                          {"Gray", 0xFF000000, 0xFF7F7F7F, 0xFF808080, 0xFFFFFFFF},
                          {"RGB", 0xFF000000, 0xFF7DFF00, 0xFF78FF00, 0xFF0000FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Find<QRadioButton>(c.item)->click();
        const QImage legend = Find("PaintBox2")->grab().toImage();
        ASSERT_EQ(legend.size(), QSize(256, 5));
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(legend.pixel(0, y), c.at0);
            EXPECT_EQ(legend.pixel(127, y), c.at127);
            EXPECT_EQ(legend.pixel(128, y), c.at128);
            EXPECT_EQ(legend.pixel(255, y), c.at255);
        }
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygRed) << "the drawn cell keeps the palette of its build";
    }
}

TEST_F(PatternWindow, CaptionOnShowNamesTheFileAndPaneOnce) {
    Open("abc", "data.bin");
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Pattern Analyzer - data.bin - 720x720"));
    frm->hide();
    Open("abc", "other.bin");
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Pattern Analyzer - other.bin - 720x720"));
    // Only '/' separates folders: ':' and '\' are parts of the name.
    for (const char* name : {"scan 12:30.bin", "back\\slash.bin"}) {
        frm->hide();
        Open("abc", name);
        EXPECT_EQ(frm->windowTitle(),
                  QStringLiteral("Pattern Analyzer - ") + QString::fromLatin1(name) + QStringLiteral(" - 720x720"));
    }
}

// Another file chosen in the main window (as it does it: the shared state, one more choice).
void ChooseInMainWindow(FixtureDir& files, const QByteArray& bytes, const char* name) {
    CurrentFile = files.Write(QString::fromLatin1(name), bytes);
    PatternPage = 0;
    ++FileChoices;
}

// The pattern window never draws one file under another's name: a file chosen in the main
// window lets go of the bytes loaded before (at the end of a running build), so the next
// build reads the file the main window names.
TEST_F(PatternWindow, AFileChosenInTheMainWindowIsTheOneDrawnNext) {
    const auto finalCaptionNames = [this](const char* name) {
        return frm->windowTitle().startsWith(QStringLiteral("Pattern Analyzer - ") + QString::fromLatin1(name) +
                                             QStringLiteral(" - ")) &&
               frm->windowTitle().contains(QStringLiteral(" bytes) - "));
    };
    struct Case { const char* why; bool hide; bool duringBuild; };
    const Case cases[] = {{"the window stays open", false, false},
                          {"the window is hidden meanwhile", true, false},
                          {"while a build runs", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        ChooseCellSize(Size60);
        Open(Filled(10, '\0'), "first.bin");
        if (c.duringBuild) {
            DuringBuild(1, [this] { ChooseInMainWindow(files, Filled(10, '\xFF'), "second.bin"); });
            ASSERT_EQ(Build().count, 0);
            EXPECT_TRUE(finalCaptionNames("first.bin")) << "the running build ends with its own file";
            EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygRed);
            EXPECT_FALSE(frm->IsLoaded()) << "let go of when the build had ended";
        } else {
            ASSERT_EQ(Build().count, 0);
            ChooseInMainWindow(files, Filled(10, '\xFF'), "second.bin");
            if (c.hide) {
                frm->hide();
                frm->show();
            }
            MoveMouse({30, 30});
            EXPECT_EQ(Pane()->toolTip(), QString()) << "no read-out of the bytes let go of";
            EXPECT_FALSE(frm->IsLoaded());
        }
        ASSERT_EQ(Build().count, 0);
        EXPECT_TRUE(finalCaptionNames("second.bin")) << frm->windowTitle().toStdString();
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygGreen) << "the file the main window names";
    }
}

TEST_F(PatternWindow, HidingForgetsTheBytesButKeepsThePicture) {
    Open(QByteArray(3, '\x7F'));
    ASSERT_EQ(Build().count, 0);
    const QString caption = frm->windowTitle();
    ASSERT_TRUE(frm->IsLoaded());
    frm->close();  // what "Close" and the close box do
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(frm->IsLoaded());
    EXPECT_TRUE(frm->IsDrawn());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(CurrentFile)));
    frm->show();
    EXPECT_EQ(Cell(Picture(), 2, 0, 60), Ryg7F) << "repainted without the file";
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/1"));
    EXPECT_NE(frm->windowTitle(), caption) << "the show caption replaces the build's";
}

TEST_F(PatternWindow, BytesAreReadOncePerShowing) {
    Open(QByteArray(3, '\0'));
    ASSERT_EQ(Build().count, 0);
    CurrentFile = files.Write(QStringLiteral("next.bin"), QByteArray(5, '\xFF'));  // chosen in the main window
    PatternPage = 0;
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(frm->LoadedSize(), 3) << "the bytes loaded at the first build are drawn again";
    EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygRed);
    frm->hide();
    frm->show();
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(frm->LoadedSize(), 5);
    EXPECT_EQ(Cell(Picture(), 4, 0, 60), RygGreen);
}

TEST_F(PatternWindow, FileNotFoundDiscardsThePictureAndTriesAgainNextTime) {
    Open(QByteArray(3, '\0'));
    ASSERT_EQ(Build().count, 0);
    frm->hide();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(CurrentFile)));
    frm->show();
    const QString caption = frm->windowTitle();
    const QString label = PageText();

    const SeenBox seen = Build();
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.text, QStringLiteral("File not found !"));
    EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_FALSE(frm->IsLoaded());
    EXPECT_FALSE(frm->IsDrawn());
    EXPECT_FALSE(frm->IsBusy());
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(frm->windowTitle(), caption);
    EXPECT_EQ(PageText(), label);
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    EXPECT_EQ(Picture().pixel(30, 30), Background) << "the old picture is gone";

    files.Write(QStringLiteral("data.bin"), QByteArray(1, '\xFF'));
    EXPECT_EQ(Build().count, 0);
    EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygGreen);
}

TEST_F(PatternWindow, FilesThatCannotBeReadGiveTheBoxOfTheirKind) {
    struct Case { const char* why; std::function<std::string()> path; bool noMemory; const char* text; };
    const Case cases[] = {
        {"missing", [this] { return files.PathOf(QStringLiteral("missing.bin")); }, false, "File not found !"},
        {"a folder", [this] { return QFile::encodeName(files.Folder()).toStdString(); }, false, "File not found !"},
        {"no memory for the bytes", [this] { return files.Write(QStringLiteral("m.bin"), "abc"); }, true,
         "Can\u00B4t allocate memory !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CurrentFile = c.path();
        if (c.noMemory) AllocationFailsSeam = [](std::size_t) { return true; };
        const SeenBox seen = Build();
        AllocationFailsSeam = nullptr;
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.cursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor}) << "no hourglass over the box";
        EXPECT_EQ(seen.text, QString::fromUtf8(c.text));
        EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_FALSE(frm->IsLoaded());
        EXPECT_FALSE(frm->IsBusy());
    }
}

TEST_F(PatternWindow, EveryHintUsesTheBigBoldFontAndTheShortDelay) {
    const QFont font = QToolTip::font();
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(font.families().value(0), QStringLiteral("Courier New"));
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 10);
    TfrmPattern second;  // installing again changes nothing
    EXPECT_EQ(QToolTip::font(), font);

    const QFont plain = TMyHintWindow::HintFont(QFont(QStringLiteral("Sans"), 9));
    EXPECT_EQ(plain.pointSize(), 14) << "five points above the default";
}

TEST_F(PatternWindow, DestroyingTheWindowRestoresTheDefaultCursor) {
    SetScreenCursor(Qt::CrossCursor);
    EXPECT_EQ(frmPattern, frm.get());
    frm.reset();
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(frmPattern, nullptr) << "no reference to a destroyed window";
    frm = std::make_unique<TfrmPattern>();
}

// ---- keys and the pane's context menu ----

// 400 bytes counting up: with 60 px cells a page holds 12 x 12 = 144, so the pages start
// at 0, 144 and 288 and the first cell of each shows which page is drawn.
constexpr int FileLength = 400;
constexpr int PerPage = 144;

class PatternKeysAndMenu : public PatternWindowTest {
protected:
    // Shows the paged file and builds its first page.
    void BuildPagedFile() {
        Open(Counting(FileLength));
        ChooseCellSize(Size60);
        ASSERT_EQ(Build().count, 1) << "the file does not fit: \"Too big\"";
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
        QSignalSpy captions(frm.get(), &QWidget::windowTitleChanged);
        QTest::keyClick(where, static_cast<Qt::Key>(key), modifiers);
        return !captions.isEmpty();
    }
    // Expects page `start` on the pane: its first cell, and its label.
    void ExpectPage(std::int64_t start, const char* label) {
        EXPECT_EQ(PatternPage, start);
        EXPECT_EQ(PageText(), QString::fromLatin1(label));
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), Colour(1, static_cast<std::uint8_t>(start)));
    }

    QMenu* Menu() const { return Find<QMenu>("PaintBox1Menu"); }
    QAction* CopyOffset() const { return Find<QAction>("actCopyOffset"); }
    QAction* SavePage() const { return Find<QAction>("actSavePage"); }
    // Asks for the pane's context menu at `at` as a right click does; true if it opened.
    bool OpenMenu(QPoint at) {
        Menu()->hide();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Pane()->mapToGlobal(at));
        QApplication::sendEvent(Pane(), &event);
        const bool shown = Menu()->isVisible();
        Menu()->hide();
        return shown;
    }
    // The save dialog answers `answer` and keeps what it was offered.
    void AnswerSave(const QString& answer) {
        frm->chooseSaveFile = [this, answer](QWidget*, const SaveRequest& request) {
            offered.push_back(request.suggestedPath);
            return answer;
        };
    }

    std::vector<QString> offered;
};

TEST_F(PatternKeysAndMenu, PageKeysHomeAndEndMoveThroughThePages) {
    BuildPagedFile();
    struct Step { int key; bool builds; std::int64_t start; const char* label; const char* why; };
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
    const Step steps[] = {
        {cellSizes, Qt::Key_End, 288, "the cell-size list would step to its last item"},
        {cellSizes, Qt::Key_PageUp, 144, "the cell-size list would step up a page of items"},
        {cellSizes, Qt::Key_Home, 0, "the cell-size list would step to \"auto\""},
        {Go(), Qt::Key_PageDown, 144, "the button"},
        {Find("UpDown1"), Qt::Key_PageUp, 0, "the up-down buttons"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        s.where->setFocus();
        EXPECT_TRUE(Press(s.where, s.key));
        EXPECT_EQ(PatternPage, s.start);
        EXPECT_EQ(cellSizes->currentIndex(), Size60) << "the key went to the page, not to the list";
    }
}

TEST_F(PatternKeysAndMenu, EndNeedsPagingAndTheLoadedBytes) {
    Open(Counting(FileLength));
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "before any build";
    ASSERT_EQ(Build().count, 0) << "auto: the file fits";
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "a file that fits has no pages";
    EXPECT_EQ(PatternPage, 0);
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 1);
    frm->hide();
    frm->show();
    EXPECT_FALSE(Press(frm.get(), Qt::Key_End)) << "the bytes were released with the hiding";
    EXPECT_EQ(PatternPage, 0);
    EXPECT_TRUE(Press(frm.get(), Qt::Key_PageDown)) << "paging itself works as the button does";
    EXPECT_EQ(PatternPage, PerPage);
}

TEST_F(PatternKeysAndMenu, PageDownDuringABuildStopsItAndBuildsTheNewPage) {
    BuildPagedFile();
    Activate();
    DuringBuild(2, [this] { QTest::keyClick(frm.get(), Qt::Key_PageDown); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(PatternPage, PerPage);
    EXPECT_EQ(PageText(), QStringLiteral("Page: 2/3"));
    const QImage picture = Picture();
    ExpectPage(PerPage, "Page: 2/3");
    EXPECT_EQ(Cell(picture, 11, 11, 60), Colour(1, static_cast<std::uint8_t>(2 * PerPage - 1))) << "drawn whole";
    EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
    EXPECT_FALSE(frm->IsBusy());
}

TEST_F(PatternKeysAndMenu, CtrlGGoesToThePageHoldingTheTypedOffset) {
    BuildPagedFile();
    std::vector<QString> asked;
    std::optional<QString> answer;
    frm->askOffset = [&](QWidget*, const QString& current) {
        asked.push_back(current);
        return answer;
    };
    const QString tail = QStringLiteral("Type a decimal number such as 756, or a hexadecimal one such as 0x2F4 or 2F4h.");
    struct Step { std::optional<QString> typed; std::int64_t start; const char* offered; QString box; const char* why; };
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

TEST_F(PatternKeysAndMenu, CtrlGIsNotAskedWithoutLoadedBytesOrDuringABuild) {
    int asked = 0;
    Open(Counting(FileLength));
    frm->askOffset = [&](QWidget*, const QString&) {
        ++asked;
        return std::optional<QString>(QStringLiteral("300"));
    };
    EXPECT_FALSE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 0) << "before any build";
    ASSERT_EQ(Build().count, 0);
    EXPECT_TRUE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(PatternPage, 0) << "a file that fits has one page";
    Activate();
    DuringBuild(1, [this] { QTest::keyClick(frm.get(), Qt::Key_G, Qt::ControlModifier); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(asked, 1) << "not while a build runs";
    frm->hide();
    frm->show();
    EXPECT_FALSE(Press(frm.get(), Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(asked, 1) << "the bytes were released with the hiding";
}

TEST_F(PatternKeysAndMenu, CopyOffsetCopiesTheCellUnderThePointer) {
    BuildPagedFile();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(Press(frm.get(), Qt::Key_PageDown));
    struct Case { QPoint at; bool endKey; bool enabled; const char* copied; const char* why; };
    const Case cases[] = {
        {{0, 0}, false, true, "0x90", "first cell of the second page"},
        {{719, 179}, false, true, "0xB3", "last column, third row: 144 + 35"},
        {{3 * 60, 9 * 60 + 59}, true, true, "0x18F", "the file's last byte on the last page"},
        {{4 * 60, 9 * 60}, true, false, nullptr, "the cell after the last byte"},
        {{0, 10 * 60}, true, false, nullptr, "below the last row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.endKey) Press(frm.get(), Qt::Key_End);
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
    ASSERT_TRUE(OpenMenu({5, 5}));
    EXPECT_FALSE(CopyOffset()->isEnabled()) << "the bytes were released with the hiding";
    EXPECT_TRUE(SavePage()->isEnabled()) << "the picture is still shown";
}

TEST_F(PatternKeysAndMenu, SavePageWritesThePaneAsPng) {
    BuildPagedFile();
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
            old.write(QByteArray(1'000'000, 'x'));
        }
        offered.clear();
        AnswerSave(path);
        ASSERT_TRUE(OpenMenu({5, 5}));
        EXPECT_EQ(AnswerBoxes([this] { SavePage()->trigger(); }).count, 0);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered.front(), files.Folder() + QStringLiteral("/data.bin_0x120.png"));
        QImage saved;
        ASSERT_TRUE(saved.load(path, "PNG"));
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), Picture().convertToFormat(QImage::Format_RGB32));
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
    EXPECT_EQ(AnswerBoxes([this] { SavePage()->trigger(); }).count, 0) << "cancelled";
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_EQ(QDir(files.Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);

    // A regular file as a folder cannot be written below, even by root.
    files.Write(QStringLiteral("file.txt"), QByteArray("x"));
    const QString target = files.Folder() + QStringLiteral("/file.txt/out.png");
    AnswerSave(target);
    ASSERT_TRUE(OpenMenu({5, 5}));
    const SeenBox box = AnswerBoxes([this] { SavePage()->trigger(); });
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.caption, QStringLiteral("ERROR !"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The page could not be saved as\r\n") + target + QStringLiteral("\r\n")))
        << box.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
}

}  // namespace
