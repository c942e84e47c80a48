// Runs over many files: trees, lists, several jobs, JSON Lines, files that fail.

#include "cli/cli.h"
#include "cli/cli_batch.h"
#include "core/file_access.h"
#include "core/file_tree.h"

#include "cli/cli_run.h"
#include "support/table_reader.h"
#include "support/temp_files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Column(const Table& rows, std::size_t column) {
    std::vector<std::string> values;
    for (std::size_t i = 1; i < rows.size(); ++i) values.push_back(rows[i][column]);
    return values;
}

// Listing any folder called "locked" fails, as it would without read permission (the
// tests may run as root, who may list every folder).
class LockedFolders {
public:
    LockedFolders() : saved(ListFolderSeam) {
        real = saved;
        ListFolderSeam = [](int folder, const std::string& path, std::vector<std::string>& names) {
            if (path.size() >= 7 && path.compare(path.size() - 7, 7, "/locked") == 0) return EACCES;
            return real(folder, path, names);
        };
    }
    ~LockedFolders() { ListFolderSeam = saved; }

private:
    static inline ListFolderFn real = nullptr;
    ListFolderFn saved;
};

TEST(Batch, ATreeIsWalkedInByteOrderPastWhatCannotBeRead) {
    FixtureDir dir;
    const std::string root = QFile::encodeName(dir.Folder()).toStdString();
    QDir folder(dir.Folder());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("a/deep")) && folder.mkpath(QStringLiteral("locked")));
    dir.Write(QStringLiteral("b.bin"), "bb");
    dir.Write(QStringLiteral("A.bin"), "A");
    dir.Write(QStringLiteral("a/z.bin"), "z");
    dir.Write(QStringLiteral("a/deep/x.bin"), "xxx");
    dir.Write(QStringLiteral("locked/hidden.bin"), "h");
    dir.Write(QString::fromUtf8("\xC3\xA9.bin"), "e");
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("loop", (root + "/loop").c_str()), 0);
    ASSERT_EQ(::symlink("..", (root + "/up").c_str()), 0);    // a link to a folder: not followed
    ASSERT_EQ(::symlink("b.bin", (root + "/link.bin").c_str()), 0);
    ASSERT_EQ(::symlink("a", (root + "/a-link").c_str()), 0);

    const LockedFolders locked;
    const CliRun run = RunCli({"--stats", "-r", "--jobs", "3", root});
    EXPECT_EQ(run.status, ExitFileError);
    const Table rows = ReadCsv(run.out);
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{root + "/A.bin", root + "/a/deep/x.bin", root + "/a/z.bin",
                                                          root + "/b.bin", root + "/link.bin", root + "/\xC3\xA9.bin"}));
    EXPECT_EQ(Column(rows, 1), (std::vector<std::string>{"1", "3", "1", "2", "2", "1"}));
    EXPECT_EQ(run.err, "quarvel: " + root + "/fifo: not a regular file, skipped\n"
                       "quarvel: " + root + "/locked: Permission denied\n"
                       "quarvel: " + root + "/loop: Too many levels of symbolic links\n");
}

TEST(Batch, WithoutRecursionAFolderIsAFileThatFails) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), "a");
    const std::string root = QFile::encodeName(dir.Folder()).toStdString();
    const CliRun run = RunCli({"--stats", a, root});
    EXPECT_EQ(run.status, ExitFileError);
    EXPECT_EQ(Column(ReadCsv(run.out), 0), std::vector<std::string>{a});
    EXPECT_EQ(run.err, "quarvel: " + root + ": is a directory\n");
}

