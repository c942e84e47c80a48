// The main window without its graph: start-up, choosing a file, the error boxes, the
// file-name label and the buttons that lead elsewhere.

#include "main/main_window_fixture.h"

#include "about/unitAbout.h"
#include "pattern/unitPattern.h"
#include "core/file_access.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace {

// The Designed buttons are enabled from start-up on, while the NeedAFile controls are enabled only
// once a file has been taken.
const char* const Designed[] = {"btnOpen", "btnAbout", "btnExit"};
const char* const NeedAFile[] = {"btnAna", "btnPattern", "cbxNo00", "cbxNo01", "cbxNo80", "cbxNoFF"};

// withFile says whether the NeedAFile controls must be on; the Designed ones must be on either
// way.
void ExpectEnabled(TfrmMain& frm, bool withFile) {
    for (const char* name : Designed) EXPECT_TRUE(frm.findChild<QWidget*>(name)->isEnabled()) << name;
    for (const char* name : NeedAFile) EXPECT_EQ(frm.findChild<QWidget*>(name)->isEnabled(), withFile) << name;
}

// Builds the title expected after a choice. The case tables give sizes with comma grouping, as in
// 5,368,709,120.
QString Caption(const char* size) { return QStringLiteral(" Quarvel - File size = ") + Grouped(size) + QStringLiteral(" bytes"); }

using StartUp = MainWindowTest;

// An empty argument, a path to nothing and a folder each give the no-file state, without any
// message box.
TEST_F(StartUp, WithoutAUsableArgumentTheWindowHasNoFile) {
    struct Case { std::string argument; const char* why; };
    const Case cases[] = {{"", "no argument"},
                          {files.PathOf("missing.bin"), "a path that names nothing"},
                          {QFile::encodeName(files.Folder()).toStdString(), "a folder is not a file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Shared globals such as CurrentFile and CurrentDir are reset, so each case starts as a
        // fresh run.
        ResetSharedState();
        SeenBox seen;
        const auto frm = Start(c.argument, seen);
        EXPECT_EQ(seen.count, 0) << "ignored without a message";
        // The window title carries the version, while MainCaption stays the bare name.
        EXPECT_EQ(frm->windowTitle(), QStringLiteral(" Quarvel 0.80 beta"));
        EXPECT_EQ(MainCaption, QStringLiteral(" Quarvel"));
        EXPECT_EQ(Find<QLabel>(*frm, "lblByte")->text(), QStringLiteral("v0.80 beta"));
        EXPECT_EQ(Find<QLabel>(*frm, "lblFileName")->text(), QString());
        EXPECT_EQ(CurrentFile, "");
        EXPECT_EQ(CurrentDir, "");
        ExpectEnabled(*frm, false);
        // Only the 00h box starts checked, which is why 00h is left out of the graph by default.
        EXPECT_TRUE(Find<QCheckBox>(*frm, "cbxNo00")->isChecked());
        for (const char* name : {"cbxNo01", "cbxNo80", "cbxNoFF"}) EXPECT_FALSE(Find<QCheckBox>(*frm, name)->isChecked());
        EXPECT_EQ(PaintBoxPicture(*frm).pixel(100, 100), Silver) << "the panel, no graph";
    }
}

// Minimum equals maximum, so the window cannot be resized. The places are each widget's geometry
// within its parent, hence PaintBox at 0,0 inside Panel1 and lblByte at y −1 inside Panel2.
TEST_F(StartUp, WindowHasItsDesignedFixedSizeAndNoMaximiseBox) {
    TfrmMain frm("");
    EXPECT_EQ(frm.minimumSize(), QSize(542, 402));
    EXPECT_EQ(frm.maximumSize(), QSize(542, 402));
    const Qt::WindowFlags flags = frm.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    struct Place { const char* name; QRect rect; };
    const Place places[] = {{"shpPath", {12, 53, 518, 29}},   {"lblFileName", {14, 56, 511, 22}},
                            {"btnOpen", {12, 369, 65, 24}},   {"btnAna", {90, 369, 89, 24}},
                            {"btnExit", {440, 369, 89, 24}},  {"btnPattern", {276, 369, 89, 24}},
                            {"btnAbout", {377, 369, 52, 24}}, {"Panel1", {12, 85, 517, 271}},
                            {"PaintBox", {0, 0, 515, 269}},   {"cbxNo00", {189, 363, 38, 17}},
                            {"cbxNo01", {230, 363, 38, 17}},  {"cbxNo80", {189, 381, 38, 17}},
                            {"cbxNoFF", {230, 381, 38, 17}},  {"Panel2", {389, 4, 131, 45}},
                            {"lblByte", {0, -1, 131, 50}}};
    for (const Place& p : places) EXPECT_EQ(Find(frm, p.name)->geometry(), p.rect) << p.name;
}

// A command-line file is taken and counted in the constructor. The counts are valid before the
// window shows, yet the title has no size, and PatternPage and CurrentSize stay as they were.
TEST_F(StartUp, CommandLineFileIsTakenAndCountedBeforeTheWindowShows) {
    const std::string path = files.Write("start.bin", QByteArray("AAAAB"));
    PatternPage = 77;
    SeenBox seen;
    const auto frm = Start(path, seen);
    EXPECT_EQ(seen.count, 0);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->windowTitle(), QStringLiteral(" Quarvel 0.80 beta")) << "no size on this path";
    EXPECT_EQ(Find<QLabel>(*frm, "lblFileName")->text(), QFile::decodeName(QByteArray::fromStdString(path)));
    EXPECT_EQ(CurrentFile, path);
    // Only the command-line path sets CurrentDir, and the folder it stores ends with '/'.
    EXPECT_EQ(CurrentDir, QFile::encodeName(files.Folder() + QLatin1Char('/')).toStdString());
    EXPECT_EQ(PatternPage, 77) << "left alone";
    EXPECT_EQ(CurrentSize, 0) << "left alone";
    ExpectEnabled(*frm, true);
    EXPECT_TRUE(frm->HasValidCounts());
    EXPECT_EQ(frm->Counts()[0x41], 4);
    EXPECT_EQ(Find(*frm, "PaintBox")->cursor().shape(), Qt::CrossCursor);
    // The busy cursor set for the count must be undone by the time the constructor returns.
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor) << "the hourglass is gone";
}

