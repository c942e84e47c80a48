// --digram and --export-digram: the pairs of a small fixture against a count written here,
// the formats, the file column of several files, --range and --exclude, and the picture's
// size and options.

#include "cli/cli.h"
#include "cli/cli_run.h"
#include "support/temp_files.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(DigramTable, APairPerRowInEachFormat) {
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("mz.bin"), QByteArray("MZMZ\x00\x00\x00Z", 8));
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "first,second,count\n0,0,2\n0,90,1\n77,90,2\n90,0,1\n90,77,1\n"},
        {{"--format", "tsv"}, "first\tsecond\tcount\n0\t0\t2\n0\t90\t1\n77\t90\t2\n90\t0\t1\n90\t77\t1\n"},
        {{"--exclude", "00"}, "first,second,count\n77,90,2\n90,77,1\n"},
        {{"--range", "1:5"}, "first,second,count\n77,90,1\n90,0,1\n90,77,1\n"},
        {{"--format", "jsonl", "--range", "0+2"},
         "{\"file\": \"" + path + "\", \"first\": 77, \"second\": 90, \"count\": 1}\n"},
        {{"--format", "json", "--range", "0+2"},
         "[\n  {\"file\": \"" + path + "\", \"first\": 77, \"second\": 90, \"count\": 1}\n]\n"},
        {{"--range", "0+1"}, "first,second,count\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--digram"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        const CliRun run = RunCli(args);
        SCOPED_TRACE(testing::PrintToString(c.options));
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        EXPECT_EQ(run.out, c.expected);
    }
}

TEST(DigramTable, SeveralFilesHaveAFileColumnAndGoOnPastFailures) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), "abab");
    const std::string b = dir.Write(QStringLiteral("b"), "zz");
    const std::string absent = dir.PathOf(QStringLiteral("absent"));
    const CliRun run = RunCli({"--digram", a, absent, b});
    EXPECT_EQ(run.status, ExitFileError);
    EXPECT_EQ(run.out, "file,first,second,count\n" + a + ",97,98,2\n" + a + ",98,97,1\n" + b + ",122,122,1\n");
    EXPECT_NE(run.err.find(absent), std::string::npos) << run.err;
}

TEST(DigramPicture, ItsSizeOptionsAndRefusals) {
    FixtureDir dir;
    const std::string path = dir.Write(QStringLiteral("text"), "the cat sat on the mat\n");
    const std::string out = dir.PathOf(QStringLiteral("pairs.png"));
    struct Case {
        std::vector<std::string> args;
        int status;
        QSize size;
    };
    const Case cases[] = {
        {{"--export-digram", out, path}, ExitSuccess, {512, 512}},
        {{"--export-digram", out, "--plot", "300x200", "--scale", "linear", "--exclude", "00,FF", path},
         ExitSuccess, {300, 200}},
        {{"--export-digram", out, "--scale", "square", path}, ExitUsageError, {}},
        {{"--export-digram", out, path, path}, ExitUsageError, {}},
        {{"--export-digram", path, path}, ExitUsageError, {}},  // the input itself
        {{"--digram", "--export-digram", out, path}, ExitUsageError, {}},
        {{"--digram", "--scale", "log", path}, ExitUsageError, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        QFile::remove(QString::fromStdString(out));
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        const QImage picture(QString::fromStdString(out), "PNG");
        EXPECT_EQ(picture.isNull() ? QSize() : picture.size(), c.size);
    }
}

}  // namespace
