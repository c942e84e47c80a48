// The file map window: its grabbed pixels against the command line's export at the same
// size, the known regions where they belong, hover, click, drag to zoom and back, the
// selection marked, and a pass on a huge file stopped by Escape.

#include "map/map_window.h"

#include "cli/cli.h"
#include "document/document.h"
#include "document/view_events.h"
#include "document/shared_state.h"
#include "document/view_requests.h"
#include "forms/paint_surface.h"
#include "map/map_fixture.h"
#include "viewkit/cell_colours.h"
#include "support/odd_files.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr int Region = 1 << 16;

void WaitUntilDone(const TfrmFileMap& window) {
    QElapsedTimer timer;
    timer.start();
    while (window.Running() && timer.elapsed() < 20000) QTest::qWait(10);
    ASSERT_FALSE(window.Running());
    QTest::qWait(20);  // the progress bar's room goes back to the map
}

// A window mapping the four regions, its map `width` x `height` (legend included).
struct MappedRegions {
    explicit MappedRegions(int width = 400, int height = 300) {
        ResetSharedState();
        path = dir.Write(QStringLiteral("regions.bin"), FourRegions(Region));
        Document::Shared().Choose(path, 4 * Region);
        window.resize(width, height);
        window.OpenOver(nullptr);
        WaitUntilDone(window);
        window.resize(width, height);
        QTest::qWait(20);
    }
    ~MappedRegions() { ResetSharedState(); }
    QImage Grabbed() const { return window.Map()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    FixtureDir dir;
    std::string path;
    TfrmFileMap window;
};

QImage Exported(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    if (RunCommandLine(args, out, err) != 0) return {};
    return QImage::fromData(QByteArray::fromStdString(out.str()), "PNG").convertToFormat(QImage::Format_RGB32);
}

TEST(FileMapWindow, ShowsThePictureTheCommandLineExports) {
    MappedRegions mapped;
    TfrmFileMap& window = mapped.window;
    ASSERT_EQ(window.Map()->size(), QSize(400, 300));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("File map - regions.bin"));
    EXPECT_FALSE(window.findChild<QProgressBar*>()->isVisible());
    EXPECT_EQ(mapped.Grabbed(), Exported({"--export-map", "-", "--plot", "400x300", mapped.path}));

    window.SetColouring(MapColouring::ClassMix);
    window.SetLayout(MapLayout::Linear);
    EXPECT_EQ(mapped.Grabbed(),
              Exported({"--export-map", "-", "--plot", "400x300", "--colour", "class", "--layout", "linear", mapped.path}));

    // A zoomed range, read below the leaves.
    window.SetColouring(MapColouring::Entropy);
    window.SetLayout(MapLayout::Hilbert);
    window.ZoomTo({Region / 2, Region + 1000});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("File map - regions.bin - 8000h to 103E7h"));
    EXPECT_EQ(mapped.Grabbed(), Exported({"--export-map", "-", "--plot", "400x300", "--range", "0x8000:0x103E8", mapped.path}));
}

// The map's pixels: a step of each quarter of the walk shows its region's most frequent
// class, through the Hilbert walk and row by row; the random bytes (a few to a pixel, so
// any class may lead) are at the top of the entropy scale.
TEST(FileMapWindow, KnownRegionsShowWhereTheyBelong) {
    MappedRegions mapped(300, 220);
    TfrmFileMap& window = mapped.window;
    window.SetColouring(MapColouring::MostFrequent);
    const int width = 300, height = 200;
    const std::uint32_t expected[] = {ToRgb32(ZeroColour), ToRgb32(TextColour), ToRgb32(HighColour), ToRgb32(OnesColour)};
    for (const MapLayout layout : {MapLayout::Hilbert, MapLayout::Linear}) {
        window.SetLayout(layout);
        window.SetColouring(MapColouring::MostFrequent);
        const QImage shown = mapped.Grabbed();
        window.SetColouring(MapColouring::Entropy);
        const QImage entropy = mapped.Grabbed();
        const std::vector<std::int32_t> order = CurveOrder(width, height, layout);
        const auto steps = static_cast<std::int64_t>(order.size());
        for (int region = 0; region < 4; ++region)
            for (const std::int64_t inRegion : {std::int64_t{1}, steps / 8, steps / 4 - 2}) {
                const std::int32_t pixel = order[static_cast<std::size_t>(region * steps / 4 + inRegion)];
                if (region == 2) {
                    EXPECT_GE(qGray(entropy.pixel(pixel % width, pixel / width)), qGray(ToRgb32(EntropyScale()[240])));
                    continue;
                }
                EXPECT_EQ(shown.pixel(pixel % width, pixel / width), expected[region])
                    << "region " << region << " step " << inRegion << " layout " << static_cast<int>(layout);
            }
    }
    // The legend names the classes below the map: its first swatch is the zero class's.
    window.SetColouring(MapColouring::MostFrequent);
    EXPECT_EQ(mapped.Grabbed().pixel(8, height + 9), ToRgb32(ZeroColour));
}