// A name without '/' leaves CurrentDir empty. The working folder is set so the bare name resolves,
// and it is restored right after Start so later tests see the old one.
TEST_F(StartUp, BareFileNameHasNoFolder) {
    files.Write("bare.bin", QByteArray("x"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.Folder()));
    SeenBox seen;
    const auto frm = Start("bare.bin", seen);
    QDir::setCurrent(before);
    EXPECT_EQ(CurrentFile, "bare.bin");
    EXPECT_EQ(CurrentDir, "");
    EXPECT_TRUE(frm->HasValidCounts());
}

TEST_F(StartUp, FifoOnTheCommandLineIsRefusedWithoutWaiting) {
    const std::string fifo = files.PathOf("fifo");
    // Mode 0600 lets only the owner read and write. The fifo has no writer, so the window must
    // open it without blocking.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SeenBox seen;
    const auto frm = Start(fifo, seen);  // nobody writes to it: a blocking open would hang here
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.text, QStringLiteral("Cant\u00B4t open file !"));
    EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // The open failed, so there are no counts. Yet the controls that need a file are still
    // enabled, since the name was taken.
    EXPECT_FALSE(frm->HasValidCounts());
    ExpectEnabled(*frm, true);
}

using ChoosingAFile = MainWindowTest;

TEST_F(ChoosingAFile, CaptionShowsTheSizeGroupedByTheLocale) {
    struct Case { const char* name; std::int64_t size; const char* shown; };
    // 5 << 30 is 5,368,709,120, which is past 32 bits, so the size must stay in 64 bits all the
    // way to the title.
    const Case cases[] = {{"empty", 0, "0"},
                          {"small", 999, "999"},
                          {"thousand", 1000, "1,000"},
                          {"sparse-5GiB", std::int64_t{5} << 30, "5,368,709,120"}};
    TfrmMain frm("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.Write(QString::fromLatin1(c.name), QByteArray());
        ASSERT_TRUE(QFile::resize(QString::fromLocal8Bit(path.c_str()), c.size));  // sparse: costs no disk
        // PatternPage is set in each round so that the reset to 0 on choosing can be seen in every
        // case.
        PatternPage = 4096;
        EXPECT_EQ(Open(frm, path).count, 0);
        EXPECT_EQ(frm.windowTitle(), Caption(c.shown));
        EXPECT_EQ(CurrentSize, c.size);
        EXPECT_EQ(PatternPage, 0);
        EXPECT_EQ(CurrentFile, path);
        EXPECT_EQ(CurrentDir, "") << "only the command line sets it";
        EXPECT_EQ(Find<QLabel>(frm, "lblFileName")->text(), QString::fromLocal8Bit(path.c_str()));
        EXPECT_EQ(Find<QLabel>(frm, "lblFileName")->toolTip(), QStringLiteral("Open file..."));
        EXPECT_EQ(frm.focusWidget(), Find(frm, "btnAna"));
        ExpectEnabled(frm, true);
        EXPECT_FALSE(frm.HasValidCounts()) << "choosing does not count";
    }
}

