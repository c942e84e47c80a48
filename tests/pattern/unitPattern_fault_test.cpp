// The pattern window pointed at what users really open and driven the way users drive it:
// files past every 32-bit limit paged to their last byte, panes with no room for a cell,
// files that shrink or fail while they are drawn, a window hidden and shown while a build
// runs, buffers that cannot be had. It must never read released or missing bytes, never draw
// outside its picture, and always end a build cleanly.

#include "pattern/pattern_window_fixture.h"

#include "core/file_access.h"
#include "forms/screen_cursor.h"
#include "support/odd_files.h"

#include <QToolTip>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// A 64-bit constant keeps the 5 GiB size below from overflowing.
constexpr std::int64_t GiB = std::int64_t{1} << 30;
constexpr int PageCells = 144;  // 12 × 12 cells of 60 px on the 720 × 720 pane

// Reads that fall entirely in a hole of a sparse file are answered with the zeros the
// kernel would deliver (its zero-filling of gigabytes would dominate the suite's time);
// the marked bytes are read from disk.
std::vector<std::int64_t> Marks;
// The length the seam treats as the file's end; reads are clipped to it, as pread clips reads at
// the end of a file.
std::int64_t SparseSize = 0;
// Works as pread does: 0 at or past the end, a short count near it, -1 if a marked byte cannot be
// read. For offset size - 144 and count 144, it zeroes 144 bytes and reads only the last one from
// disk.
long long HoleAwareRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    const std::int64_t end = std::min(offset + static_cast<std::int64_t>(count), SparseSize);
    if (offset >= end) return 0;
    auto* const out = static_cast<unsigned char*>(buffer);
    std::memset(out, 0, static_cast<std::size_t>(end - offset));
    for (const std::int64_t mark : Marks)
        if (mark >= offset && mark < end && ::pread(fd, out + (mark - offset), 1, mark) != 1) return -1;
    return end - offset;
}

// Swaps the read seam for the object's lifetime and puts the saved one back on scope exit, even
// when a failed ASSERT returns early.
struct SeamSwap {
    explicit SeamSwap(ReadAtFn read) : saved(ReadAtSeam) { ReadAtSeam = read; }
    ~SeamSwap() { ReadAtSeam = saved; }
    const ReadAtFn saved;
};

class PatternFaults : public PatternWindowTest {
protected:
    // The read-out for the mouse at `at`; empty when there is none.
    QString HintAt(QPoint at) {
        // The read-out is the pane's tooltip, set by the mouse move.
        MoveMouse(at);
        return Pane()->toolTip();
    }
    SeenBox Next() {
        return AnswerBoxes([this] { PressNext(); });
    }
    // The signs of a build that ended: not busy, the Go button's text back, Exit and the radio
    // group enabled, and the arrow cursor.
    void ExpectIdle() {
        EXPECT_FALSE(frm->IsBusy());
        EXPECT_EQ(Go()->text(), QStringLiteral("Go !"));
        EXPECT_TRUE(Find("btnExit")->isEnabled());
        EXPECT_TRUE(Find("RadioGroup1")->isEnabled());
        EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    }
    // Makes the unusual files the tests open: sparse files, FIFOs, sockets, broken links and odd
    // names.
    OddFiles odd;
};