TEST(FileMapWindow, HoverClickDragAndBack) {
    MappedRegions mapped;
    TfrmFileMap& window = mapped.window;
    PaintSurface* const map = window.Map();
    const QPoint at(10, 10);
    const ByteRange under = *window.BytesAt(at);
    QTest::mouseMove(map, at);
    EXPECT_EQ(Document::Shared().Focus(), under.start);

    QSignalSpy asked(&ViewRequests::Shared(), &ViewRequests::OffsetWanted);
    QTest::mouseClick(map, Qt::LeftButton, {}, at);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().front().toLongLong(), under.start);

    // A drag from one pixel to another zooms to the bytes between them along the walk.
    const QPoint to(200, 150);
    const ByteRange last = *window.BytesAt(to);
    QTest::mousePress(map, Qt::LeftButton, {}, at);
    QTest::mouseMove(map, to);
    QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    const ByteRange zoomed{std::min(under.start, last.start), std::max(under.end, last.end)};
    EXPECT_EQ(window.Shown(), zoomed);
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("File map - regions.bin - ")));
    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_EQ(window.Shown(), (ByteRange{0, 4 * Region}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("File map - regions.bin"));
}

TEST(FileMapWindow, SelectionIsTintedOnScreen) {
    MappedRegions mapped;
    const QImage before = mapped.Grabbed();
    Document::Shared().Select({0, Region});  // the zeros: black, tinted blue
    const QImage after = mapped.Grabbed();
    const std::vector<std::int32_t> order = CurveOrder(400, 300 - MapLegendHeight, MapLayout::Hilbert);
    const std::int32_t inside = order[10], outside = order[order.size() / 2];
    EXPECT_NE(after.pixel(inside % 400, inside / 400), before.pixel(inside % 400, inside / 400));
    EXPECT_GT(qBlue(after.pixel(inside % 400, inside / 400)), 0);
    EXPECT_EQ(after.pixel(outside % 400, outside / 400), before.pixel(outside % 400, outside / 400));
}

// A signature scan's hits: the pixel of each header in the profile's tick colours (purple for an
// embedded file, teal for a rule match), a label beside the outermost, gone with another file.
TEST(FileMapWindow, SignatureHeadersAreMarkedAndLabelled) {
    MappedRegions mapped;
    const QImage before = mapped.Grabbed();
    const std::vector<std::int32_t> order = CurveOrder(400, 300 - MapLegendHeight, MapLayout::Hilbert);
    const auto pixelOf = [&](const QImage& image, std::int64_t offset) {
        const std::int64_t step = offset * static_cast<std::int64_t>(order.size()) / (4 * Region);
        const std::int32_t at = order[static_cast<std::size_t>(step)];
        return image.pixel(at % 400, at / 400);
    };
    ViewEvents::Shared().MarkSignatures({{2 * Region, Region, 16, "gzip", false}, {3 * Region + 4096, -1, 8, "yara:Rule", false}});
    const QImage marked = mapped.Grabbed();
    EXPECT_EQ(QColor(pixelOf(marked, 2 * Region)), QColor(0x80, 0x00, 0xC0));
    EXPECT_EQ(QColor(pixelOf(marked, 3 * Region + 4096)), QColor(0x00, 0x80, 0x80));
    int changed = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) changed += marked.pixel(x, y) != before.pixel(x, y);
    EXPECT_GT(changed, 20);  // the labels, not just two pixels
    Document::Shared().Choose(mapped.path, 4 * Region);
    WaitUntilDone(mapped.window);
    EXPECT_NE(QColor(pixelOf(mapped.Grabbed(), 2 * Region)), QColor(0x80, 0x00, 0xC0));
}

TEST(FileMapWindow, EscapeStopsThePassOnAHugeFile) {
    ResetSharedState();
    OddFiles files;
    const std::string big = files.Sparse("huge.img", std::int64_t{64} << 30);
    Document::Shared().Choose(big, std::int64_t{64} << 30);
    TfrmFileMap window;
    window.OpenOver(nullptr);
    QTest::qWait(200);
    ASSERT_TRUE(window.Running());
    EXPECT_TRUE(window.findChild<QProgressBar*>()->isVisible());
    EXPECT_LT(window.Summary().MemoryBytes(), std::int64_t{64} << 20);
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&window, Qt::Key_Escape);
    while (window.Running() && timer.elapsed() < 5000) QTest::qWait(10);
    EXPECT_FALSE(window.Running());
    ResetSharedState();
}

}  // namespace
