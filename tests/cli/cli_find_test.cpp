// --find..., --range, --hexdump and --carve, run in-process against files made here and checked
// against the bytes themselves: a plain search, a slice, the system's hexdump.

#include "cli/cli_find.h"

#include "cli/cli_run.h"
#include "profile/entropy_plot.h"
#include "support/temp_files.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bytes that look random but are the same on every run, none of them 7Fh (so a pattern
// starting with it occurs only where planted).
QByteArray Noise(std::int64_t size) {
    // Zero-filled to the asked size; the loop below overwrites every byte.
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    // A fixed seed, so the same size always gives the same bytes, and a longer call begins with
    // the bytes of a shorter one.
    std::uint32_t state = 12345;
    for (char& b : bytes) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the sequence is
        // the same on every platform.
        state = state * 1664525u + 1013904223u;
        // The top byte (0..255) taken modulo 7Fh lands in 0..126, so 7Fh itself never occurs; e.g.
        // a top byte of 200 gives 73, and 127 or 254 give 0.
        b = static_cast<char>((state >> 24) % 0x7F);
    }
    return bytes;
}

// Every offset where `pattern` (with '?' standing for any byte) occurs in `bytes`.
std::string PlainSearch(const QByteArray& bytes, const QByteArray& pattern, std::int64_t from, std::int64_t to) {
    // The header the command line prints for a single file, so the whole string can be compared
    // with its output.
    std::string rows = "offset\n";
    // Starts stop where the pattern would run past `to`, so a hit must lie wholly inside; with to
    // = 10 and a 4-byte pattern the last start tried is 6.
    for (std::int64_t at = from; at + pattern.size() <= to; ++at) {
        bool match = true;
        for (qsizetype i = 0; i < pattern.size() && match; ++i)
            match = pattern[i] == '?' || bytes[static_cast<qsizetype>(at) + i] == pattern[i];
        // Offsets are the file's, not counted from `from`.
        if (match) rows += std::to_string(at) + '\n';
    }
    return rows;
}

TEST(FindOption, HitsAtTheEndsAcrossReadsAndWithWildcards) {
    // Three pieces of the search's reads and a little: hits at the start, ending at the first
    // seam between reads, across the second, and in the last bytes.
    constexpr std::int64_t Read = std::int64_t{1} << 20;
    QByteArray bytes = Noise(3 * Read + 100);
    const QByteArray planted("\x7F" "ELF", 4);
    // Planted at the first byte, ending exactly at the first read seam (Read - 4 .. Read - 1),
    // straddling the second seam two bytes each side, just after it, and in the last four bytes
    // (size is 3 * Read + 100).
    for (const std::int64_t at : {std::int64_t{0}, Read - 4, 2 * Read - 2, 2 * Read + 7, 3 * Read + 96})
        bytes.replace(static_cast<qsizetype>(at), planted.size(), planted);
    // As Noise never yields 7Fh, this is the only 7Fh not followed by "ELF", and the exact search
    // must not report it.
    bytes[static_cast<qsizetype>(Read + 50)] = '\x7F';  // a start without the rest
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", bytes);

    const CliRun exact = RunCli({"--find", "7F 45 4C 46", path});
    EXPECT_EQ(exact.status, ExitSuccess) << exact.err;
    EXPECT_EQ(exact.out, PlainSearch(bytes, planted, 0, bytes.size()));
    // The planted offsets in decimal: Read - 4 = 1048572, 2 * Read - 2 = 2097150, 2 * Read + 7 =
    // 2097159, 3 * Read + 96 = 3145824.
    EXPECT_EQ(exact.out, "offset\n0\n1048572\n2097150\n2097159\n3145824\n");
    const CliRun wild = RunCli({"--find", "7f??4c", path});
    EXPECT_EQ(wild.out, PlainSearch(bytes, QByteArray("\x7F?L", 3), 0, bytes.size()));
    const CliRun text = RunCli({"--find-text", "ELF", path});
    EXPECT_EQ(text.out, PlainSearch(bytes, "ELF", 0, bytes.size()));
    // Within a range the offsets stay the file's, and a hit must lie wholly inside.
    const CliRun ranged = RunCli({"--find", "7F454C46", "--range", "1048573:2097163", path});
    EXPECT_EQ(ranged.out, "offset\n2097150\n2097159\n");
    // The range ends inside the file, so no note of a cut is written.
    EXPECT_EQ(ranged.err, "");
}

