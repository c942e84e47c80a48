// The entropy profile window: the exported plot's pixels at the window's size, made off the
// GUI thread and stopped at once, clicks mapped to offsets, and the pattern page's band.

#include "profile/entropy_window.h"

#include "core/text_format.h"
#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "profile/entropy_plot.h"
#include "profile/signature_ticks.h"
#include "support/odd_files.h"
#include "support/temp_files.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void WaitUntilDone(const TfrmEntropyProfile& window) {
    QElapsedTimer timer;
    timer.start();
    while (window.Running() && timer.elapsed() < 20000) QTest::qWait(10);
    ASSERT_FALSE(window.Running());
}

TEST(EntropyWindow, ShowsTheExportedPlotAtItsOwnSize) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("halves.bin"), QByteArray(40000, '\0') + Scrambled(60000, 3));
    TfrmEntropyProfile window;
    window.resize(700, 320);
    Document::Shared().Choose(file, 100000);
    window.ShowFile();
    WaitUntilDone(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Entropy profile - halves.bin"));
    EXPECT_EQ(window.Blocks().size(), 98u);  // 1 KiB blocks
    EXPECT_FALSE(window.findChild<QProgressBar*>()->isVisible());

    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage exported = EntropyPlot(QStringLiteral("halves.bin"), 100000, 1024, window.Blocks(), 700, 320);
    EXPECT_EQ(shown, exported);

    // Redrawn to a new size.
    window.resize(900, 400);
    const QImage larger = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(larger, EntropyPlot(QStringLiteral("halves.bin"), 100000, 1024, window.Blocks(), 900, 400));
}

TEST(EntropyWindow, AProfileInTheMakingStopsAtOnce) {
    OddFiles files;
    const std::string big = files.Sparse("huge.img", std::int64_t{64} << 30);
    TfrmEntropyProfile window;
    Document::Shared().Choose(big, std::int64_t{64} << 30);
    window.ShowFile();
    QTest::qWait(200);
    ASSERT_TRUE(window.Running());
    EXPECT_TRUE(window.findChild<QProgressBar*>()->isVisible());
    QElapsedTimer timer;
    timer.start();
    window.Forget();  // another file was chosen
    EXPECT_FALSE(window.Running());
    EXPECT_TRUE(window.Blocks().empty());

    window.ShowFile();
    QTest::qWait(100);
    window.close();
    EXPECT_FALSE(window.Running());
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(EntropyWindow, AClickAsksForTheOffsetUnderThePointer) {
    FixtureDir dir;
    const std::int64_t size = 1'000'003;
    const std::string file = dir.Write(QStringLiteral("f.bin"), Scrambled(static_cast<int>(size), 9));
    TfrmEntropyProfile window;
    window.resize(600, 300);
    Document::Shared().Choose(file, size);
    window.ShowFile();
    WaitUntilDone(window);
    QSignalSpy chosen(&window, &TfrmEntropyProfile::OffsetChosen);
    const PlotGeometry geometry = EntropyPlotGeometry(600, 300, size);
    const int middle = geometry.area.center().y();
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(geometry.area.left(), middle));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(geometry.area.right(), middle));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(geometry.area.left() - 5, middle));  // on the axis
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(geometry.area.right(), middle));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toLongLong(), 0);
    // The last column: the first offset it shows, in the same column as the file's last byte.
    const std::int64_t last = chosen[1][0].toLongLong();
    EXPECT_LT(last, size);
    EXPECT_EQ(geometry.XOfOffset(last), geometry.area.right());
    EXPECT_EQ(geometry.XOfOffset(size - 1), geometry.area.right());
    EXPECT_LT(geometry.XOfOffset(last - 1), geometry.area.right());
    EXPECT_EQ(BlockAt(window.Blocks(), size - 1), static_cast<std::ptrdiff_t>(window.Blocks().size()) - 1);
}

TEST(EntropyWindow, ThePatternPageIsABand) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("f.bin"), QByteArray(200000, 'a'));
    TfrmEntropyProfile window;
    window.resize(600, 300);
    Document::Shared().Choose(file, 200000);
    window.ShowFile();
    WaitUntilDone(window);
    const QImage plain = window.grab().toImage();
    window.SetPageBand(100000, 150000);
    const QImage banded = window.grab().toImage();
    const PlotGeometry geometry = EntropyPlotGeometry(600, 300, 200000);
    const int y = geometry.area.top() + 10;
    EXPECT_NE(banded.pixel(geometry.XOfOffset(125000), y), plain.pixel(geometry.XOfOffset(125000), y));
    EXPECT_EQ(banded.pixel(geometry.XOfOffset(50000), y), plain.pixel(geometry.XOfOffset(50000), y));
    EXPECT_EQ(banded.pixel(geometry.XOfOffset(175000), y), plain.pixel(geometry.XOfOffset(175000), y));
    window.SetPageBand(0, 0);
    EXPECT_EQ(window.grab().toImage(), plain);
}