// Large files early in the list finish last; the rows still come in the order given.
TEST(Batch, RowsComeInTheOrderGivenWhateverFinishesFirst) {
    FixtureDir dir;
    std::vector<std::string> args = {"--counts", "--stats", "--format", "jsonl"};
    for (int i = 0; i < 40; ++i) {
        const int size = i % 7 == 0 ? (6 << 20) + i : i * 37;
        args.push_back(dir.Write(QStringLiteral("f%1").arg(i), QByteArray(size, static_cast<char>(i))));
    }
    args.push_back(dir.PathOf(QStringLiteral("missing")));
    args.push_back(dir.Write(QStringLiteral("last"), "zz"));

    std::vector<std::string> one = args, four = args;
    one.insert(one.begin(), {"--jobs", "1"});
    four.insert(four.begin(), {"--jobs", "4"});
    const CliRun serial = RunCli(one);
    const CliRun parallel = RunCli(four);
    EXPECT_EQ(parallel.status, ExitFileError);
    EXPECT_EQ(parallel.out, serial.out);
    EXPECT_EQ(parallel.err, "quarvel: " + dir.PathOf(QStringLiteral("missing")) + ": No such file or directory\n");

    // One object per line, each complete on its own.
    const QList<QByteArray> lines = QByteArray::fromStdString(parallel.out).split('\n');
    ASSERT_EQ(lines.size(), 42);  // 41 files counted, and the empty rest after the last line break
    EXPECT_TRUE(lines.back().isEmpty());
    for (int i = 0; i < 41; ++i) {
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(lines[i], &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << i;
        const std::string expected = i < 40 ? dir.PathOf(QStringLiteral("f%1").arg(i)) : dir.PathOf(QStringLiteral("last"));
        EXPECT_EQ(object.value(QStringLiteral("file")).toString().toStdString(), expected);
        const QJsonArray counts = object.value(QStringLiteral("counts")).toArray();
        ASSERT_EQ(counts.size(), 256);
        const int size = i % 7 == 0 ? (6 << 20) + i : i * 37;
        if (i < 40) {
            EXPECT_EQ(counts[i].toObject().value(QStringLiteral("count")).toInteger(), size);
        }
        EXPECT_EQ(object.value(QStringLiteral("stats")).toObject().value(QStringLiteral("size")).toInteger(),
                  i < 40 ? size : 2);
    }
}

TEST(Batch, AFileThatFailsLeavesTheOthersAndTheirTablesWhole) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), "aa");
    const std::string b = dir.Write(QStringLiteral("b"), "b");
    const std::string missing = dir.PathOf(QStringLiteral("missing"));

    const CliRun json = RunCli({"--stats", "--format", "json", a, missing, b});
    EXPECT_EQ(json.status, ExitFileError);
    const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[1].toObject().value(QStringLiteral("file")).toString().toStdString(), b);

    // Both tables: every counts row, then the statistics of the files counted.
    const CliRun csv = RunCli({"--counts", "--stats", missing, a, b});
    const std::string stats = "file,size,entropy,mode_value,mode_count,distinct,chi_square,mean\n";
    const std::size_t split = csv.out.find("\n\n");
    ASSERT_NE(split, std::string::npos);
    EXPECT_EQ(ReadCsv(csv.out.substr(0, split + 1)).size(), 1u + 2 * 256);
    EXPECT_EQ(csv.out.substr(split + 2, stats.size()), stats);
    EXPECT_EQ(Column(ReadCsv(csv.out.substr(split + 2)), 0), (std::vector<std::string>{a, b}));

    // Nothing counted at all: nothing written, not even a header.
    const CliRun none = RunCli({"--counts", "--stats", "--format", "json", missing});
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.status, ExitFileError);
}

TEST(Batch, AnEmptyTreeGivesAnEmptyTable) {
    FixtureDir dir;
    const std::string root = QFile::encodeName(dir.Folder()).toStdString();
    EXPECT_EQ(RunCli({"--stats", "-r", root}).out, "file,size,entropy,mode_value,mode_count,distinct,chi_square,mean\n");
    const CliRun json = RunCli({"--counts", "-r", "--format", "json", root});
    EXPECT_EQ(json.status, ExitSuccess);
    EXPECT_EQ(json.out, "[\n]\n");
}