struct BigCase {
    std::int64_t size;
    const char* range;     // the end of the final caption on the last page, which fits: the
                           // bracket then names the whole file twice
    const char* label;     // the page label there
    // Counted from 1, as the read-out prints them. For 2^31 - 1 bytes the last page starts at
    // 2,147,483,646 / 144 * 144 = 2,147,483,520; offset 126 in it is row 126 / 12 = 10 and column
    // 6 from 0, so column 7, row 11.
    int col, row;          // the cell of the last byte
    const char* lastHint;  // its read-out
    const char* name;
};
// The sizes sit on each side of the 32-bit signed and unsigned limits, with one case well past
// them.
const BigCase BigCases[] = {
    {(std::int64_t{1} << 31) - 1, "12x11 (2,147,483,647 of 2,147,483,647 bytes) - 60x60 - 2,147,483,521-2,147,483,647",
     "Page: 14913081/14913081", 7, 11,
     "Offset (hex): 7FFFFFFEh\nOffset (dec): 2147483646d\nByte No.    : 2,147,483,647\nValue: 7Ah - 122d - \"z\"\n"
     "Col: 7 - Row: 11",
     "Int32Max"},
    {std::int64_t{1} << 31, "12x11 (2,147,483,648 of 2,147,483,648 bytes) - 60x60 - 2,147,483,521-2,147,483,648",
     "Page: 14913081/14913081", 8, 11,
     "Offset (hex): 7FFFFFFFh\nOffset (dec): 2147483647d\nByte No.    : 2,147,483,648\nValue: 7Ah - 122d - \"z\"\n"
     "Col: 8 - Row: 11",
     "TwoGiB"},
    {(std::int64_t{1} << 32) + 1, "12x10 (4,294,967,297 of 4,294,967,297 bytes) - 60x60 - 4,294,967,185-4,294,967,297",
     "Page: 29826162/29826162", 5, 10,
     "Offset (hex): 100000000h\nOffset (dec): 4294967296d\nByte No.    : 4,294,967,297\nValue: 7Ah - 122d - \"z\"\n"
     "Col: 5 - Row: 10",
     "FourGiBAndOneByPages"},
    {5 * GiB, "12x3 (5,368,709,120 of 5,368,709,120 bytes) - 60x60 - 5,368,709,089-5,368,709,120", "Page: 37282703/37282703", 8, 3,
     "Offset (hex): 13FFFFFFFh\nOffset (dec): 5368709119d\nByte No.    : 5,368,709,120\nValue: 7Ah - 122d - \"z\"\n"
     "Col: 8 - Row: 3",
     "FiveGiBByPages"},
};

class PatternBigFiles : public PatternFaults, public testing::WithParamInterface<BigCase> {};

TEST_P(PatternBigFiles, PagingReachesTheLastByteWithExactNumbers) {
    const BigCase& c = GetParam();
    // Rounds the last byte's offset down to a whole number of pages, which gives the start of the
    // page that holds it.
    const std::int64_t last = (c.size - 1) / PageCells * PageCells;  // start of the page holding the last byte
    CurrentFile = odd.Sparse("big.bin", c.size, {{c.size - 1, 0x7A}});
    // The globals are set before the seam is swapped in, because the build's first read already
    // goes through HoleAwareRead.
    Marks = {c.size - 1};
    SparseSize = c.size;
    const SeamSwap seam(&HoleAwareRead);
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    ChooseCellSize(Size60);
    const SeenBox tooBig = Build();
    ASSERT_EQ(tooBig.count, 1);
    EXPECT_EQ(tooBig.caption, QStringLiteral("Too big"));
    EXPECT_TRUE(tooBig.text.endsWith(QStringLiteral(" bytes\r\nTruncating ") +
                                     QLocale().toString(c.size - PageCells) + QStringLiteral(" bytes.")));
    EXPECT_EQ(frm->PageStepBytes(), PageCells);

    // Starting one page before the last, a single Next reaches it without paging through millions
    // of pages.
    PatternPage = last - PageCells;
    ASSERT_EQ(Next().count, 0);
    EXPECT_EQ(PatternPage, last);
    EXPECT_TRUE(frm->windowTitle().endsWith(QLatin1String(c.range))) << frm->windowTitle().toStdString();
    EXPECT_EQ(PageText(), QLatin1String(c.label));
    const QImage picture = Picture();
    EXPECT_EQ(Cell(picture, c.col - 1, c.row - 1, 60), Colour(1, 0x7A)) << "the last byte";
    EXPECT_EQ(Cell(picture, c.col - 2, c.row - 1, 60), Colour(1, 0x00)) << "the byte before it";
    EXPECT_EQ(Cell(picture, c.col, c.row - 1, 60), Background) << "nothing past the end";
    // The mouse goes to the middle of the cell: 60 * (col - 1) + 30 pixels across.
    EXPECT_EQ(HintAt(QPoint(60 * (c.col - 1) + 30, 60 * (c.row - 1) + 30)), QLatin1String(c.lastHint));
    EXPECT_EQ(HintAt(QPoint(60 * c.col + 30, 60 * (c.row - 1) + 30)), QString()) << "past the last byte";

    // A second Next must neither move nor build past the end of a file whose size is not a
    // multiple of the page.
    ASSERT_EQ(Next().count, 0);
    EXPECT_EQ(PatternPage, last) << "no page after the last";
    ExpectIdle();
}

