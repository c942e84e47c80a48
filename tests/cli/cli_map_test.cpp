// --export-map of a range: the picture made from the range's leaves alone, and the note of a
// range cut at the file's end told once.

#include "cli/cli_run.h"
#include "support/temp_files.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

QByteArray Mixed(int size) {
    QByteArray bytes(size, '\0');
    std::uint32_t seed = 7;
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(i < size / 3 ? 0 : i < 2 * size / 3 ? 'a' + (seed >> 24) % 26 : seed >> 24);
    }
    return bytes;
}

TEST(ExportMapOption, ARangeIsMappedAsTheWholeFilesSummaryHasItAndItsNoteComesOnce) {
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("mixed"), Mixed(3 << 20));
    const std::string cut = dir.PathOf(QStringLiteral("cut.png"));
    const CliRun run = RunCli({"--export-map", cut, "--plot", "200x200", "--range", "1M:8M", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "quarvel: " + path + ": range 1048576:8388608 ends past the end (3145728 bytes): read 1048576:3145728\n");
    // The same bytes asked for without a cut: the same picture.
    const std::string exact = dir.PathOf(QStringLiteral("exact.png"));
    ASSERT_EQ(RunCli({"--export-map", exact, "--plot", "200x200", "--range", "1048576:3145728", path}).status, 0);
    const QImage cutImage(QString::fromStdString(cut));
    ASSERT_FALSE(cutImage.isNull());
    EXPECT_EQ(cutImage, QImage(QString::fromStdString(exact)));
    // A range inside leaves at both ends, read from the file below the leaves or not.
    for (const char* range : {"1000:2M", "100000:100100"}) {
        SCOPED_TRACE(range);
        const CliRun part = RunCli({"--export-map", dir.PathOf(QStringLiteral("part.png")), "--plot", "200x200", "--range", range, path});
        EXPECT_EQ(part.status, 0) << part.err;
        EXPECT_EQ(part.err, "");
        EXPECT_FALSE(QImage(QString::fromStdString(dir.PathOf(QStringLiteral("part.png")))).isNull());
    }
}

}  // namespace