TEST(Batch, NamesComeFromAListByLineOrByNul) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), "a");
    const std::string odd = dir.Write(QStringLiteral("new\nline"), "xy");
    const std::string missing = dir.PathOf(QStringLiteral("missing"));

    const std::string lines = dir.Write(QStringLiteral("lines.txt"), QByteArray::fromStdString(a + "\n\n" + missing + "\n" + a));
    const CliRun byLine = RunCli({"--stats", "--files-from", lines});
    EXPECT_EQ(byLine.status, ExitFileError);
    EXPECT_EQ(Column(ReadCsv(byLine.out), 0), (std::vector<std::string>{a, a}));
    EXPECT_EQ(byLine.err, "quarvel: " + missing + ": No such file or directory\n");

    std::string nulList = a + '\0' + odd + '\0';
    const std::string nul = dir.Write(QStringLiteral("nul.list"), QByteArray(nulList.data(), static_cast<int>(nulList.size())));
    const CliRun byNul = RunCli({"--stats", "-0", "--files-from", nul, "--format", "tsv"});
    EXPECT_EQ(byNul.status, ExitSuccess) << byNul.err;
    EXPECT_EQ(Column(ReadTsv(byNul.out), 0), (std::vector<std::string>{a, odd}));

    // Files named on the line come first, then the list's.
    const CliRun both = RunCli({"--stats", odd, "--files-from", lines});
    EXPECT_EQ(Column(ReadCsv(both.out), 0), (std::vector<std::string>{odd, a, a}));

    const CliRun noList = RunCli({"--stats", "--files-from", missing});
    EXPECT_EQ(noList.status, ExitFileError);
    EXPECT_EQ(noList.err, "quarvel: --files-from: " + missing + ": No such file or directory\n");
    EXPECT_EQ(noList.out, "");
}

TEST(Batch, ProgressOnlyWhenAskedForOffATerminal) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), QByteArray(1 << 20, 'a'));
    EXPECT_EQ(RunCli({"--stats", a, a}).err, "");
    // Reads slowed down so that the run outlasts a few redraws.
    const ReadAtFn saved = ReadAtSeam;
    ReadAtSeam = [](int fd, void* buffer, std::size_t count, std::int64_t offset) -> long long {
        ::usleep(100'000);
        return ::pread(fd, buffer, count, offset);
    };
    const CliRun forced = RunCli({"--stats", "--progress", "--jobs", "1", a, a, a});
    ReadAtSeam = saved;
    EXPECT_EQ(forced.status, ExitSuccess);
    ASSERT_GE(forced.err.size(), 4u);
    EXPECT_EQ(forced.err.substr(0, 1), "\r");
    EXPECT_NE(forced.err.find("/3 files, "), std::string::npos) << forced.err;
    // The line is cleared at the end, so it does not stay behind.
    EXPECT_EQ(forced.err.substr(forced.err.size() - 4), "\r\x1b[K");
    EXPECT_EQ(RunCli({"--stats", "--no-progress", a}).err, "");
}

TEST(Batch, ProgressText) {
    struct Case {
        std::int64_t filesDone, filesTotal, bytesDone, bytesTotal;
        double seconds;
        bool totalKnown;
        const char* text;
    };
    const Case cases[] = {
        {3, 10, 1536, 10240, 1.0, true, "3/10 files, 1.5 KiB of 10.0 KiB, 2 kB/s, 0:06 left"},
        {3, 10, 1536, 0, 1.0, false, "3 files, 1.5 KiB, 2 kB/s"},
        {0, 1, 0, 5, 0.0, true, "0/1 file, 0 B of 5 B, 0 B/s"},
        {7, 9, std::int64_t{3} << 30, std::int64_t{40} << 30, 2.0, true,
         "7/9 files, 3.0 GiB of 40.0 GiB, 2 GB/s, 0:25 left"},
        {1, 2, std::int64_t{1} << 30, std::int64_t{1} << 40, 10.0, true,
         "1/2 files, 1.0 GiB of 1.0 TiB, 107 MB/s, 2:50:30 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressText(c.filesDone, c.filesTotal, c.bytesDone, c.bytesTotal, c.seconds, c.totalKnown), c.text);
}

}  // namespace