TEST_F(ChoosingAFile, SeparatorComesFromTheUserLocale) {
    // With German as the default locale, the thousands separator is a period, so 1234 bytes show
    // as 1.234.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TfrmMain frm("");
    Open(frm, files.Write("k", QByteArray(1234, 'x')));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral(" Quarvel - File size = 1.234 bytes"));
}

// The dialog starts with no folder the first time, then in the folder of the last chosen file.
// After a command-line start, it always starts in that file's folder.
TEST_F(ChoosingAFile, DialogAsksForAnyFileAndStartsWhereItShould) {
    FixtureDir other;
    const std::string first = other.Write("first", "1");
    const std::string second = files.Write("second", "2");
    const QString otherFolder = other.Folder() + QLatin1Char('/');
    const QString filesFolder = files.Folder() + QLatin1Char('/');

    TfrmMain frm("");
    Open(frm, first);
    Open(frm, second);
    // An empty answer is a cancel, yet the dialog was still asked, so three requests are logged.
    Open(frm, "");
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Please select a file ..."));
    EXPECT_EQ(requests[0].filters, QStringList({QStringLiteral("All Files (*)"),
                                                QStringLiteral("Executable Files (*.exe *.com)"),
                                                QStringLiteral("Text Files (*.txt *.doc *.nfo)")}));
    EXPECT_EQ(requests[0].startFolder, QString()) << "the dialog's own default the first time";
    EXPECT_EQ(requests[1].startFolder, otherFolder) << "then where the last chosen file lay";
    EXPECT_EQ(requests[2].startFolder, filesFolder);

    requests.clear();
    const auto started = std::make_unique<TfrmMain>(files.PathOf("second"));  // a command-line start
    Open(*started, first);
    Open(*started, "");
    ASSERT_EQ(requests.size(), 2u);
    for (const OpenRequest& r : requests) EXPECT_EQ(r.startFolder, filesFolder) << "always the command-line folder";
}

// The dialog is one object for the window's life: the file type chosen stays chosen, in
// memory only, so a new window starts at "All Files" again.
TEST_F(ChoosingAFile, FileTypeStaysAsChosenForTheWindowsLife) {
    const QString all = QStringLiteral("All Files (*)");
    const QString text = QStringLiteral("Text Files (*.txt *.doc *.nfo)");
    std::vector<QString> offered;
    // Records the filter the dialog would start with, selects the text filter and returns no file,
    // which is a cancel.
    const auto chooseText = [&](QWidget*, OpenRequest& request) {
        offered.push_back(request.selectedFilter);
        request.selectedFilter = text;
        return QByteArray();
    };
    TfrmMain frm("");
    frm.chooseFile = chooseText;
    AnswerBoxes([&] { Find<QPushButton>(frm, "btnOpen")->click(); });
    AnswerBoxes([&] { Find<QPushButton>(frm, "btnOpen")->click(); });
    TfrmMain fresh("");
    fresh.chooseFile = chooseText;
    AnswerBoxes([&] { Find<QPushButton>(fresh, "btnOpen")->click(); });
    // The second click on the same window starts at the text filter, and the fresh window starts
    // at all files again.
    EXPECT_EQ(offered, (std::vector<QString>{all, text, all}));
}