TEST(FindOption, TablesExitStatusesAndProblems) {
    FixtureDir dir;
    const std::string a = dir.Write("a.bin", "xxABxAB");
    // The comma in this name makes the CSV row quote it, as the expected tables show.
    const std::string b = dir.Write("b,1.bin", "AB");
    // Holds no hit: alone it gives ExitNoHit and a bare header; beside a file with hits it adds no
    // row.
    const std::string none = dir.Write("none.bin", "zzz");
    // UTF-16LE: U+0141 (41 01) at 1, "Ab" at 3.
    const std::string utf16 = dir.Write("utf16.bin", QByteArray("x\x41\x01" "A\0b\0", 7));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // With several files a file column is added; any hit in any file gives ExitSuccess unless a
    // file could not be searched.
    const Case cases[] = {
        {{"--find-text", "AB", a}, ExitSuccess, "offset\n2\n5\n"},
        {{"--find-text", "ab", a}, ExitNoHit, "offset\n"},
        {{"--find-text", "ab", "-i", a, b}, ExitSuccess, "file,offset\n" + a + ",2\n" + a + ",5\n\"" + b + "\",0\n"},
        {{"--find-text", "AB", "--format", "tsv", b, none}, ExitSuccess, "file\toffset\n" + b + "\t0\n"},
        {{"--find", "41 42", "--format", "jsonl", b},
         ExitSuccess, "{\"file\": \"" + b + "\", \"offset\": 0}\n"},
        {{"--find", "41 42", "--format", "json", none, b},
         ExitSuccess, "[\n  {\"file\": \"" + b + "\", \"offset\": 0}\n]\n"},
        {{"--find", "41 42", "--format", "json", none}, ExitNoHit, "[\n]\n"},
        {{"--find-utf16", "A", none}, ExitNoHit, "offset\n"},
        // -i folds the ASCII letters alone: U+0161 (61 01) never finds U+0141.
        {{"--find-utf16", "\xC5\xA1", "-i", utf16}, ExitNoHit, "offset\n"},
        {{"--find-utf16", "\xC5\x81", "-i", utf16}, ExitSuccess, "offset\n1\n"},
        {{"--find-utf16", "aB", "-i", utf16}, ExitSuccess, "offset\n3\n"},
        // As grep: a file that cannot be searched outweighs a hit in another.
        {{"--find-text", "AB", a, dir.PathOf("missing")}, ExitSearchError, "file,offset\n" + a + ",2\n" + a + ",5\n"},
        {{"--find", "4", a}, ExitUsageError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // The message goes to stderr, so the table on stdout still lists a's hits.
    EXPECT_EQ(RunCli({"--find-text", "AB", a, dir.PathOf("missing")}).err,
              "quarvel: " + dir.PathOf("missing") + ": No such file or directory\n");
    // rfind at position 0 checks only the start of the message; the reason after it is not pinned.
    EXPECT_EQ(RunCli({"--find", "4", a}).err.rfind("quarvel: --find: '4': ", 0), 0u);
}

TEST(FindOption, FoldersListsAndJobsKeepTheOrder) {
    FixtureDir dir;
    std::string expected = "file,offset\n";
    std::string list;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "f" + std::to_string(10 + i);
        // Each file's NEEDLE is appended after 1000 + 7i noise bytes, so its hit is expected at
        // that offset.
        const std::string path = dir.Write(QString::fromStdString(name), Noise(1000 + i * 7) + "NEEDLE");
        // Expected rows follow the list's order, which the four jobs below must keep however they
        // finish.
        expected += path + ',' + std::to_string(1000 + i * 7) + '\n';
        list += path + '\n';
    }
    const std::string listPath = dir.Write("list.txt", QByteArray::fromStdString(list));
    const CliRun fromList = RunCli({"--find-text", "NEEDLE", "--files-from", listPath, "--jobs", "4"});
    EXPECT_EQ(fromList.status, ExitSuccess) << fromList.err;
    EXPECT_EQ(fromList.out, expected);
}

TEST(RangeOption, CountsStatsAndEntropyOfARangeAreThoseOfTheSlice) {
    const QByteArray bytes = Noise(300000);
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", bytes);
    // Both ends fall inside the file, so no cut note is expected.
    constexpr std::int64_t Start = 70001, End = 250003;
    const std::string slice = dir.Write("slice.bin", bytes.mid(Start, End - Start));
    for (const char* table : {"--counts", "--stats"}) {
        SCOPED_TRACE(table);
        const CliRun ranged = RunCli({table, "--range", "70001:250003", path});
        EXPECT_EQ(ranged.status, ExitSuccess) << ranged.err;
        const CliRun whole = RunCli({table, slice});
        // Each path is replaced by F so only the counted values are compared.
        EXPECT_EQ(QString::fromStdString(ranged.out).replace(QString::fromStdString(path), QStringLiteral("F")),
                  QString::fromStdString(whole.out).replace(QString::fromStdString(slice), QStringLiteral("F")));
    }
    // The entropy rows of the range are the slice's, each offset moved to the file's.
    const CliRun ranged = RunCli({"--entropy", "--block", "4096", "--range", "70001+180002", path});
    const CliRun whole = RunCli({"--entropy", "--block", "4096", slice});
    ASSERT_EQ(ranged.status, ExitSuccess) << ranged.err;
    std::string shifted;
    // Skips the header line, which is copied unchanged.
    std::size_t lineStart = whole.out.find('\n') + 1;
    shifted = whole.out.substr(0, lineStart);
    while (lineStart < whole.out.size()) {
        const std::size_t comma = whole.out.find(',', lineStart);
        const std::size_t lineEnd = whole.out.find('\n', lineStart) + 1;
        // The first column of each row is the block's offset; adding Start moves it from the
        // slice's to the file's.
        shifted += std::to_string(std::stoll(whole.out.substr(lineStart, comma - lineStart)) + Start);
        shifted += whole.out.substr(comma, lineEnd - comma);
        lineStart = lineEnd;
    }
    EXPECT_EQ(ranged.out, shifted);
}

// The pictures of a range are those of the slice: the pattern page cell for cell (pages and
// offsets counted in the range), the profile's plot area pixel for pixel (its start a
// multiple of the axis step, so the grid falls alike); the axis reads the file's offsets.
TEST(RangeOption, TheExportedPatternAndProfileOfARangeAreThoseOfTheSlice) {
    // 64 KiB of 'A' then noise, so the range starting 777 bytes before the seam covers both kinds
    // of bytes.
    const QByteArray bytes = QByteArray(65536, 'A') + Noise(196608);
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", bytes);
    // Start = 64759 and End = 196608: 131849 bytes.
    constexpr std::int64_t Start = 65536 - 777, End = 65536 + 131072;
    const std::string slice = dir.Write("slice.bin", bytes.mid(Start, End - Start));
    const std::string range = std::to_string(Start) + ":" + std::to_string(End);
    const std::string out = dir.PathOf("out.png");
    const auto picture = [&](std::vector<std::string> args) {
        QFile::remove(QString::fromStdString(out));
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        return QImage(QString::fromStdString(out));
    };
    struct PageCase { std::vector<std::string> ranged, sliced; };
    const PageCase pages[] = {
        {{}, {}},
        {{"--page", "3"}, {"--page", "3"}},
        {{"--offset", std::to_string(Start + 1000)}, {"--offset", "1000"}},
    };
    for (const PageCase& c : pages) {
        SCOPED_TRACE(testing::PrintToString(c.ranged));
        std::vector<std::string> ranged = {"--export-pattern", out, "--pane", "240x120", "--cell", "2", "--range", range, path};
        std::vector<std::string> sliced = {"--export-pattern", out, "--pane", "240x120", "--cell", "2", slice};
        ranged.insert(ranged.end(), c.ranged.begin(), c.ranged.end());
        sliced.insert(sliced.end(), c.sliced.begin(), c.sliced.end());
        const QImage fromRange = picture(ranged);
        ASSERT_FALSE(fromRange.isNull());
        EXPECT_TRUE(fromRange == picture(sliced));
    }
    // The last page of the range ends where the range does, not where the file does.
    const QImage last = picture({"--export-pattern", out, "--pane", "240x120", "--cell", "2", "--range", "0:100", path});
    // A 240-pixel pane with 2-pixel cells holds 120 cells a row: x = 198 is byte 99, the last of
    // the range, and x = 200 is the cell after its end.
    EXPECT_NE(last.pixel(99 * 2, 0), last.pixel(100 * 2, 0));
    // Offset 5 lies before the range's start at 64759.
    const CliRun outside = RunCli({"--export-pattern", out, "--offset", "5", "--range", range, path});
    EXPECT_EQ(outside.status, ExitUsageError);
    EXPECT_EQ(outside.err, "quarvel: " + path + ": offset 5 lies outside the range " + range + "\n");
    // A 240x120 pane with 2-pixel cells is 120 x 60 = 7200 cells, so the 131849-byte range fills
    // 19 pages and page 99 is refused.
    const CliRun noPage = RunCli({"--export-pattern", out, "--pane", "240x120", "--cell", "2", "--page", "99", "--range", range, path});
    EXPECT_EQ(noPage.status, ExitUsageError);
    EXPECT_NE(noPage.err.find("the range fills"), std::string::npos) << noPage.err;

    // The profile: its own blocks from the range's start, the counts beside it of the range too.
    const std::string plotted = std::to_string(65536) + "+131072";
    const QImage ranged = picture({"--export-entropy", out, "--block", "1024", "--range", plotted, path});
    const std::string sliceAligned = dir.Write("aligned.bin", bytes.mid(65536, 131072));
    const QImage sliced = picture({"--export-entropy", out, "--block", "1024", sliceAligned});
    // Only the plot area is compared, from the geometry of this picture size for 131072 bytes.
    const QRect area = EntropyPlotGeometry(ranged.width(), ranged.height(), 131072).area;
    ASSERT_EQ(ranged.size(), sliced.size());
    EXPECT_TRUE(ranged.copy(area) == sliced.copy(area));
    EXPECT_FALSE(ranged == sliced) << "the axis and title name the file's offsets";
    // The counts printed beside an export are taken over the range as well.
    const CliRun both = RunCli({"--counts", "--export-pattern", out, "--range", range, path});
    EXPECT_EQ(both.status, ExitSuccess) << both.err;
    EXPECT_EQ(QString::fromStdString(both.out).replace(QString::fromStdString(path), QStringLiteral("F")),
              QString::fromStdString(RunCli({"--counts", slice}).out).replace(QString::fromStdString(slice), QStringLiteral("F")));
    // Past the end: cut, told once for all the outputs.
    const CliRun cut = RunCli({"--counts", "--export-entropy", out, "--range", "200000:1G", path});
    EXPECT_EQ(cut.status, ExitSuccess);
    EXPECT_EQ(cut.err, "quarvel: " + path + ": range 200000:1073741824 ends past the end (262144 bytes): read 200000:262144\n");
}

TEST(RangeOption, ARangePastTheEndIsCutWithANote) {
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", "ABCDEFGH");
    // 1K is 1024; the range is cut to 4:8, whose statistics equal those of a file holding "EFGH".
    const CliRun cut = RunCli({"--stats", "--range", "4:1K", path});
    EXPECT_EQ(cut.status, ExitSuccess);
    const std::string tail = dir.Write("tail.bin", "EFGH");
    EXPECT_EQ(QString::fromStdString(cut.out).replace(QString::fromStdString(path), QStringLiteral("F")),
              QString::fromStdString(RunCli({"--stats", tail}).out).replace(QString::fromStdString(tail), QStringLiteral("F")));
    EXPECT_EQ(cut.err, "quarvel: " + path + ": range 4:1024 ends past the end (8 bytes): read 4:8\n");
    // 8+1 is 8:9, starting at the file's end: nothing is read, which gives ExitNoHit rather than
    // an error status.
    const CliRun beyond = RunCli({"--find-text", "A", "--range", "8+1", path});
    EXPECT_EQ(beyond.status, ExitNoHit);
    EXPECT_EQ(beyond.err, "quarvel: " + path + ": range 8:9 starts at or past the end (8 bytes): nothing read\n");
}

TEST(HexdumpOption, RowsAreThoseOfTheSystemsHexdump) {
    const QString hexdump = QStandardPaths::findExecutable(QStringLiteral("hexdump"));
    if (hexdump.isEmpty()) GTEST_SKIP() << "no hexdump here to compare with";
    QByteArray bytes = Noise(70000);
    // Bytes 1000..1255 hold every value 0..255, so the dump shows printable and non-printable
    // characters alike.
    for (int i = 0; i < 256; ++i) bytes[1000 + i] = static_cast<char>(i);
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", bytes);
    struct Case { const char* range; std::int64_t skip, length; };
    // 5+37 ends mid-row, giving a short last row; 65530:70000 is cut to its 4470 bytes.
    const Case cases[] = {{"0:70000", 0, 70000}, {"1000+256", 1000, 256}, {"5+37", 5, 37}, {"65530:70000", 65530, 4470}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        QProcess process;
        // -C gives hex and ASCII columns, -v prints repeated rows instead of folding them into
        // '*', -s and -n give the start and length.
        process.start(hexdump, {QStringLiteral("-C"), QStringLiteral("-v"), QStringLiteral("-s"), QString::number(c.skip),
                                QStringLiteral("-n"), QString::number(c.length), QString::fromStdString(path)});
        // Waits at most 60 seconds for the system's hexdump.
        ASSERT_TRUE(process.waitForFinished(60000));
        const CliRun run = RunCli({"--hexdump", "--range", c.range, path});
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        EXPECT_EQ(run.out, process.readAllStandardOutput().toStdString());
    }
}

TEST(CarveOption, WritesExactlyTheBytesOfTheRange) {
    // 2621443 bytes.
    const QByteArray bytes = Noise((std::int64_t{5} << 20) / 2 + 3);  // more than two pieces of a copy
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", bytes);
    const std::string out = dir.PathOf("out.bin");
    struct Case { const char* range; std::int64_t start, end; };
    // 2M is 2097152; the third range is written in hex and its end lies past the file, so it is
    // cut to the file's size.
    const Case cases[] = {{"0:1", 0, 1}, {"17+2M", 17, 17 + (2 << 20)}, {"0x100:0x7FFFFFFF", 256, bytes.size()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        const CliRun run = RunCli({"--carve", c.range, out, path});
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        QFile file(QString::fromStdString(out));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == bytes.mid(c.start, c.end - c.start));
    }
}

TEST(CarveOption, AFailureLeavesTheOutputAsItWas) {
    FixtureDir dir;
    const std::string path = dir.Write("f.bin", "ABCDEFGH");
    // The output file already holds "before", which each failing run must leave untouched.
    const std::string out = dir.Write("out.bin", "before");
    struct Case { std::vector<std::string> args; int status; std::string err; };
    // A range starting at the end, a missing input, an output in a missing folder, and a range
    // whose end precedes its start.
    const Case cases[] = {
        {{"--carve", "8:9", out, path}, ExitFileError,
         "quarvel: " + path + ": range 8:9 starts at or past the end (8 bytes): nothing read\n"},
        {{"--carve", "0:4", out, dir.PathOf("missing")}, ExitFileError,
         "quarvel: " + dir.PathOf("missing") + ": No such file or directory\n"},
        {{"--carve", "0:4", dir.PathOf("no/such/out"), path}, ExitFileError, ""},
        {{"--carve", "4:0", out, path}, ExitUsageError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status);
        // An empty expected message leaves the text unchecked; only the status and the output file
        // are tested.
        if (!c.err.empty()) EXPECT_EQ(run.err, c.err);
        QFile file(QString::fromStdString(out));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Checked after every case, so any failure that wrote or emptied the output would show
        // here.
        EXPECT_EQ(file.readAll(), "before");
    }
}

}  // namespace
