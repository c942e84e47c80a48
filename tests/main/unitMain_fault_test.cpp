// The main window pointed at what users really open: things that are no file, things that
// cannot be read, names that are not plain, and files past every 32-bit limit. It must
// answer at once, show the box of its kind or nothing, and count exactly.

#include "main/main_window_fixture.h"

#include "cli/cli_args.h"
#include "core/file_access.h"
#include "core/text_format.h"
#include "support/odd_files.h"

#include <QDir>
#include <QtTest/QTest>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// 2^30 bytes. The big-file sizes are built from it and from shifts around 2^31 and 2^32.
constexpr std::int64_t GiB = std::int64_t{1} << 30;

class MainFaults : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fixed English locale makes the grouped sizes in titles and readouts read
        // 2,147,483,647, whatever the machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // btnAna stands in for all the controls that need a file; they are enabled together when a
    // file is taken.
    static bool NeedsAFileEnabled(TfrmMain& frm) { return Find(frm, "btnAna")->isEnabled(); }
    static QString ReadoutAt(TfrmMain& frm, int x) {
        QWidget* const box = Find(frm, "PaintBox");
        // The readout is refreshed only by a real move. A first move to a neighbouring point makes
        // sure the move to (x, 100) is delivered even if the pointer is already there.
        QTest::mouseMove(box, QPoint(x + 1, 101));  // Qt drops a move to where the pointer already is
        QTest::mouseMove(box, QPoint(x, 100));
        return Find<QLabel>(frm, "lblByte")->text();
    }
    OddFiles odd;
};