// The case's name becomes the test's name, so a failure says which size failed.
INSTANTIATE_TEST_SUITE_P(Sizes, PatternBigFiles, testing::ValuesIn(BigCases),
                         [](const testing::TestParamInfo<BigCase>& info) { return std::string(info.param.name); });

TEST_F(PatternFaults, WhatIsNoReadableFileIsNotFoundAtOnce) {
    struct Case { std::string path; const char* why; };
    const Case cases[] = {{odd.Fifo(), "FIFO with no writer"},
                          {"/dev/zero", "endless device"},
                          {"/dev/urandom", "random device"},
                          {odd.Socket(), "Unix socket"},
                          {odd.BrokenLink(), "broken symlink"},
                          {odd.LinkLoop(), "symlink loop"},
                          {"", "no file at all"}};
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CurrentFile = c.path;
        // Each path must end in the error box at once; the window stays idle and loads nothing.
        const SeenBox seen = Build();  // a load that waited for data would hang here
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.text, QStringLiteral("File not found !"));
        EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
        EXPECT_FALSE(frm->IsLoaded());
        ExpectIdle();
    }
}

TEST_F(PatternFaults, AnyNameLoadsAndIsShownInTheCaption) {
    struct Case { std::string name; const char* shown; const char* why; };
    const Case cases[] = {{"caf\xC3\xA9 \xFF.bin", "caf\u00E9 \uFFFD.bin", "bytes that are not UTF-8"},
                          {"-n", "-n", "leading dash"},
                          {"say \"cheese\" 'now'", "say \"cheese\" 'now'", "quotes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        // The name is written as raw bytes; the caption must show the bytes that are not UTF-8 as
        // U+FFFD and the rest unchanged.
        CurrentFile = odd.RawNamed(c.name, QByteArray(20, '\xFF'));
        frm->show();
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Pattern Analyzer - ") + QString::fromUtf8(c.shown) +
                                          QStringLiteral(" - 720x720"));
        ChooseCellSize(Size60);
        ASSERT_EQ(Build().count, 0);
        // The twentieth byte is offset 19, which is 12 + 7: column 7, row 1, counting from 0.
        EXPECT_EQ(Cell(Picture(), 7, 1, 60), RygGreen) << "the twentieth byte";
    }
}