// The pattern window on a page of file A, the profile open, file B chosen: the profile of B
// shows no band until a page of B is told, whether it was on screen or opened again later.
TEST(EntropyWindow, APageOfTheFileChosenBeforeIsNoBand) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a.bin"), QByteArray(200000, 'a'));
    const std::string b = dir.Write(QStringLiteral("b.bin"), QByteArray(200000, 'b'));
    struct Case { bool openAtChoice; const char* why; };
    for (const Case c : {Case{true, "on screen at the choice"}, Case{false, "opened after the choice"}}) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        TfrmEntropyProfile window;
        window.resize(600, 300);
        Document::Shared().Choose(a, 200000);
        window.ShowFile();
        emit ViewEvents::Shared().PageShown(100000, 150000);  // A's page 2
        ASSERT_EQ(window.PageBand(), std::make_pair(std::int64_t{100000}, std::int64_t{150000}));
        if (!c.openAtChoice) window.close();

        Document::Shared().Choose(b, 200000);
        if (!c.openAtChoice) emit ViewRequests::Shared().ViewWanted(ViewId::Profile, nullptr);
        EXPECT_EQ(window.File(), b);
        EXPECT_EQ(window.PageBand(), std::make_pair(std::int64_t{0}, std::int64_t{0}));
        WaitUntilDone(window);
        const QImage plain = EntropyPlot(QStringLiteral("b.bin"), 200000, DefaultEntropyBlock(200000), window.Blocks(),
                                         600, 300);
        EXPECT_EQ(window.grab().toImage().convertToFormat(QImage::Format_RGB32), plain) << "no band drawn";

        emit ViewEvents::Shared().PageShown(0, 50000);  // B's first page
        EXPECT_EQ(window.PageBand(), std::make_pair(std::int64_t{0}, std::int64_t{50000}));
        EXPECT_NE(window.grab().toImage().convertToFormat(QImage::Format_RGB32), plain);
        window.close();
    }
    ResetSharedState();
}