TEST_F(MainFaults, CommandLineTakesNothingThatIsNoFileAndSaysNothing) {
    struct Case { std::string argument; const char* why; };
    // A regular file's name followed by "/" cannot be opened as a folder, so the system rejects
    // it. Each argument here must leave the window with no file, no counts and no box.
    const Case cases[] = {{"", "empty argument"},
                          {odd.PathOf("missing.bin"), "missing path"},
                          {odd.SubFolder(), "a directory"},
                          {odd.BrokenLink(), "broken symlink"},
                          {odd.LinkLoop(), "symlink loop"},
                          {odd.Write("plain.bin", "AB") + "/", "a file named as a folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        SeenBox seen;
        // Start builds the window with this command-line argument and records any box raised while
        // it counts.
        const auto frm = Start(c.argument, seen);
        EXPECT_EQ(seen.count, 0);
        EXPECT_EQ(CurrentFile, "");
        EXPECT_FALSE(frm->HasValidCounts());
        EXPECT_FALSE(NeedsAFileEnabled(*frm));
        EXPECT_EQ(Find<QLabel>(*frm, "lblFileName")->text(), QString());
    }
}

TEST_F(MainFaults, DevicesAndSocketsAreRefusedAtOnceAsFilesThatCannotBeOpened) {
    struct Case { std::string path; const char* why; };
    const Case cases[] = {{"/dev/zero", "endless device"},
                          {"/dev/urandom", "random device"},
                          {odd.Socket(), "Unix socket"},
                          {odd.Fifo("fifo2"), "FIFO with no writer, chosen in the dialog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        SeenBox seen;
        // Each path exists but is not a regular file. The window takes it and refuses it at once
        // with the open-failure box.
        const auto frm = Start(c.path, seen);  // counted at once: a read that waits would hang here
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.text, QStringLiteral("Cant\u00B4t open file !"));
        EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_FALSE(frm->HasValidCounts());
        EXPECT_TRUE(NeedsAFileEnabled(*frm)) << "it exists, so it was taken";

        // The same path is tried through the dialog on a new window. The dialog only checks that
        // the path exists, so the refusal moves to Analyze.
        const auto fresh = Start("", seen);
        ASSERT_EQ(Open(*fresh, c.path).count, 0) << "the dialog takes it: it exists";
        const SeenBox counted = Analyze(*fresh);
        EXPECT_EQ(counted.count, 1);
        EXPECT_EQ(counted.text, QStringLiteral("Cant\u00B4t open file !"));
        EXPECT_FALSE(fresh->HasValidCounts());
    }
}

TEST_F(MainFaults, DialogTreatsWhatIsNoFileAsNotFound) {
    struct Case { std::string path; const char* why; };
    const Case cases[] = {{odd.SubFolder("chosen-folder"), "a directory typed in"},
                          {odd.BrokenLink("dangling2"), "broken symlink"},
                          {odd.LinkLoop("loop2"), "symlink loop"}};
    const std::string good = odd.Write("good.bin", "AAB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        SeenBox seen;
        // A good file is counted first, so the test can check that the box leaves its name, title
        // and counts untouched.
        const auto frm = Start(good, seen);
        const QString caption = frm->windowTitle();
        const SeenBox box = Open(*frm, c.path);
        EXPECT_EQ(box.count, 1);
        EXPECT_EQ(box.text, QStringLiteral("File not found !"));
        EXPECT_EQ(box.caption, QStringLiteral("ERROR"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(CurrentFile, good);
        EXPECT_EQ(frm->windowTitle(), caption);
        EXPECT_TRUE(frm->HasValidCounts());
    }
}

// Every read fails as on a bad disk or a network share that went away.
long long FailingRead(int, void*, std::size_t, std::int64_t) {
    errno = EIO;
    return -1;
}

TEST_F(MainFaults, UnreadableFileShowsTheBoxAndNothingElseChanges) {
    const std::string path = odd.Write("good.bin", QByteArray("AAAB\x80", 5));
    SeenBox seen;
    const auto frm = Start(path, seen);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    const QImage graph = PaintBoxPicture(*frm);
    // The bar of value v is checked at x = 2·v + 3, so 133 is 0x41. 'A' has the highest count, 3,
    // and so reaches row 20.
    ASSERT_EQ(graph.pixel(2 * 0x41 + 3, 20), Red) << "the graph of the first count";
    const QString caption = frm->windowTitle();
    const QString readout = ReadoutAt(*frm, 133);
    ASSERT_EQ(readout, QStringLiteral("X:133 / Y:100\r\n065d - 41h - \"A\"\r\nCount: 3"));

    const ReadAtFn systemRead = ReadAtSeam;
    // The seam is swapped only around Analyze and put back before any ASSERT can leave the test,
    // so the next test reads through the system again.
    ReadAtSeam = &FailingRead;
    const SeenBox box = Analyze(*frm);
    ReadAtSeam = systemRead;

    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.text, QStringLiteral("Cant\u00B4t open file !"));
    EXPECT_EQ(box.caption, QStringLiteral("ERROR !"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_FALSE(frm->HasValidCounts());
    // The counts are cleared, but the maximum of the last good count and the picture drawn from it
    // remain.
    EXPECT_EQ(frm->Counts(), ByteHistogram{});
    EXPECT_EQ(frm->CountMaximum(), 3) << "the maximum of the last good count stays";
    EXPECT_EQ(PaintBoxPicture(*frm), graph) << "the graph on screen stays";
    EXPECT_EQ(frm->windowTitle(), caption);
    // x = 141 is a different value from 133. An unchanged text therefore shows the label was not
    // rewritten.
    EXPECT_EQ(ReadoutAt(*frm, 141), readout) << "no read-out without valid counts";
}

TEST_F(MainFaults, AnyNameOpensAndCountsLikeAnyOther) {
    const QByteArray bytes("AAB\xFF", 4);
    struct Case { std::string path; const char* why; };
    // The file holds two 'A's, one 'B' and one 0xFF byte, so each name can be checked by the same
    // counts.
    const Case cases[] = {{odd.RawNamed("caf\xE9 \xFF.bin", bytes), "bytes that are not UTF-8"},
                          {odd.RawNamed("two  spaces .bin", bytes), "spaces"},
                          {odd.RawNamed("say \"cheese\" 'now'", bytes), "quotes"},
                          {odd.RawNamed("-n", bytes), "leading dash"},
                          {odd.LongPath(300, bytes), "300 characters"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        SeenBox seen;
        const auto frm = Start(c.path, seen);
        EXPECT_EQ(seen.count, 0);
        EXPECT_EQ(CurrentFile, c.path) << "the bytes of the name go to the system unchanged";
        ASSERT_TRUE(frm->HasValidCounts());
        EXPECT_EQ(frm->Counts()[0x41], 2);
        EXPECT_EQ(frm->Counts()[0xFF], 1);
        // PathToText turns the raw name into the label's text.
        EXPECT_EQ(Find<QLabel>(*frm, "lblFileName")->text(), PathToText(c.path));

        // The same file is opened again through the dialog on a window that starts with no file.
        // The title shows 4 bytes, and a separate Analyze counts the single 'B'.
        const auto chosen = Start("", seen);
        ASSERT_EQ(Open(*chosen, c.path).count, 0);
        EXPECT_EQ(chosen->windowTitle(), QStringLiteral(" Quarvel - File size = 4 bytes"));
        EXPECT_EQ(Analyze(*chosen).count, 0);
        EXPECT_EQ(chosen->Counts()[0x42], 1);
    }
}

TEST_F(MainFaults, LeadingDashAfterTheSeparatorOpensTheFile) {
    odd.RawNamed("-n", QByteArray("ABC"));
    const QString before = QDir::currentPath();
    // After this change of folder, "-n" names the file with no folder in front of it. The folder
    // is restored right after Start, before any assertion can return early.
    ASSERT_TRUE(QDir::setCurrent(odd.Folder()));  // "-n" is then a bare, relative name
    // The "--" tells DesktopArgument to stop reading options, so "-n" after it is returned as the
    // file name.
    const std::string argument = DesktopArgument({"--", "-n"});
    EXPECT_EQ(argument, "-n");
    SeenBox seen;
    const auto frm = Start(argument, seen);
    QDir::setCurrent(before);
    EXPECT_EQ(seen.count, 0);
    EXPECT_EQ(CurrentFile, "-n");
    ASSERT_TRUE(frm->HasValidCounts());
    EXPECT_EQ(frm->Counts()[0x43], 1);
}

TEST_F(MainFaults, EmptyAndOneByteFilesDivideByNothing) {
    struct Case { QByteArray bytes; std::int64_t maxCount; bool graph; const char* readout; const char* why; };
    // Without a graph the paint box shows the panel; a count of 1 of 1 is a full bar.
    const Case cases[] = {{"", 0, false, "Count: 0", "empty file"},
                          {QByteArray(1, '\0'), 0, false, "Count: 0", "one byte, excluded"},
                          {"A", 1, true, "Count: 1", "one byte"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        SeenBox seen;
        const auto frm = Start(odd.Write("small.bin", c.bytes), seen);
        EXPECT_EQ(seen.count, 0);
        ASSERT_TRUE(frm->HasValidCounts());
        EXPECT_EQ(frm->CountMaximum(), c.maxCount);
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        // x = 133 is value 0x41, whose count the readout ends with.
        EXPECT_TRUE(ReadoutAt(*frm, 133).endsWith(QLatin1String(c.readout)));
        EXPECT_EQ(PaintBoxPicture(*frm).pixel(2 * 0x41 + 3, 20), c.graph ? Red : Silver);
    }
}

// Sparse files, made with truncate: no disk. One marked byte lies past 2^32 where there is
// room, one at the very end. The kernel's zero-filling of the holes costs more time than
// the whole rest of the suite, so reads that fall entirely in a hole are answered with
// zeros here, exactly what the kernel would deliver; the marked bytes are read from disk.
std::vector<std::int64_t> Marks;
// Together with Marks, this tells HoleAwareRead where the file ends and which offsets must really
// be read. Each big-file case sets both before counting.
std::int64_t SparseSize = 0;
// The read is cut off at SparseSize, and a read at or past the end returns 0 like end of file. The
// buffer is zero-filled and then each marked byte inside the range is read into place. For
// example, offset 4294967290 with count 16 and a mark at 2^32 puts the disk byte at out[6].
long long HoleAwareRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    const std::int64_t end = std::min(offset + static_cast<std::int64_t>(count), SparseSize);
    if (offset >= end) return 0;
    auto* const out = static_cast<unsigned char*>(buffer);
    std::memset(out, 0, static_cast<std::size_t>(end - offset));
    for (const std::int64_t mark : Marks)
        if (mark >= offset && mark < end && ::pread(fd, out + (mark - offset), 1, mark) != 1) return -1;
    return end - offset;
}
// caption is the grouped size in the title, zeros is the grouped count of zero bytes (size − 2),
// and name becomes the test's name.
struct BigCase { std::int64_t size; const char* caption; const char* zeros; const char* name; };
// The sizes sit on each side of the signed and unsigned 32-bit limits, and one is well past them.
const BigCase BigCases[] = {
    {(std::int64_t{1} << 31) - 1, "2,147,483,647", "2,147,483,645", "Int32Max"},
    {std::int64_t{1} << 31, "2,147,483,648", "2,147,483,646", "TwoGiB"},
    {(std::int64_t{1} << 32) + 1, "4,294,967,297", "4,294,967,295", "FourGiBAndOne"},
    {5 * GiB, "5,368,709,120", "5,368,709,118", "FiveGiB"},
};

class MainBigFiles : public MainFaults, public testing::WithParamInterface<BigCase> {};

TEST_P(MainBigFiles, CountsExactlyInSixtyFourBits) {
    const BigCase& c = GetParam();
    // If the last byte lies past 2^32, the first mark goes at 2^32. Otherwise it goes at size/2.
    // For 2^32 + 1 the last byte is exactly 2^32, so the mark falls at 2^31 and the two marks
    // never coincide.
    const std::int64_t marked = c.size - 1 > (std::int64_t{1} << 32) ? std::int64_t{1} << 32 : c.size / 2;
    const std::string path = odd.Sparse("big.bin", c.size, {{marked, 0x41}, {c.size - 1, 0x41}});
    // These must be the same offsets that Sparse wrote as 0x41, or HoleAwareRead would return
    // zeros where the file has 'A'.
    Marks = {marked, c.size - 1};
    SparseSize = c.size;
    const ReadAtFn systemRead = ReadAtSeam;
    ReadAtSeam = &HoleAwareRead;
    SeenBox seen;
    const auto frm = Start("", seen);
    ASSERT_EQ(Open(*frm, path).count, 0);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral(" Quarvel - File size = ") + QLatin1String(c.caption) +
                                      QStringLiteral(" bytes"));
    // With zero bytes counted, value 0 gets size − 2, a count past 32 bits in the larger cases.
    Find<QCheckBox>(*frm, "cbxNo00")->setChecked(false);
    const SeenBox seen2 = Analyze(*frm);
    ReadAtSeam = systemRead;
    ASSERT_EQ(seen2.count, 0);
    EXPECT_EQ(frm->Counts()[0x00], c.size - 2);
    EXPECT_EQ(frm->Counts()[0x41], 2);
    EXPECT_EQ(frm->CountMaximum(), c.size - 2);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    // x = 3 is value 0, whose readout must print the full 64-bit count with grouping.
    EXPECT_TRUE(ReadoutAt(*frm, 3).endsWith(QStringLiteral("Count: ") + QLatin1String(c.zeros)));
    EXPECT_TRUE(ReadoutAt(*frm, 133).endsWith(QStringLiteral("Count: 2")));
    const QImage picture = PaintBoxPicture(*frm);
    // Value 0 holds the maximum, so its bar starts at row 16, and the row above stays white.
    EXPECT_EQ(picture.pixel(3, 16), Red) << "value 0 has the full bar";
    EXPECT_EQ(picture.pixel(3, 15), White);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainBigFiles, testing::ValuesIn(BigCases),
                         [](const testing::TestParamInfo<BigCase>& info) { return std::string(info.param.name); });

}  // namespace
