/*
 * Runs the command line through RunCli, or RunCommandLine with streams the test supplies, and
 * checks the exit status, standard output and standard error. The cases cover version and help,
 * byte counts, exclusions, one stats row per file, agreement with the ent tool, a failing output
 * stream, and a table of usage and file errors. Each test builds its inputs in a FixtureDir. Names
 * lists what that folder holds afterwards, so the tests can check three things: failed runs leave
 * no new or half-written file, an existing output is left as it was, and a file replaced through a
 * symlink keeps its mode and its link.
 */
#include "cli/cli.h"

#include "cli/cli_help.h"
#include "cli/cli_run.h"
#include "support/table_reader.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <streambuf>
#include <sys/stat.h>

namespace {

// The argument order is value, then count, which is the reverse of QByteArray's own constructor:
// Repeat('\xFF', 10) gives ten 0xFF bytes.
QByteArray Repeat(char value, int count) { return QByteArray(count, value); }

// Bytes that look random but are the same on every run.
std::vector<std::string> Names(const FixtureDir& dir) {
    // Lists every entry in the fixture folder, hidden and system entries included, but not . and
    // .. themselves. The tests compare the result with lists in name order.
    std::vector<std::string> names;
    for (const QString& name : QDir(dir.Folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    return names;
}

// --version writes exactly one line to standard output, nothing to standard error, and exits with
// success.
TEST(CommandLine, VersionAndHelp) {
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.status, ExitSuccess);
    EXPECT_EQ(version.out, "Quarvel 0.80 beta\n");
    EXPECT_EQ(version.err, "");

    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.status, ExitSuccess);
    EXPECT_EQ(help.out, HelpText());
    // Besides equalling HelpText() exactly, the help must mention each option named here somewhere
    // in its text.
    for (const char* option : {"--counts", "--stats", "--format", "--exclude", "--export-histogram", "--export-pattern",
                               "--pane", "--cell", "--palette", "--page", "--offset", "--legend", "--version",
                               "--entropy", "--block", "--edges", "--export-entropy", "--plot", "--colour",
                               "--recursive", "--files-from", "--null", "--jobs", "--progress", "--no-progress",
                               "--range", "--find", "--find-text", "--find-utf16", "--ignore-case", "--hexdump",
                               "--carve", "--signatures", "--yara", "--yara-timeout", "--carve-signatures",
                               "--digram", "--export-digram", "--scale"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The CSV has a header row followed by one row per byte value from 0 to 255, so value v sits in
// rows[v + 1]. Its columns are the decimal value, two hex digits, the character (empty for a line
// break) and the count; "hello, world\n" holds three 'l' bytes.
TEST(CommandLine, CountsOfAFile) {
    FixtureDir dir;
    const std::string path = dir.Write("hello.txt", "hello, world\n");
    const CliRun run = RunCli({"--counts", path});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    const Table rows = ReadCsv(run.out);
    ASSERT_EQ(rows.size(), 257u);
    EXPECT_EQ(rows['l' + 1], (std::vector<std::string>{"108", "6C", "l", "3"}));
    EXPECT_EQ(rows[',' + 1], (std::vector<std::string>{"44", "2C", ",", "1"}));
    EXPECT_EQ(rows['\n' + 1], (std::vector<std::string>{"10", "0A", "", "1"}));
    std::int64_t total = 0;
    // Row 0 is the header, so the sum starts at row 1 and must equal the 13 bytes of the file.
    for (std::size_t i = 1; i < rows.size(); ++i) total += std::stoll(rows[i][3]);
    EXPECT_EQ(total, 13);
}

// --exclude takes hex byte values. Of the 10 + 3 + 2 = 15 bytes, the 0xFF and 0x00 bytes count as
// zero and drop out of the stats, which leaves size 3 and mode 0x20 (the three spaces).
TEST(CommandLine, ExclusionsApplyToCountsAndStats) {
    FixtureDir dir;
    const std::string path = dir.Write("ff.bin", Repeat('\xFF', 10) + Repeat(' ', 3) + Repeat('\0', 2));
    const CliRun run = RunCli({"--counts", "--stats", "--exclude", "FF,00", "--format", "json", path});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    // JSON output is an array with one object per file, and its counts array is indexed by byte
    // value.
    const QJsonObject file = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).array().at(0).toObject();
    EXPECT_EQ(file["counts"].toArray().at(0xFF).toObject()["count"].toInteger(), 0);
    EXPECT_EQ(file["counts"].toArray().at(0x00).toObject()["count"].toInteger(), 0);
    EXPECT_EQ(file["counts"].toArray().at(0x20).toObject()["count"].toInteger(), 3);
    EXPECT_EQ(file["stats"].toObject()["size"].toInteger(), 3);
    EXPECT_EQ(file["stats"].toObject()["mode_value"].toInt(), 0x20);
}

// An empty file still gets its own row, with size 0, after the header in rows[0].
TEST(CommandLine, SeveralFilesGiveOneStatsRowEach) {
    FixtureDir dir;
    const std::string a = dir.Write("a.bin", "AAAA");
    const std::string b = dir.Write("b.bin", "");
    const CliRun run = RunCli({"--stats", a, b});
    ASSERT_EQ(run.status, ExitSuccess) << run.err;
    const Table rows = ReadCsv(run.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], a);
    EXPECT_EQ(rows[1][1], "4");
    EXPECT_EQ(rows[2][0], b);
    EXPECT_EQ(rows[2][1], "0");
}

// ent's figures, from `ent -t` (CSV: 0,File-bytes,Entropy,Chi-square,Mean,...).
std::optional<std::vector<double>> EntFigures(const std::string& path) {
    // Runs ent -t with a limit of 60 seconds and returns fields 1 to 4 of its second output line:
    // bytes, entropy, chi-square and mean. A timeout, a non-zero exit, or too few lines or fields
    // gives nullopt.
    QProcess ent;
    // QFile::decodeName turns the path's local 8-bit bytes into the QString that QProcess takes.
    ent.start(QStringLiteral("ent"), {QStringLiteral("-t"), QFile::decodeName(QByteArray::fromStdString(path))});
    if (!ent.waitForFinished(60000) || ent.exitCode() != 0) return std::nullopt;
    const QList<QByteArray> lines = ent.readAllStandardOutput().split('\n');
    if (lines.size() < 2) return std::nullopt;
    const QList<QByteArray> fields = lines[1].split(',');
    if (fields.size() < 5) return std::nullopt;
    return std::vector<double>{fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble()};
}

TEST(CommandLine, StatsAgreeWithEnt) {
    if (QStandardPaths::findExecutable(QStringLiteral("ent")).isEmpty()) GTEST_SKIP() << "ent is not installed";
    FixtureDir dir;
    QByteArray ramp;
    // The 300 values wrap past 255 when cast to char, so 0 to 43 occur twice and 44 to 255 once
    // each.
    for (int i = 0; i < 300; ++i) ramp += static_cast<char>(i);
    const std::vector<std::string> paths = {dir.Write("text", "hello, world\n"), dir.Write("random", Scrambled(5000, 7)),
                                            dir.Write("one-value", Repeat('A', 4096)), dir.Write("ramp", ramp),
                                            dir.Write("big-random", Scrambled(3 << 20, 11))};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const auto ent = EntFigures(path);
        ASSERT_TRUE(ent) << "ent did not run";
        const CliRun run = RunCli({"--stats", path});
        ASSERT_EQ(run.status, ExitSuccess) << run.err;
        const Table rows = ReadCsv(run.out);
        ASSERT_EQ(rows.size(), 2u);
        // columns: file,size,entropy,mode_value,mode_count,distinct,chi_square,mean
        EXPECT_EQ(std::stod(rows[1][1]), (*ent)[0]);
        EXPECT_NEAR(std::stod(rows[1][2]), (*ent)[1], 2e-6);
        EXPECT_NEAR(std::stod(rows[1][6]), (*ent)[2], 2e-6 * std::max(1.0, (*ent)[2]));
        EXPECT_NEAR(std::stod(rows[1][7]), (*ent)[3], 2e-6);
    }
}

// A stream whose every write fails, like standard output on a full disk.
class FailingBuffer : public std::streambuf {
protected:
    // overflow returns eof and xsputn reports zero characters written, so any write through an
    // ostream built on this buffer sets badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CommandLine, AFailedWriteToStandardOutputIsNoSuccess) {
    FixtureDir dir;
    const std::string path = dir.Write("a.bin", "abc");
    FailingBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    // The failing stream goes straight to RunCommandLine; the run must end with ExitFileError and
    // one error line, not with success.
    EXPECT_EQ(RunCommandLine({"--counts", path}, out, err), ExitFileError);
    EXPECT_EQ(err.str(), "quarvel: cannot write to standard output\n");
}

// Each case must give the exact status and message and write nothing to standard output.
TEST(CommandLine, ErrorsNameTheProblemAndSetTheStatus) {
    FixtureDir dir;
    const std::string small = dir.Write("small.bin", "abc");
    const std::string folder = QFile::encodeName(dir.Folder()).toStdString();
    const std::string fifo = dir.PathOf(QStringLiteral("fifo"));
    // mkfifo makes a named pipe, so that a non-regular file can be named both as input and next to
    // an export.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QDir(dir.Folder()).mkdir(QStringLiteral("sub"));
    const std::string sub = folder + "/sub";
    const std::string missing = folder + "/missing.bin";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // ExitUsageError covers bad options and a page or offset past the file; ExitFileError covers
    // inputs and outputs that cannot be used. The 3-byte file fills one page of 496 bytes, and its
    // last byte is at offset 2, so page 2 and offset 3 are refused.
    const Case cases[] = {
        {{"--bogus", small}, ExitUsageError, "quarvel: unknown option '--bogus'\n"},
        {{"--counts"}, ExitUsageError, "quarvel: no FILE given\n"},
        {{"--counts", "--format", "xml", small}, ExitUsageError,
         "quarvel: --format: 'xml' is not csv, tsv, json or jsonl\n"},
        {{"--counts", missing}, ExitFileError, "quarvel: " + missing + ": No such file or directory\n"},
        {{"--stats", folder}, ExitFileError, "quarvel: " + folder + ": is a directory\n"},
        {{"--counts", fifo}, ExitFileError, "quarvel: " + fifo + ": is not a regular file\n"},
        {{"--export-pattern", sub + "/p.png", fifo}, ExitFileError, "quarvel: " + fifo + ": is not a regular file\n"},
        {{"--counts", "/dev/zero"}, ExitFileError, "quarvel: /dev/zero: is not a regular file\n"},
        {{"--export-pattern", sub + "/p.png", "--page", "2", small}, ExitUsageError,
         "quarvel: " + small + ": page 2 does not exist: the file fills 1 page of 496 bytes\n"},
        {{"--export-pattern", sub + "/p.png", "--offset", "3", small}, ExitUsageError,
         "quarvel: " + small + ": offset 3 lies past the last byte (the file holds 3 bytes)\n"},
        {{"--export-histogram", folder + "/nope/h.png", small}, ExitFileError,
         "quarvel: " + folder + "/nope/h.png: No such file or directory\n"},
        {{"--export-histogram", sub, small}, ExitFileError, "quarvel: " + sub + ": is a directory\n"},
        {{"--export-histogram", "/dev/null", small}, ExitFileError,
         "quarvel: /dev/null: is not a regular file; not replacing it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");  // nothing half-done on standard output
    }
    // After every case the folder still holds only the three entries made here, and sub is still
    // empty, so no export left a file behind.
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"fifo", "small.bin", "sub"}));
    EXPECT_TRUE(QDir(QString::fromStdString(sub)).isEmpty());
}

