// "Analyze !" while its count runs: the windows keep painting, the user's input is dropped
// but for Escape, which cancels, and the file-name bar shows the progress of a long count.
// The count's reads are held at a chosen one, so each check happens while it surely runs.

#include "main/main_window_fixture.h"

#include "core/file_access.h"
#include "document/view_requests.h"
#include "engine/byte_count.h"
#include "main/bar_graph.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Four chunks: one counting thread, reads numbered 0 to 3 in file order.
constexpr std::int64_t FileBytes = 4 * CountChunkBytes;
constexpr std::int64_t Bs = 1000;

QByteArray FourChunks() {
    return QByteArray(static_cast<qsizetype>(FileBytes - Bs), 'A') + QByteArray(static_cast<qsizetype>(Bs), 'B');
}

// The read numbered HoldAtRead waits, once started, until the test lets it go (or 20 s
// have passed, so a window that never lets the test act fails instead of hanging). From
// FailAfterHold on, that read and all later ones fail as on a bad disk.
std::atomic<int> ReadsStarted{0};
std::atomic<int> HoldAtRead{-1};
std::atomic<bool> Holding{false};
std::atomic<bool> LetGo{false};
std::atomic<bool> FailAfterHold{false};
long long HeldRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (ReadsStarted.fetch_add(1) == HoldAtRead.load()) {
        Holding = true;
        for (int waited = 0; waited < 20'000 && !LetGo.load(); ++waited) std::this_thread::sleep_for(1ms);
        Holding = false;
    }
    if (FailAfterHold.load()) {
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

int ThreadsRunning() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

class CountWait : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        savedRead = ReadAtSeam;
        ReadAtSeam = &HeldRead;
        HoldAtRead = -1;
        FailAfterHold = false;
    }
    void TearDown() override {
        ReadAtSeam = savedRead;
        HoldAtRead = -1;
        FailAfterHold = false;
        MainWindowTest::TearDown();
    }

    // A shown window that has counted `bytes` (so a graph is up); the name is long enough
    // to reach under the left half of the bar.
    std::unique_ptr<TfrmMain> Counted(const QByteArray& bytes) {
        SeenBox seen;
        auto frm = Start(files.Write(QStringLiteral("a-name-long-enough-to-reach-under-the-fill.bin"), bytes), seen);
        EXPECT_EQ(seen.count, 0);
        EXPECT_TRUE(frm->HasValidCounts());
        frm->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        return frm;
    }

    // Clicks "Analyze !"; once the count holds at read `holdAt`, calls `whileHeld` on this
    // thread (inside the window's wait) every few milliseconds until it returns true, then
    // lets the count go on. Returns the boxes the click showed.
    SeenBox AnalyzeHolding(TfrmMain& frm, int holdAt, const std::function<bool()>& whileHeld) {
        ReadsStarted = 0;
        LetGo = false;
        HoldAtRead = holdAt;
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (Holding.load() && !LetGo.load() && whileHeld()) {
                acted = true;
                LetGo = true;
            }
        });
        poll.start(2);
        sinceClick.start();
        const SeenBox seen = Analyze(frm);
        HoldAtRead = -1;
        LetGo = true;
        EXPECT_TRUE(acted) << "the test never got to act while the count ran";
        return seen;
    }

    // The file-name bar (the shape and the label on it) as the screen shows it.
    static QImage BarPicture(TfrmMain& frm) {
        return frm.grab(Find(frm, "shpPath")->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    ReadAtFn savedRead = nullptr;
    QElapsedTimer sinceClick;
};

TEST_F(CountWait, WindowsPaintWhileTheCountRuns) {
    const auto frm = Counted(QByteArray("AB"));
    ASSERT_EQ(Open(*frm, files.Write(QStringLiteral("four-chunks.bin"), FourChunks())).count, 0);
    QWidget* const box = Find(*frm, "PaintBox");
    int paints = 0;
    struct PaintCounter final : QObject {
        int& paints;
        explicit PaintCounter(int& paints) : paints(paints) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter(paints);
    box->installEventFilter(&counter);
    int paintsAsked = -1;
    const SeenBox seen = AnalyzeHolding(*frm, 1, [&] {
        if (paintsAsked < 0) {
            paintsAsked = paints;
            box->update();  // as when the window is uncovered
        }
        return paints > paintsAsked;
    });
    box->removeEventFilter(&counter);
    EXPECT_GT(paints, paintsAsked) << "the paint box was painted while the count was held";
    EXPECT_EQ(seen.count, 0);
    ASSERT_TRUE(frm->HasValidCounts());
    EXPECT_EQ(frm->Counts()[0x41], FileBytes - Bs);
    EXPECT_EQ(frm->Counts()[0x42], Bs);
}

TEST_F(CountWait, InputIsDroppedUntilTheCountEnds) {
    const auto frm = Counted(FourChunks());
    QPushButton other(QStringLiteral("stands for the pattern and about windows"));
    other.show();
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    frm->chooseFile = [&](QWidget*, const OpenRequest& request) {
        requests.push_back(request);
        return QByteArray();
    };
    auto* const ana = Find<QPushButton>(*frm, "btnAna");
    auto* const no00 = Find<QCheckBox>(*frm, "cbxNo00");
    auto* const noFF = Find<QCheckBox>(*frm, "cbxNoFF");
    bool closed = true;
    const int threadsBefore = ThreadsRunning();

    const SeenBox seen = AnalyzeHolding(*frm, 2, [&] {
        QTest::mouseClick(ana, Qt::LeftButton);                                // a second count
        QTest::keyClick(ana, Qt::Key_Space);                                   // the same by key
        QTest::mouseClick(Find(*frm, "btnOpen"), Qt::LeftButton);              // the dialog
        QTest::mouseClick(Find(*frm, "lblFileName"), Qt::LeftButton);          // the dialog again
        QTest::mouseClick(no00, Qt::LeftButton);                               // the exclusions
        QTest::keyClick(noFF, Qt::Key_Space);
        QTest::mouseClick(&other, Qt::LeftButton);                             // another window
        closed = frm->close();                                                 // the window itself
        return true;
    });

    EXPECT_EQ(ReadsStarted.load(), 4) << "one count of four chunks, no second one after it";
    EXPECT_TRUE(requests.empty()) << "no dialog was asked for";
    EXPECT_TRUE(no00->isChecked());
    EXPECT_FALSE(noFF->isChecked());
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(seen.count, 0);
    ASSERT_TRUE(frm->HasValidCounts()) << "no key but Escape cancels";
    EXPECT_EQ(frm->Counts()[0x41], FileBytes - Bs);
    EXPECT_EQ(ThreadsRunning(), threadsBefore);

    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1) << "input reaches the windows again after the count";
}

TEST_F(CountWait, EscapeCancelsAtEveryStageAndTheNextCountStartsOver) {
    struct Case { int holdAt; const char* why; };
    const Case cases[] = {{0, "before the first chunk is counted"},
                          {2, "in the middle"},
                          {3, "at the last chunk, its bytes all read"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        const auto frm = Counted(FourChunks());
        const std::int64_t maxCount = frm->CountMaximum();
        const QImage graph = PaintBoxPicture(*frm);
        const QImage bar = BarPicture(*frm);
        const QString readout = Find<QLabel>(*frm, "lblByte")->text();
        const int threadsBefore = ThreadsRunning();

        Qt::CursorShape cursorWhileCounting = Qt::ArrowCursor;
        const SeenBox seen = AnalyzeHolding(*frm, c.holdAt, [&] {
            cursorWhileCounting = ScreenCursor();
            QTest::keyClick(frm.get(), Qt::Key_Escape);
            return true;
        });

        EXPECT_EQ(cursorWhileCounting, Qt::WaitCursor);
        EXPECT_EQ(seen.count, 0) << "no box for a cancel";
        EXPECT_LE(ReadsStarted.load(), c.holdAt + 1) << "no chunk read after the cancel";
        EXPECT_FALSE(frm->HasValidCounts());
        EXPECT_EQ(frm->Counts(), ByteHistogram{});
        EXPECT_EQ(frm->CountMaximum(), maxCount);
        EXPECT_EQ(PaintBoxPicture(*frm), graph) << "the graph stays as it was";
        EXPECT_EQ(BarPicture(*frm), bar);
        EXPECT_EQ(Find<QLabel>(*frm, "lblByte")->text(), readout);
        EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
        EXPECT_EQ(ThreadsRunning(), threadsBefore) << "no thread left running";

        ReadsStarted = 0;
        EXPECT_EQ(Analyze(*frm).count, 0);
        EXPECT_EQ(ReadsStarted.load(), 4) << "the next count reads from the start";
        ASSERT_TRUE(frm->HasValidCounts());
        EXPECT_EQ(frm->Counts()[0x41], FileBytes - Bs);
        EXPECT_EQ(frm->Counts()[0x42], Bs);
    }
}

// Seconds: each case holds the count past the half second after which the bar fills.
class CountProgressBar : public CountWait {};

TEST_F(CountProgressBar, FillsAfterHalfASecondAndIsRestoredHoweverTheCountEnds) {
    enum End { Ends, EscapePressed, ReadFails };
    struct Case { End end; int boxes; bool valid; const char* why; };
    const Case cases[] = {{Ends, 0, true, "the count ends"},
                          {EscapePressed, 0, false, "Escape"},
                          {ReadFails, 1, false, "a read fails: the box"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        FailAfterHold = false;
        const auto frm = Counted(FourChunks());
        const QImage designed = BarPicture(*frm);
        QWidget* const label = Find(*frm, "lblFileName");
        const QPoint at = label->geometry().topLeft() - Find(*frm, "shpPath")->geometry().topLeft();
        const QRgb sky = designed.pixel(at);
        const QRgb shade = 0xFF748DA8;  // sky blue at 70 %
        ASSERT_EQ(sky, 0xFFA6CAF0);
        const int half = label->width() / 2;  // two chunks of four counted

        QImage early, during;
        qint64 earlyAt = 0;
        const SeenBox seen = AnalyzeHolding(*frm, 2, [&] {
            if (early.isNull()) {
                earlyAt = sinceClick.elapsed();
                early = BarPicture(*frm);
            }
            if (sinceClick.elapsed() < 700) return false;
            during = BarPicture(*frm);
            // A loaded machine may be late with the window's next look at the progress.
            if (during == designed && sinceClick.elapsed() < 5000) return false;
            if (c.end == EscapePressed) QTest::keyClick(frm.get(), Qt::Key_Escape);
            if (c.end == ReadFails) FailAfterHold = true;
            return true;
        });

        if (earlyAt < 400) {
            EXPECT_EQ(early, designed) << "nothing shows in the first half second";
        }
        ASSERT_FALSE(during.isNull());
        // The label's top row holds no text: the fill ends exactly at half the width.
        EXPECT_EQ(during.pixel(at.x(), at.y()), shade);
        EXPECT_EQ(during.pixel(at.x() + half - 1, at.y()), shade);
        EXPECT_EQ(during.pixel(at.x() + half, at.y()), sky);
        EXPECT_EQ(during.pixel(at.x() + label->width() - 1, at.y()), sky);
        EXPECT_EQ(during.pixel(at.x(), at.y() - 1), sky) << "only the label is filled";
        // The name is painted over the fill: its black pixels stay black.
        int blackUnderFill = 0;
        for (int y = at.y(); y < at.y() + label->height(); ++y)
            for (int x = at.x(); x < at.x() + half; ++x)
                if (designed.pixel(x, y) == 0xFF000000) {
                    ++blackUnderFill;
                    ASSERT_EQ(during.pixel(x, y), 0xFF000000) << x << ", " << y;
                }
        EXPECT_GT(blackUnderFill, 0) << "the name reaches under the fill";

        EXPECT_EQ(BarPicture(*frm), designed) << "the bar as designed again";
        EXPECT_EQ(seen.count, c.boxes);
        EXPECT_EQ(frm->HasValidCounts(), c.valid);
    }
}

// The double click's search for the next byte of a value waits as the count does: the same
// fill of the file-name bar once half a second has passed, the same Escape. Seconds: each
// case holds the search past that half second.
class SearchProgressBar : public CountWait {};

TEST_F(SearchProgressBar, FillsAsTheCountDoesAndEscapeStopsIt) {
    constexpr std::int64_t Piece = std::int64_t{1} << 20;  // the search reads a MiB at a time
    QByteArray bytes(static_cast<qsizetype>(4 * Piece), 'A');
    bytes[static_cast<qsizetype>(4 * Piece - 1)] = 'B';
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "found");
        ResetSharedState();
        const auto frm = Counted(bytes);
        const QImage designed = BarPicture(*frm);
        QWidget* const label = Find(*frm, "lblFileName");
        const QPoint at = label->geometry().topLeft() - Find(*frm, "shpPath")->geometry().topLeft();
        const QRgb sky = designed.pixel(at);
        const QRgb shade = 0xFF748DA8;  // sky blue at 70 %
        const int half = label->width() / 2;  // two pieces of four looked at
        QSignalSpy wanted(&ViewRequests::Shared(), &ViewRequests::OffsetWanted);

        ReadsStarted = 0;
        LetGo = false;
        HoldAtRead = 2;
        QImage during;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (!Holding.load() || LetGo.load() || sinceClick.elapsed() < 700) return;
            during = BarPicture(*frm);
            if (during == designed && sinceClick.elapsed() < 5000) return;  // a loaded machine is late
            cursor = ScreenCursor();
            if (escape) QTest::keyClick(frm.get(), Qt::Key_Escape);
            acted = true;
            LetGo = true;
        });
        poll.start(2);
        sinceClick.start();
        QTest::mouseDClick(Find(*frm, "PaintBox"), Qt::LeftButton, {}, QPoint(GraphCopyOffset + BarColumn('B'), 150));
        HoldAtRead = -1;
        LetGo = true;

        ASSERT_TRUE(acted) << "the test never got to act while the search ran";
        EXPECT_EQ(cursor, Qt::WaitCursor);
        EXPECT_EQ(during.pixel(at.x(), at.y()), shade);
        EXPECT_EQ(during.pixel(at.x() + half - 1, at.y()), shade);
        EXPECT_EQ(during.pixel(at.x() + half, at.y()), sky);
        EXPECT_EQ(BarPicture(*frm), designed) << "the bar as designed again";
        if (escape) {
            EXPECT_TRUE(wanted.isEmpty()) << "nothing is shown after a cancel";
            EXPECT_EQ(ReadsStarted.load(), 3) << "no piece read after it";
        } else {
            ASSERT_EQ(wanted.size(), 1);
            EXPECT_EQ(wanted[0][0].toLongLong(), 4 * Piece - 1);
        }
    }
}

}  // namespace