// Only '/' separates folders: ':' and '\' are parts of the name.
TEST_F(ChoosingAFile, ColonsAndBackslashesBelongToTheName) {
    for (const QString& name : {QStringLiteral("scan 12:30.bin"), QStringLiteral("back\\slash.bin")}) {
        SCOPED_TRACE(name.toStdString());
        ResetSharedState();
        requests.clear();
        const auto started = std::make_unique<TfrmMain>(files.Write(name, "1"));
        EXPECT_EQ(CurrentDir, QFile::encodeName(files.Folder()).toStdString() + "/");
        Open(*started, "");
        ASSERT_EQ(requests.size(), 1u);
        // The dialog then starts in that same folder, with the whole odd name left out of it.
        EXPECT_EQ(requests[0].startFolder, files.Folder() + QLatin1Char('/'));
    }
}

// The pattern window learns of every file chosen, and of nothing else.
TEST_F(ChoosingAFile, EveryChoiceIsToldToThePatternWindow) {
    TfrmMain frm("");
    // FileChoices is read before and compared after, since earlier tests may already have moved
    // it.
    const std::uint64_t before = FileChoices;
    Open(frm, files.Write("a", "1"));
    Open(frm, files.Write("a", "1"));
    Open(frm, "");
    Open(frm, files.PathOf("missing"));
    EXPECT_EQ(FileChoices, before + 2) << "the same file chosen again counts, a cancel or a missing name not";
}

TEST_F(ChoosingAFile, CancelOrAMissingNameChangesNothing) {
    struct Case { std::string chosen; int boxes; const char* why; };
    // A cancel shows no box and a missing name shows one warning box. Neither changes the caption,
    // the file, PatternPage, the label, the picture or the counts.
    const Case cases[] = {{"", 0, "cancelled"}, {files.PathOf("typed-but-missing"), 1, "a name that does not exist"}};
    const std::string loaded = files.Write("loaded", QByteArray("ABBA"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        TfrmMain frm(loaded);
        // Set after the constructor, so the test can see whether a failed choice resets it.
        PatternPage = 33;
        const QString caption = frm.windowTitle();
        const QImage picture = PaintBoxPicture(frm);
        const SeenBox seen = Open(frm, c.chosen);
        EXPECT_EQ(seen.count, c.boxes);
        if (c.boxes) {
            EXPECT_EQ(seen.text, QStringLiteral("File not found !"));
            EXPECT_EQ(seen.caption, QStringLiteral("ERROR"));
            EXPECT_EQ(seen.icon, QMessageBox::Warning);
        }
        EXPECT_EQ(frm.windowTitle(), caption);
        EXPECT_EQ(CurrentFile, loaded);
        EXPECT_EQ(PatternPage, 33);
        EXPECT_EQ(Find<QLabel>(frm, "lblFileName")->text(), QString::fromLocal8Bit(loaded.c_str()));
        EXPECT_EQ(PaintBoxPicture(frm), picture);
        EXPECT_TRUE(frm.HasValidCounts());
    }
}

// With no file taken yet, a missing name keeps every control that needs a file disabled and leaves
// the title without a size.
TEST_F(ChoosingAFile, MissingNameBeforeAnyFileLeavesTheControlsOff) {
    TfrmMain frm("");
    EXPECT_EQ(Open(frm, files.PathOf("nothing")).count, 1);
    EXPECT_EQ(CurrentFile, "");
    ExpectEnabled(frm, false);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral(" Quarvel 0.80 beta"));
}

using FileNameLabel = MainWindowTest;

TEST_F(FileNameLabel, LeftClickOpensRightClickTellsFontAndLength) {
    TfrmMain frm("");
    auto* const label = Find<QLabel>(frm, "lblFileName");
    // The dialog answer is queued before the right click, so an unwanted dialog would show up in
    // requests.
    ChooseOnNextOpen(frm, "");
    QTest::mouseClick(label, Qt::RightButton);
    EXPECT_TRUE(requests.empty()) << "a right click does not open the dialog";
    // The right-click hint reports the label's font size and the length of its text: 14 points and
    // 0 characters with no file.
    EXPECT_EQ(label->toolTip(), QStringLiteral("FontSize: 14 / Chars: 0"));

    // A path of exactly 60 characters is shown at 11 points.
    const int nameLength = 60 - static_cast<int>(files.Folder().size()) - 1;
    ASSERT_GT(nameLength, 0);
    const std::string path = files.Write(QString(nameLength, QLatin1Char('n')), QByteArray("x"));
    ASSERT_EQ(path.size(), 60u);
    ChooseOnNextOpen(frm, path);
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1u) << "a left click opens the dialog";
    // A 60-character path shrinks the label's font from 14 to 11 points.
    EXPECT_EQ(label->font().pointSize(), 11);
    QTest::mouseClick(label, Qt::RightButton);
    EXPECT_EQ(label->toolTip(), QStringLiteral("FontSize: 11 / Chars: 60"));
    QTest::mouseClick(label, Qt::MiddleButton);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(label->toolTip(), QStringLiteral("FontSize: 11 / Chars: 60")) << "other buttons do nothing";

    Open(frm, files.Write("short", QByteArray("y")));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Open file...")) << "a choice restores the designed hint";
    // Choosing a shorter path also puts the font back to 14 points.
    EXPECT_EQ(label->font().pointSize(), 14);
}

