// The exported pictures, checked pixel by pixel against the colours and positions the
// windows show, worked out by hand here rather than by the drawing code.

#include "cli/cli_export.h"

#include "cli/cli.h"
#include "cli/cli_run.h"
#include "support/loop_device.h"
#include "support/temp_files.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QColor Silver(192, 192, 192);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Pane(240, 240, 240);

QColor Gray(int v) { return QColor(v, v, v); }

QByteArray Modulo(int count, int modulus) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % modulus);
    return bytes;
}

// Runs the command line with `args` plus an export to a fresh file and loads the picture.
QImage Export(FixtureDir& dir, const char* option, std::vector<std::string> args) {
    const std::string out = dir.PathOf(QStringLiteral("out.png"));
    QFile::remove(QString::fromStdString(out));
    args.insert(args.begin(), {option, out});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    return QImage(QString::fromStdString(out), "PNG");
}

struct PixelCase {
    int x, y;
    QColor colour;
};

void ExpectPixels(const QImage& picture, std::initializer_list<PixelCase> pixels) {
    for (const PixelCase& p : pixels) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
        EXPECT_EQ(picture.pixelColor(p.x, p.y), p.colour);
    }
}

TEST(HistogramExport, BarsWhereThePaintBoxShowsThem) {
    FixtureDir dir;
    const std::string path = dir.Write("ab.bin", "AAAAB");  // 41h four times: the full bar
    const QImage picture = Export(dir, "--export-histogram", {path});
    ASSERT_EQ(picture.size(), QSize(515, 269));
    ExpectPixels(picture, {
        {0, 0, Silver}, {1, 268, Silver}, {514, 1, Silver},  // the panel around the copied graph
        {2, 2, White},                                        // the graph's own background
        {133, 16, Red}, {133, 268, Red}, {133, 15, White},    // 41h: 254 high, 253 visible
        {135, 206, Red}, {135, 205, White},                   // 42h: 4 / 1 -> 63.5 -> 64
        {134, 268, White},                                    // between two bars
        {3, 268, White},                                      // a count of 0 leaves no visible mark
    });
}

TEST(HistogramExport, ExclusionsAndNothingCounted) {
    FixtureDir dir;
    const std::string path = dir.Write("ff.bin", QByteArray(10, '\xFF') + "   ");
    ExpectPixels(Export(dir, "--export-histogram", {path}), {{513, 16, Red}, {67, 194, Red}, {67, 193, White}});
    ExpectPixels(Export(dir, "--export-histogram", {"--exclude", "FF", path}),
                 {{513, 268, White}, {67, 16, Red}, {67, 15, White}});

    // The window draws no graph when every count is 0: the paint box shows the panel only.
    const QImage empty = Export(dir, "--export-histogram", {dir.Write("empty", "")});
    ASSERT_EQ(empty.size(), QSize(515, 269));
    for (int y = 0; y < empty.height(); y += 7)
        for (int x = 0; x < empty.width(); x += 7) ASSERT_EQ(empty.pixelColor(x, y), Silver) << x << "," << y;
}

TEST(PatternExport, PaletteColoursOfOneCell) {
    struct Case {
        const char* palette;  // nullptr: the default
        char byte;
        QColor colour;
    };
    const Case cases[] = {
        {"RGB", 50, QColor(250, 0, 0)},     {"RGB", 51, QColor(255, 5, 0)},   {"rgb", '\xFF', QColor(0, 0, 255)},
        {"RYG", 0, QColor(255, 0, 0)},      {"RYG", 127, QColor(255, 254, 0)}, {nullptr, '\x80', QColor(253, 255, 0)},
        {"Green", 85, QColor(0, 3, 255)},   {"Cyan", '\x80', QColor(0, 2, 255)}, {"Gray", '\x80', Gray(128)},
    };
    FixtureDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.palette ? c.palette : "default") << " " << int(std::uint8_t(c.byte)));
        const std::string path = dir.Write("one", QByteArray(1, c.byte));
        std::vector<std::string> args = {"--pane", "60x60", "--cell", "60", path};
        if (c.palette) args.insert(args.begin(), {"--palette", c.palette});
        const QImage picture = Export(dir, "--export-pattern", args);
        ASSERT_EQ(picture.size(), QSize(60, 60));
        ExpectPixels(picture, {{0, 0, c.colour}, {59, 59, c.colour}});
    }
}

