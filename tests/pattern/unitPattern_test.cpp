// The pattern window around its builds: creation, legend, captions on show, hiding, the
// hint settings and the load errors. Its keys and the pane's menu: unitPattern_keys_test.cpp.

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
    // The window starts maximised yet hidden; it appears only once something shows it.
    EXPECT_TRUE(frm->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(frm->isVisible()) << "the main window shows it";
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Pattern Analyzer"));
    auto* const sizes = Find<QComboBox>("cbxPixel");
    // Thirteen cell sizes, "auto" first and selected. Size60 used elsewhere is the last entry.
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
    // The bevel sits one pixel outside the pane on every side: (31, 0, 722, 722) around (32, 1,
    // 720, 720).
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
    // One zero byte built in the default RYG palette draws cell (0, 0) red. That cell is checked
    // again after each palette click.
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
        // Clicking a palette repaints only the legend; the pane keeps the colours of the build
        // that drew it.
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygRed) << "the drawn cell keeps the palette of its build";
    }
}

TEST_F(PatternWindow, CaptionOnShowNamesTheFileAndPaneOnce) {
    Open("abc", "data.bin");
    // The show caption is the title, the file name, and the pane size.
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Pattern Analyzer - data.bin - 720x720"));
    frm->hide();
    // The window must be hidden before Open shows it again, so the caption is rewritten on show
    // with the new name.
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
    // `CurrentFile`, `PatternPage` and `FileChoices` are shared with the window. Bumping
    // `FileChoices` is the one step BytesAreReadOncePerShowing leaves out, and there the old bytes
    // are still drawn.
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
        // Zeros draw RygRed and 0xFF bytes draw RygGreen, so cell (0, 0) shows which file was
        // drawn.
        Open(Filled(10, '\0'), "first.bin");
        if (c.duringBuild) {
            DuringBuild(1, [this] { ChooseInMainWindow(files, Filled(10, '\xFF'), "second.bin"); });
            ASSERT_EQ(Build().count, 0);
            // The choice made during the build does not change that build: it ends with
            // first.bin's caption and red cell, and only afterwards lets go of the bytes.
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
            // With the bytes let go of, hovering a cell gives no tooltip read-out.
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
    // close() hides the window. The bytes are dropped but the picture is kept, so it can be
    // repainted after the file is removed below.
    frm->close();  // what "Close" and the close box do
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(frm->IsLoaded());
    EXPECT_TRUE(frm->IsDrawn());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(CurrentFile)));
    frm->show();
    // Cell (2, 0) is the third byte, 0x7F, drawn from the kept picture, not reread from the file.
    EXPECT_EQ(Cell(Picture(), 2, 0, 60), Ryg7F) << "repainted without the file";
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/1"));
    EXPECT_NE(frm->windowTitle(), caption) << "the show caption replaces the build's";
}

TEST_F(PatternWindow, BytesAreReadOncePerShowing) {
    Open(QByteArray(3, '\0'));
    ASSERT_EQ(Build().count, 0);
    // The file changes without `FileChoices` being bumped, so the window still holds its three
    // bytes and the next build draws them.
    CurrentFile = files.Write(QStringLiteral("next.bin"), QByteArray(5, '\xFF'));  // chosen in the main window
    PatternPage = 0;
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(frm->LoadedSize(), 3) << "the bytes loaded at the first build are drawn again";
    EXPECT_EQ(Cell(Picture(), 0, 0, 60), RygRed);
    frm->hide();
    frm->show();
    // Only after hiding and showing are the five new bytes read: cell (4, 0) is the last, 0xFF.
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

    // The file was removed while hidden, so this build finds nothing. It shows one box, clears the
    // picture and keeps the caption and label from the show.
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

    // Rewriting data.bin, the name Open used, at the same path lets the very next build load it:
    // the failure left no state that blocks a retry.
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
        // Makes the allocation for the bytes fail. It is cleared right after the build so that
        // later cases and tests allocate normally.
        if (c.noMemory) AllocationFailsSeam = [](std::size_t) { return true; };
        const SeenBox seen = Build();
        AllocationFailsSeam = nullptr;
        EXPECT_EQ(seen.count, 1);
        // Only the arrow is recorded while the box is open, so no busy cursor is shown over the
        // error.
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
    // Constructing a second window must leave the installed hint font as the first one set it.
    TfrmPattern second;  // installing again changes nothing
    EXPECT_EQ(QToolTip::font(), font);

    const QFont plain = TMyHintWindow::HintFont(QFont(QStringLiteral("Sans"), 9));
    // The hint font is the given font five points larger: 9 becomes 14.
    EXPECT_EQ(plain.pointSize(), 14) << "five points above the default";
}

TEST_F(PatternWindow, DestroyingTheWindowRestoresTheDefaultCursor) {
    SetScreenCursor(Qt::CrossCursor);
    EXPECT_EQ(frmPattern, frm.get());
    // Destroying the window restores the arrow cursor and clears the global `frmPattern`.
    frm.reset();
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(frmPattern, nullptr) << "no reference to a destroyed window";
    // `frm` holds a live window again, as every other test finds it.
    frm = std::make_unique<TfrmPattern>();
}

}  // namespace
