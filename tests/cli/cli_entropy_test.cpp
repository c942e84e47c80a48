// The entropy profile, its edges and its plot, and the pattern coloured by class and by
// local entropy, as the command line writes them.

#include "cli/cli.h"

#include "cli/cli_run.h"
#include "support/table_reader.h"
#include "support/temp_files.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each of the 256 values `times` times: exactly 8 bits per byte.
QByteArray AllValues(int times) {
    QByteArray bytes;
    for (int t = 0; t < times; ++t)
        for (int v = 0; v < 256; ++v) bytes.append(static_cast<char>(v));
    return bytes;
}

QByteArray Prose(int count) {
    static const QByteArray Text =
        "It was the best of times, it was the worst of times, it was the age of wisdom, it was the age of "
        "foolishness, it was the epoch of belief, it was the epoch of incredulity, it was the season of Light, "
        "it was the season of Darkness, it was the spring of hope, it was the winter of despair.\n";
    QByteArray bytes;
    while (bytes.size() < count) bytes.append(Text);
    return bytes.left(count);
}

TEST(EntropyTable, BlocksOfKnownEntropy) {
    FixtureDir dir;
    QByteArray bytes = QByteArray(1024, '\0') + AllValues(4);
    for (int i = 0; i < 256; ++i) bytes.append(i % 2 ? 'b' : 'a');
    const std::string file = dir.Write(QStringLiteral("known.bin"), bytes);

    const CliRun csv = RunCli({"--entropy", "--block", "1024", file});
    ASSERT_EQ(csv.status, ExitSuccess) << csv.err;
    EXPECT_EQ(csv.out, "offset,size,entropy\n0,1024,0.000000\n1024,1024,8.000000\n2048,256,1.000000\n");

    const CliRun json = RunCli({"--entropy", "--block", "0x400", "--format", "json", file});
    const QJsonArray files = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    ASSERT_EQ(files.size(), 1);
    const QJsonArray blocks = files[0].toObject().value(QStringLiteral("blocks")).toArray();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[2].toObject().value(QStringLiteral("offset")).toInteger(), 2048);
    EXPECT_EQ(blocks[2].toObject().value(QStringLiteral("size")).toInteger(), 256);
    EXPECT_DOUBLE_EQ(blocks[1].toObject().value(QStringLiteral("entropy")).toDouble(), 8.0);

    // One object per block, each naming its file.
    const QList<QByteArray> lines = QByteArray::fromStdString(RunCli({"--entropy", "--block", "1024", "--format",
                                                                      "jsonl", file}).out).split('\n');
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject object = QJsonDocument::fromJson(lines[i]).object();
        EXPECT_EQ(object.value(QStringLiteral("file")).toString().toStdString(), file);
        EXPECT_EQ(object.value(QStringLiteral("offset")).toInteger(), i * 1024);
    }
}

TEST(EntropyTable, DefaultBlocksAndEmptyFiles) {
    FixtureDir dir;
    // 3 MiB: 1 KiB blocks would make 3072 rows, so the block is 2 KiB.
    const std::string big = dir.Write(QStringLiteral("big"), QByteArray(3 << 20, 'x'));
    const Table rows = ReadCsv(RunCli({"--entropy", big}).out);
    ASSERT_EQ(rows.size(), 1u + 1536);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "2048", "0.000000"}));
    EXPECT_EQ(rows.back()[0], std::to_string((3 << 20) - 2048));

    const std::string empty = dir.Write(QStringLiteral("empty"), "");
    EXPECT_EQ(RunCli({"--entropy", empty}).out, "offset,size,entropy\n");
    EXPECT_EQ(RunCli({"--entropy", "--format", "jsonl", empty}).out, "");
    const QJsonArray files =
        QJsonDocument::fromJson(QByteArray::fromStdString(RunCli({"--entropy", "--format", "json", empty}).out)).array();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].toObject().value(QStringLiteral("blocks")).toArray().isEmpty());
}

TEST(EntropyTable, SeveralFilesHaveAFileColumnAndGoOnPastFailures) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), QByteArray(2048, 'a'));
    const std::string b = dir.Write(QStringLiteral("b"), AllValues(1));
    const std::string missing = dir.PathOf(QStringLiteral("missing"));
    const CliRun run = RunCli({"--entropy", "--block", "1024", "--format", "tsv", "--jobs", "2", a, missing, b});
    EXPECT_EQ(run.status, ExitFileError);
    EXPECT_EQ(run.out, "file\toffset\tsize\tentropy\n" + a + "\t0\t1024\t0.000000\n" + a + "\t1024\t1024\t0.000000\n" +
                           b + "\t0\t256\t8.000000\n");
    EXPECT_EQ(run.err, "quarvel: " + missing + ": No such file or directory\n");
}

TEST(EntropyTable, EdgesMarkWhereTheHighRangeStartsAndEnds) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("mixed"),
                                       Prose(65536) + Scrambled(65536, 7) + QByteArray(65536, '\0') + Scrambled(8192, 9));
    const CliRun run = RunCli({"--entropy", "--edges", "--block", "4096", file});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    const Table rows = ReadCsv(run.out);
    ASSERT_EQ(rows.size(), 4u) << run.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"offset", "edge", "entropy"}));
    EXPECT_EQ(rows[1][0], "65536");
    EXPECT_EQ(rows[1][1], "rising");
    EXPECT_EQ(rows[2][0], "131072");
    EXPECT_EQ(rows[2][1], "falling");
    EXPECT_EQ(rows[2][2], "0.000000");
    EXPECT_EQ(rows[3][0], "196608");
    EXPECT_EQ(rows[3][1], "rising");
}