TEST(PatternExport, PagesOffsetsAndLegend) {
    FixtureDir dir;
    const std::string path = dir.Write("three", QByteArray("\x00\x80\xFF", 3));
    const std::vector<std::string> common = {"--pane", "120x60", "--cell", "60", "--palette", "Gray", path};
    const auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), common.begin(), common.end());
        return Export(dir, "--export-pattern", extra);
    };
    ExpectPixels(with({}), {{0, 0, Gray(0)}, {59, 59, Gray(0)}, {60, 0, Gray(128)}, {119, 59, Gray(128)}});
    ExpectPixels(with({"--page", "2"}), {{0, 0, Gray(255)}, {59, 59, Gray(255)}, {60, 0, Pane}, {119, 59, Pane}});
    ExpectPixels(with({"--offset", "0x1"}), {{0, 0, Gray(128)}, {60, 0, Gray(255)}});

    const QImage legend = with({"--legend"});
    ASSERT_EQ(legend.size(), QSize(256, 65));  // widened to the strip
    ExpectPixels(legend, {{60, 0, Gray(128)}, {120, 0, Pane}, {255, 59, Pane}, {0, 60, Gray(0)}, {1, 64, Gray(1)},
                          {128, 62, Gray(128)}, {255, 64, Gray(255)}});
}

TEST(PatternExport, CellSizeOneAndTheFilesEnd) {
    FixtureDir dir;
    const std::string path = dir.Write("ramp", Modulo(3661, 251));
    const QImage picture =
        Export(dir, "--export-pattern", {"--pane", "60x60", "--cell", "1", "--palette", "Gray", "--page", "2", path});
    ASSERT_EQ(picture.size(), QSize(60, 60));
    ExpectPixels(picture, {{0, 0, Gray(3600 % 251)}, {59, 0, Gray(3659 % 251)}, {0, 1, Gray(3660 % 251)},
                           {1, 1, Pane}, {59, 59, Pane}});
}

TEST(PatternExport, AutoPicksTheWindowsCellSize) {
    FixtureDir dir;
    const std::string path = dir.Write("k", Modulo(1000, 256));
    const QImage picture = Export(dir, "--export-pattern", {"--palette", "Gray", path});
    ASSERT_EQ(picture.size(), QSize(1860, 960));
    // 1,000 bytes fit at 30 pixels: 62 cells a row, 17 rows, the last one 8 cells long.
    ExpectPixels(picture, {{29, 29, Gray(0)}, {30, 0, Gray(1)}, {0, 30, Gray(62)}, {1859, 0, Gray(61)},
                           {210, 480, Gray(999 % 256)}, {240, 480, Pane}, {0, 510, Pane}, {1859, 959, Pane}});
}

// A disk, partition or loop device is counted and exported like a file of the device's
// size (its directory entry says 0).
TEST(PatternExport, BlockDeviceIsCountedAndPagedLikeItsBytes) {
    FixtureDir dir;
    const QByteArray bytes = Modulo(8192, 251);  // 16 sectors
    const std::string backing = dir.Write(QStringLiteral("disk.img"), bytes);
    const LoopDevice loop(backing);
    if (loop.Path().empty()) GTEST_SKIP() << loop.Why();
    const CliRun stats = RunCli({"--stats", loop.Path()});
    ASSERT_EQ(stats.status, ExitSuccess) << stats.err;
    EXPECT_NE(stats.out.find("\n" + loop.Path() + ",8192,"), std::string::npos) << stats.out;
    const std::vector<std::string> page = {"--pane", "60x60", "--cell", "1", "--page", "2"};
    std::vector<std::string> fromDevice = page;
    fromDevice.push_back(loop.Path());
    std::vector<std::string> fromFile = page;
    fromFile.push_back(backing);
    const QImage device = Export(dir, "--export-pattern", fromDevice);
    const QImage file = Export(dir, "--export-pattern", fromFile);
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(device, file);
}

// The file map and the byte pairs of a disk are those of its bytes: a loop device maps and
// pairs exactly like its backing file.
TEST(MapAndPairsExport, ABlockDeviceIsReadLikeItsBackingFile) {
    FixtureDir dir;
    QByteArray bytes = Modulo(1 << 20, 251);
    bytes.replace(0, 1 << 18, QByteArray(1 << 18, '\0'));  // a zero stretch and a text-like one
    bytes.replace(1 << 19, 1 << 18, QByteArray(1 << 18, 'x'));
    const std::string backing = dir.Write(QStringLiteral("disk.img"), bytes);
    const LoopDevice loop(backing);
    if (loop.Path().empty()) GTEST_SKIP() << loop.Why();
    for (const char* option : {"--export-map", "--export-digram"}) {
        SCOPED_TRACE(option);
        const QImage device = Export(dir, option, {loop.Path()});
        const QImage file = Export(dir, option, {backing});
        ASSERT_FALSE(device.isNull());
        EXPECT_EQ(device, file);
    }
}

}  // namespace