TEST_F(PatternFaults, PaneWithNoRoomForACellDrawsNothingAndDividesByNothing) {
    struct Case { QSize pane; int item; const char* why; };
    const Case cases[] = {{{0, 0}, Auto, "no pane at all (no usable screen)"},
                          {{59, 720}, Size60, "narrower than the cell"},
                          {{720, 59}, Size60, "lower than the cell"},
                          {{720, 0}, Auto, "no height"},
                          {{1, 1}, Auto, "a single pixel"},
                          {{7, 5}, Size1, "a few pixels, one-pixel cells"}};
    Open(Counting(100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fixed size makes the pane keep exactly this size, even at 0 x 0, during the build.
        Pane()->setFixedSize(c.pane);
        ChooseCellSize(c.item);
        const SeenBox seen = Build();
        EXPECT_LE(seen.count, 1) << "at most the Too big notice, once per run";
        if (seen.count == 1) {
            EXPECT_EQ(seen.caption, QStringLiteral("Too big"));
        }
        EXPECT_EQ(frm->Picture().size(), c.pane.isEmpty() ? QSize(0, 0) : c.pane);
        // The widened product of columns and cell size must stay within the pane, so no cell lands
        // outside the picture.
        EXPECT_LE(std::int64_t{frm->Columns()} * frm->UsedCellSize(), c.pane.width());
        EXPECT_LE(frm->Rows() * frm->UsedCellSize(), c.pane.height());
        EXPECT_TRUE(PageText().startsWith(QStringLiteral("Page: ")));
        // The read-outs are thrown away; the points include the corner one past the pane, and
        // asking there must not fail.
        for (const QPoint at : {QPoint(0, 0), QPoint(3, 2), QPoint(c.pane.width(), c.pane.height())}) HintAt(at);
        ExpectIdle();
    }
    // The pane is given back its usual size, so the last build shows that drawing still works
    // after the empty panes.
    Pane()->setFixedSize(PaneWidth, PaneHeight);
    ChooseCellSize(Size60);
    ASSERT_EQ(Build().count, 0);
    EXPECT_EQ(Cell(Picture(), 1, 0, 60), Colour(1, 1)) << "an ordinary pane draws again";
}

TEST_F(PatternFaults, EmptyAndOneByteFilesDivideByNothing) {
    struct Case { QByteArray bytes; int item; const char* label; bool hint; const char* why; };
    // An empty file is labelled "1/0": no pages, yet the first is shown.
    const Case cases[] = {{"", Auto, "Page: 1/0", false, "empty, auto"},
                          {"", Size1, "Page: 1/0", false, "empty, 1 x 1"},
                          {"", Size60, "Page: 1/0", false, "empty, 60 x 60"},
                          {"A", Auto, "Page: 1/1", true, "one byte, auto"},
                          {"A", Size1, "Page: 1/1", true, "one byte, 1 x 1"},
                          {"A", Size60, "Page: 1/1", true, "one byte, 60 x 60"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        Open(c.bytes);
        ChooseCellSize(c.item);
        ASSERT_EQ(Build().count, 0);
        EXPECT_EQ(PageText(), QLatin1String(c.label));
        EXPECT_EQ(HintAt(QPoint(0, 0)).startsWith(QStringLiteral("Offset (hex): 00h\n")), c.hint);
        // (60, 60) lies past the only byte at every cell size tried here, so no read-out.
        EXPECT_EQ(HintAt(QPoint(60, 60)), QString()) << "past the only byte";
        ASSERT_EQ(Next().count, 0);
        EXPECT_EQ(PatternPage, 0) << "nothing to page to";
        ExpectIdle();
    }
}

TEST_F(PatternFaults, ExactlyOnePaneFitsAndOneByteMorePagesToIt) {
    // At one-pixel cells a 720 x 720 pane holds exactly this many bytes.
    constexpr int Pane = PaneWidth * PaneHeight;  // 518,400 one-pixel cells
    QByteArray bytes(Pane + 1, '\x80');
    bytes[Pane] = '\xFF';
    // Exactly one pane's worth of bytes must fit with no box, at the smallest cell size.
    Open(bytes.left(Pane));
    ASSERT_EQ(Build().count, 0) << "one pane fits at 1 × 1";
    EXPECT_EQ(frm->UsedCellSize(), 1);
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/1"));
    EXPECT_EQ(Picture().pixel(PaneWidth - 1, PaneHeight - 1), Ryg80) << "the last pixel is the last byte";

    // Hiding drops the loaded bytes, so the next build reads the longer file and does not reuse
    // the shorter one.
    frm->hide();  // the next showing reads the file again
    Open(bytes);
    const SeenBox tooBig = Build();
    ASSERT_EQ(tooBig.count, 1);
    EXPECT_TRUE(tooBig.text.contains(QStringLiteral("\r\nThe pane is only 720x720 pixels now,\r\n")));
    EXPECT_EQ(PageText(), QStringLiteral("Page: 1/2"));
    ASSERT_EQ(Next().count, 0);
    EXPECT_EQ(PatternPage, Pane);
    EXPECT_EQ(PageText(), QStringLiteral("Page: 2/2"));
    // The single byte past the pane is the FFh one written above, alone on page 2.
    EXPECT_EQ(Picture().pixel(0, 0), RygGreen);
    EXPECT_EQ(Picture().pixel(1, 0), Background);
    EXPECT_TRUE(HintAt(QPoint(0, 0)).startsWith(QStringLiteral("Offset (hex): 7E900h\nOffset (dec): 518400d\n"
                                                               "Byte No.    : 518,401\n")));
    EXPECT_EQ(HintAt(QPoint(1, 0)), QString());
    ASSERT_EQ(Next().count, 0);
    // The second page holds one byte; Next must not add a page after it.
    EXPECT_EQ(PatternPage, Pane) << "no empty page after a file that is not a whole number of pages";
}

// Another program cuts the file to 50 bytes after it was measured, before its first read.
std::string Shrinking;
// Makes the file be cut only once: std::exchange returns the old false on the first read alone.
bool Cut = false;
long long CutThenRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    // The result of truncate is thrown away on purpose; the test checks only what the window does
    // with the shorter file.
    if (!std::exchange(Cut, true)) (void)!::truncate(Shrinking.c_str(), 50);
    return ::pread(fd, buffer, count, offset);
}

// Every read fails with EIO and nothing is delivered.
long long FailingRead(int, void*, std::size_t, std::int64_t) {
    errno = EIO;
    return -1;
}

// A file that shrank is as long as what could be read: the page shows only the bytes
// delivered, laid out for that length. A page that now starts past the file's end is not
// the file: it is reported, and nothing of it is drawn.
TEST_F(PatternFaults, FileThatShrinksShowsOnlyTheBytesDelivered) {
    struct Case { int size; int item; bool nextPage; bool reported; const char* why; };
    const Case cases[] = {{100, Size60, false, false, "shrinks before the first page is read"},
                          {1000, Auto, false, false, "the same, auto: the size for 50 bytes is chosen"},
                          {300, Size60, true, true, "shrinks below the start of the next page"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        Open(Filled(c.size, '\xFF'));
        ChooseCellSize(c.item);
        // Paging needs a first build to learn the step; the cut then comes during Next.
        if (c.nextPage) {
            ASSERT_LE(Build().count, 1) << "Too big, once per run";
        }
        const QString caption = frm->windowTitle();
        const QString label = PageText();
        Shrinking = CurrentFile;
        // Reset for each case, so the next build truncates again.
        Cut = false;
        SeenBox seen;
        {
            // The cutting seam stays in place only for this build or page step; the later checks
            // read nothing through it.
            const SeamSwap seam(&CutThenRead);
            seen = c.nextPage ? Next() : Build();
        }
        ExpectIdle();
        // 300 bytes cut to 50 leave the next page's start, 144, past the end, so that page is
        // reported and nothing is kept.
        if (c.reported) {
            EXPECT_EQ(seen.count, 1);
            EXPECT_EQ(seen.text, QStringLiteral("File not found !"));
            EXPECT_FALSE(frm->IsDrawn());
            EXPECT_FALSE(frm->IsLoaded()) << "the next build opens the file again";
            EXPECT_EQ(frm->windowTitle(), caption) << "no caption names bytes that were not shown";
            EXPECT_EQ(PageText(), label);
            EXPECT_EQ(HintAt(QPoint(90, 270)), QString());
            continue;
        }
        ASSERT_EQ(seen.count, 0);
        const QImage picture = Picture();
        // With 12 columns, offset 49 is row 4, column 1, its read-out "Byte No. 50"; offset 50,
        // the next cell, was never delivered.
        EXPECT_EQ(Cell(picture, 1, 4, 60), RygGreen) << "byte 49";
        EXPECT_EQ(Cell(picture, 2, 4, 60), Background) << "byte 50 was never delivered";
        EXPECT_TRUE(HintAt(QPoint(90, 270)).contains(QStringLiteral("Byte No.    : 50\n")));
        EXPECT_EQ(HintAt(QPoint(150, 270)), QString()) << "no read-out of a byte that is not there";
        EXPECT_TRUE(frm->windowTitle().endsWith(QStringLiteral("(50 of 50 bytes) - 60x60 - 1-50")))
            << frm->windowTitle().toStdString();
        EXPECT_EQ(frm->LoadedSize(), 50);
        EXPECT_EQ(frm->UsedCellSize(), 60);
    }
}

// A read that fails, of the first page or of a later one (here the next page): the box,
// and nothing drawn, captioned or labelled as if it were the file.
TEST_F(PatternFaults, FileThatCannotBeReadGivesTheErrorBoxAndNothingElse) {
    struct Case { const char* why; bool paging; QRgb firstCell; };
    // For the paging case, the counting file's byte 144 shows that the rebuild draws the page the
    // failed Next was moving to.
    const Case cases[] = {{"the first page", false, Ryg7F}, {"the next page", true, Colour(1, 144)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frm->hide();
        Open(c.paging ? Counting(300) : Filled(30, '\x7F'));
        ChooseCellSize(Size60);
        if (c.paging) {
            ASSERT_LE(Build().count, 1) << "Too big, once per run";
        }
        const QString caption = frm->windowTitle();
        const QString label = PageText();
        SeenBox seen;
        {
            const SeamSwap seam(&FailingRead);
            seen = c.paging ? Next() : Build();
        }
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.text, QStringLiteral("File not found !"));
        EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        // Only the arrow cursor is seen while the box is up, never a busy cursor.
        EXPECT_EQ(seen.cursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor});
        EXPECT_FALSE(frm->IsLoaded());
        EXPECT_FALSE(frm->IsDrawn());
        EXPECT_EQ(frm->windowTitle(), caption);
        EXPECT_EQ(PageText(), label);
        ExpectIdle();
        ASSERT_EQ(Build().count, 0) << "the next click reads it again";
        EXPECT_EQ(Cell(Picture(), 0, 0, 60), c.firstCell);
    }
}

TEST_F(PatternFaults, HiddenDuringABuildThenShownAndBuiltAgain) {
    Open(Filled(60, '\xFF'));
    ChooseCellSize(Size60);
    // Hiding in the middle of the build lets the build end, and the bytes are released only
    // afterwards.
    DuringBuild(1, [this] { frm->hide(); });
    ASSERT_EQ(Build().count, 0);
    EXPECT_FALSE(frm->IsLoaded()) << "the bytes went when the build had ended";
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    DuringBuild(2, [this] { frm->hide(); frm->show(); });
    ASSERT_EQ(Build().count, 0);
    // The build cut short by the hide and show is followed by a full one, which must read the
    // whole page again.
    ASSERT_EQ(Build().count, 0);
    EXPECT_TRUE(frm->IsLoaded());
    // Cell 11 of row 4 is offset 59, the last of the 60 bytes.
    EXPECT_EQ(Cell(Picture(), 11, 4, 60), RygGreen) << "the whole page, read again";
    ExpectIdle();
}

TEST_F(PatternFaults, PageBufferThatCannotBeHadGivesTheMemoryBox) {
    Open(Counting(100));
    ChooseCellSize(Size60);
    // Every allocation the seam is asked about fails, so the page buffer cannot be had.
    AllocationFailsSeam = [](std::size_t) { return true; };
    const SeenBox seen = Build();
    // The seam is cleared right after the build, so the later build here and later tests can
    // allocate.
    AllocationFailsSeam = nullptr;
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.cursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor}) << "no hourglass over the box";
    EXPECT_EQ(seen.text, QStringLiteral("Can\u00B4t allocate memory !"));
    EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_FALSE(frm->IsDrawn());
    ExpectIdle();
    ASSERT_EQ(Build().count, 0) << "with memory again, the same file draws";
    // Offset 2 * 12 + 3 = 27 in the counting file shows the whole page was drawn this time.
    EXPECT_EQ(Cell(Picture(), 3, 2, 60), Colour(1, 27));
}

}  // namespace