using Counting = MainWindowTest;

TEST_F(Counting, FailuresShowTheirBoxWithTheDefaultCursorAndLeaveNoCounts) {
    // One case removes the file, and the other makes the allocation seam refuse the buffer. Both
    // must end in a critical box with no counts.
    struct Case { const char* why; bool deleteFile; bool noMemory; const char16_t* text; };
    const Case cases[] = {{"the chosen file went away", true, false, u"Cant\u00B4t open file !"},
                          {"the buffer cannot be had", false, true, u"Can\u00B4t allocate memory !"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        const std::string path = files.Write(QStringLiteral("victim"), QByteArray("ABBC"));
        TfrmMain frm(path);
        ASSERT_TRUE(frm.HasValidCounts());
        if (c.deleteFile) QFile::remove(QString::fromLocal8Bit(path.c_str()));
        // AllocationFailsSeam answering true for any size makes every buffer request fail.
        if (c.noMemory) AllocationFailsSeam = [](std::size_t) { return true; };
        // The cursor is taken as the box is answered: a timer of the test's own could fire
        // first, and see no box, or last, after it was answered.
        const SeenBox seen = Analyze(frm);
        // Cleared straight after the count so that later windows and cases can allocate again.
        AllocationFailsSeam = nullptr;
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.text, QString::fromUtf16(c.text));
        EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.cursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor}) << "no hourglass over the box";
        EXPECT_FALSE(frm.HasValidCounts());
        for (const std::int64_t count : frm.Counts()) ASSERT_EQ(count, 0);
        // 'ABBC' had B twice, so 2 is the maximum left from the constructor's count, even though
        // every count is now zero.
        EXPECT_EQ(frm.CountMaximum(), 2) << "the maximum of the earlier count stays";
        EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    }
}

using OtherWindows = MainWindowTest;

TEST_F(OtherWindows, PatternAndAboutAreShownModelessly) {
    TfrmMain frm(files.Write("shown", QByteArray("AB")));
    TfrmPattern pattern;
    TfrmAbout about;
    // Constructing the windows registers them in frmPattern and frmAbout, which the buttons then
    // show.
    ASSERT_EQ(frmPattern, &pattern);
    ASSERT_EQ(frmAbout, &about);
    struct Case { const char* button; QWidget* window; };
    const Case cases[] = {{"btnPattern", &pattern}, {"btnAbout", &about}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Find<QPushButton>(frm, c.button)->click();
        EXPECT_TRUE(c.window->isVisible());
        EXPECT_FALSE(c.window->isModal());
        EXPECT_TRUE(frm.isEnabled()) << "the main window stays usable";
    }
    pattern.hide();
    about.hide();
}

TEST_F(OtherWindows, ExitEndsTheRunEvenWhileAnotherWindowIsOpen) {
    TfrmMain frm("");
    frm.show();
    QWidget other;  // stands for the pattern or about window left open
    other.show();
    // The click is queued with a zero timer, so it runs only once QApplication::exec has started
    // its loop.
    QTimer::singleShot(0, &frm, [&] { Find<QPushButton>(frm, "btnExit")->click(); });
    QTimer giveUp;  // only if the run would not end: fail instead of hanging
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(1); });
    giveUp.start(10'000);
    // exec returns 0 only if btnExit ended the loop while the other widget was still shown.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(frm.isVisible());
}

}  // namespace