// "Entropy profile of selection": the window plots the selected bytes alone, as the export of
// that range does, its columns reading the file's offsets; the whole file comes back when asked.
TEST(EntropyWindow, TheProfileOfASelectionPlotsItsBytesAtTheirOffsets) {
    ResetSharedState();
    FixtureDir dir;
    const std::string file =
        dir.Write(QStringLiteral("parts.bin"), QByteArray(100000, '\0') + Scrambled(50000, 5) + QByteArray(100000, 'x'));
    Document::Shared().Choose(file, 250000);
    TfrmEntropyProfile window;
    window.resize(700, 320);
    const ByteRange selection{90000, 160000};
    emit ViewRequests::Shared().RangeProfileWanted(selection.start, selection.end);
    WaitUntilDone(window);
    EXPECT_EQ(window.Shown(), selection);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Entropy profile - parts.bin, bytes 0x15F90 to 0x270FF"));
    ASSERT_FALSE(window.Blocks().empty());
    EXPECT_EQ(window.Blocks().front().offset, selection.start);
    EXPECT_EQ(window.Blocks().back().offset + window.Blocks().back().size, selection.end);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, EntropyPlot(QStringLiteral("parts.bin, bytes 0x15F90 to 0x270FF"), selection,
                                 DefaultEntropyBlock(selection.Length()), window.Blocks(), 700, 320));
    // The random part (file offsets 100000 to 150000) is high, the zeros before it low.
    const PlotGeometry geometry = EntropyPlotGeometry(700, 320, selection);
    EXPECT_EQ(geometry.OffsetAtX(geometry.area.left()), selection.start);
    const auto topInk = [&](std::int64_t offset) {
        const int x = geometry.XOfOffset(offset);
        for (int y = geometry.area.top(); y <= geometry.area.bottom(); ++y)
            if (qBlue(shown.pixel(x, y)) < 0x90 && qRed(shown.pixel(x, y)) < 0x40) return y;  // the mean line
        return -1;
    };
    EXPECT_LT(topInk(125000), geometry.area.top() + geometry.area.height() / 4);
    const int zeros = topInk(95000);  // on the bottom edge, where the line may not show at all
    EXPECT_TRUE(zeros == -1 || zeros > geometry.area.bottom() - geometry.area.height() / 4) << zeros;
    // A click reads the file's offset.
    QSignalSpy chosen(&window, &TfrmEntropyProfile::OffsetChosen);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(geometry.XOfOffset(125000), geometry.area.center().y()));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(geometry.XOfOffset(chosen.front().front().toLongLong()), geometry.XOfOffset(125000));

    emit ViewRequests::Shared().ViewWanted(ViewId::Profile, nullptr);
    WaitUntilDone(window);
    EXPECT_EQ(window.Shown(), (ByteRange{0, 250000}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Entropy profile - parts.bin"));
    window.close();
    ResetSharedState();
}

// Signature marks: a labelled tick where each starts and a bar over a known extent; a mark
// inside another gets a short tick and no label.
TEST(EntropyWindow, SignatureMarksAreLabelledTicks) {
    ResetSharedState();
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("f.bin"), QByteArray(200000, 'a'));
    Document::Shared().Choose(file, 200000);
    TfrmEntropyProfile window;
    window.resize(600, 300);
    window.ShowFile();
    WaitUntilDone(window);
    const QImage plain = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ViewEvents::Shared().MarkSignatures({{50000, 50000, 16, "gzip", false}, {90000, 100, 16, "png", true},
                                         {150000, -1, 6, "yara:Secret", false}});
    const QImage marked = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const PlotGeometry geometry = EntropyPlotGeometry(600, 300, 200000);
    const int top = geometry.area.top();
    const int gzip = geometry.XOfOffset(50000);
    const int png = geometry.XOfOffset(90000);
    const int rule = geometry.XOfOffset(150000);
    const auto colourAt = [&](int x, int y) { return QColor(marked.pixel(x, y)); };
    EXPECT_EQ(colourAt(gzip, top + 12), SignatureTick);
    EXPECT_EQ(colourAt(geometry.XOfOffset(75000), top + 1), SignatureTick);  // the extent's bar
    EXPECT_EQ(colourAt(png, top + 4), SignatureTick);
    EXPECT_NE(colourAt(png, top + 12), SignatureTick);  // inside: a short tick
    EXPECT_EQ(colourAt(rule, top + 12), RuleTick);
    EXPECT_NE(colourAt(geometry.XOfOffset(175000), top + 1), RuleTick);  // no size, no bar
    // The labels: text of the tick's hue right of it (smoothed, so of its hue rather than its
    // exact colour), where the plain plot had none.
    const auto labelled = [&](int x, const QColor& colour) {
        int count = 0;
        for (int dx = 3; dx < 30; ++dx)
            for (int dy = 3; dy < 16; ++dy) {
                const QColor now(marked.pixel(x + dx, top + dy));
                count += now.hsvSaturation() > 60 && std::abs(now.hsvHue() - colour.hsvHue()) < 20 &&
                         QColor(plain.pixel(x + dx, top + dy)) != now;
            }
        return count;
    };
    EXPECT_GT(labelled(gzip, SignatureTick), 5);
    EXPECT_GT(labelled(rule, RuleTick), 5);
    // Another file: the marks are gone.
    Document::Shared().Choose(file, 200000);
    EXPECT_TRUE(ViewEvents::Shared().SignatureMarks().empty());
    WaitUntilDone(window);
    EXPECT_EQ(window.grab().toImage().convertToFormat(QImage::Format_RGB32), plain);
    ResetSharedState();
}

TEST(EntropyWindow, TipText) {
    EXPECT_EQ(ProfileTipText(128000, 7.912, QStringLiteral(",")),
              QStringLiteral("Offset 0x1F400 (128,000)\nEntropy: 7.91 bits per byte"));
    EXPECT_EQ(ProfileTipText(0, 0.0, QStringLiteral(".")), QStringLiteral("Offset 0x0 (0)\nEntropy: 0.00 bits per byte"));
    EXPECT_EQ(ProfileTipText(std::int64_t{5} << 32, 8.0, QStringLiteral(",")),
              QStringLiteral("Offset 0x500000000 (21,474,836,480)\nEntropy: 8.00 bits per byte"));
}

}  // namespace