TEST(EntropyPlot, IsWrittenAtItsSizeAndOnlyOnSuccess) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("mixed"), QByteArray(65536, '\0') + Scrambled(65536, 3));
    const std::string plot = dir.PathOf(QStringLiteral("plot.png"));
    const CliRun run = RunCli({"--export-entropy", plot, file});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(QImage(QString::fromStdString(plot)).size(), QSize(1024, 300));

    // With the table, from the same pass; and a size of its own.
    const std::string small = dir.PathOf(QStringLiteral("small.png"));
    const CliRun both = RunCli({"--entropy", "--export-entropy", small, "--plot", "200x200", "--block", "65536", file});
    ASSERT_EQ(both.status, ExitSuccess) << both.err;
    EXPECT_EQ(ReadCsv(both.out).size(), 3u);
    EXPECT_EQ(QImage(QString::fromStdString(small)).size(), QSize(200, 200));

    const std::string missing = dir.PathOf(QStringLiteral("missing"));
    const std::string none = dir.PathOf(QStringLiteral("none.png"));
    const CliRun failed = RunCli({"--entropy", "--export-entropy", none, missing});
    EXPECT_EQ(failed.status, ExitFileError);
    EXPECT_EQ(failed.out, "");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));
}

QRgb CellColour(const QImage& picture, int cell, int cellSize) {
    return picture.pixel(cell * cellSize + cellSize / 2, cellSize / 2) & 0xFFFFFF;
}

TEST(ColouredPattern, ClassesHaveTheirFixedColours) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("classes"), QByteArray("\x00\xFF" "A\n\x01\x7F\x80\xFE", 8));
    const std::string png = dir.PathOf(QStringLiteral("p.png"));
    const CliRun run = RunCli({"--export-pattern", png, "--colour", "class", "--pane", "480x60", "--cell", "60",
                               "--legend", file});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    const QImage picture(QString::fromStdString(png));
    const QRgb expected[] = {0x000000, 0xFFFFFF, 0x56B4E9, 0x56B4E9, 0xAA3377, 0xAA3377, 0xE69F00, 0xE69F00};
    for (int cell = 0; cell < 8; ++cell) EXPECT_EQ(CellColour(picture, cell, 60), expected[cell]) << cell;
    // The legend shows the 256 values coloured by class.
    const int legendRow = 60 + 2;
    EXPECT_EQ(picture.pixel(0x00, legendRow) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(picture.pixel(0x09, legendRow) & 0xFFFFFF, 0x56B4E9u);
    EXPECT_EQ(picture.pixel(0x1F, legendRow) & 0xFFFFFF, 0xAA3377u);
    EXPECT_EQ(picture.pixel(0x7E, legendRow) & 0xFFFFFF, 0x56B4E9u);
    EXPECT_EQ(picture.pixel(0xC0, legendRow) & 0xFFFFFF, 0xE69F00u);
    EXPECT_EQ(picture.pixel(0xFF, legendRow) & 0xFFFFFF, 0xFFFFFFu);
}

int Lightness(QRgb colour) { return qGray(colour); }

TEST(ColouredPattern, LocalEntropyRunsFromDarkToBright) {
    FixtureDir dir;
    // 3600 zeros, then 3600 scrambled bytes: a 120x60 pane of cell size 1 holds both halves.
    const std::string file = dir.Write(QStringLiteral("halves"), QByteArray(3600, '\0') + Scrambled(3600, 5));
    const std::string png = dir.PathOf(QStringLiteral("p.png"));
    const CliRun run = RunCli({"--export-pattern", png, "--colour", "entropy", "--pane", "120x60", "--cell", "1",
                               "--legend", file});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    const QImage picture(QString::fromStdString(png));
    const QRgb zero = picture.pixel(0, 0);
    const QRgb random = picture.pixel(119, 59);
    EXPECT_EQ(zero & 0xFFFFFF, picture.pixel(0, 62) & 0xFFFFFF);  // 0 bits: the scale's left end
    EXPECT_LT(Lightness(zero), 20);
    EXPECT_GT(Lightness(random), 150);
    // The scale strip runs from dark at 0 bits to bright at 8.
    EXPECT_LT(Lightness(picture.pixel(0, 62)), Lightness(picture.pixel(128, 62)));
    EXPECT_LT(Lightness(picture.pixel(128, 62)), Lightness(picture.pixel(255, 62)));
    // The window is centred: the last cell whose window holds no scrambled byte is 128 before
    // the change (offset 3472, row 28, column 112), and the next one is lighter.
    EXPECT_EQ(picture.pixel(112, 28) & 0xFFFFFF, zero & 0xFFFFFF);
    EXPECT_NE(picture.pixel(113, 28) & 0xFFFFFF, zero & 0xFFFFFF);
}

}  // namespace