// After each failing case the folder holds only kept.png and small.bin, and kept.png still reads
// "old picture". This holds even when the first of two pictures could have been written.
TEST(CommandLine, AFailedRunLeavesNoOutputFileBehind) {
    FixtureDir dir;
    const std::string small = dir.Write("small.bin", "abc");
    dir.Write("kept.png", "old picture");
    const std::string kept = dir.PathOf(QStringLiteral("kept.png"));
    const std::string fresh = dir.PathOf(QStringLiteral("fresh.png"));
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    const Case cases[] = {
        {{"--export-histogram", fresh, dir.PathOf(QStringLiteral("missing"))}, "unreadable input"},
        {{"--export-histogram", kept, dir.PathOf(QStringLiteral("missing"))}, "an existing output stays as it was"},
        {{"--export-histogram", fresh, "--export-pattern", kept, "--page", "9", small}, "a page past the end"},
        {{"--export-histogram", fresh, "--export-pattern", dir.PathOf(QStringLiteral("no/p.png")), small},
         "the second picture cannot be written, so the first is not kept either"},
        {{"--export-histogram", kept, "--export-pattern", dir.PathOf(QStringLiteral("no/p.png")), small},
         "nor does it replace an older file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NE(RunCli(c.args).status, ExitSuccess);
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"kept.png", "small.bin"}));
        QFile old(QString::fromStdString(kept));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old picture");
    }
}

// Exporting through a symlink writes to the file it points at. The link stays a link, the target
// keeps mode 0640 and now holds a 515 by 269 PNG, and no extra file appears.
TEST(CommandLine, ReplacedOutputKeepsItsModeAndALinkKeepsPointing) {
    FixtureDir dir;
    const std::string small = dir.Write("small.bin", "abc");
    const std::string kept = dir.Write("kept.png", "old picture");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    const std::string link = dir.PathOf(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(kept), QString::fromStdString(link)));

    ASSERT_EQ(RunCli({"--export-histogram", link, small}).status, ExitSuccess);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    struct stat info {};
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(QImage(QString::fromStdString(kept), "PNG").size(), QSize(515, 269));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"kept.png", "link.png", "small.bin"}));
}

}  // namespace
