// The real program started as a process: its standard streams ('-', closed descriptors,
// standard input where a file is needed), lists of names, and names with control characters
// or bytes that are not UTF-8.

#include "cli/cli.h"
#include "cli/cli_find.h"

#include "cli/cli_process.h"
#include "support/deep_tree.h"
#include "support/temp_files.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(QuarvelProcess, NoPictureWhenStandardOutputFails) {
    FixtureDir dir;
    dir.Write(QStringLiteral("f"), "abc");
    FixtureDir pipeDir;  // the FIFO apart, so listing the outputs never opens it
    const QString fifo = pipeDir.Folder() + QStringLiteral("/p");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString script;
        int status;
        QByteArray err;
    };
    const QByteArray cannot = "quarvel: cannot write to standard output\n";
    const Case cases[] = {
        {QStringLiteral("\"$Q\" \"$@\" >/dev/full"), ExitFileError, cannot},
        {QStringLiteral("\"$Q\" \"$@\" >&-"), ExitFileError, cannot},
        // The reader has opened and closed the FIFO before the program starts: the pipe is broken.
        {QStringLiteral("(exec 3<'") + fifo + QStringLiteral("') & exec 4>'") + fifo +
             QStringLiteral("'; wait; \"$Q\" \"$@\" >&4"),
         128 + SIGPIPE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const auto before = FilesUnder(dir.Folder());
        const ProcessRun run = Shell(c.script,
                                     {QStringLiteral("--counts"), QStringLiteral("--export-histogram"), QStringLiteral("h.png"),
                                      QStringLiteral("--export-pattern"), QStringLiteral("p.png"), QStringLiteral("f")},
                                     dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(FilesUnder(dir.Folder()), before) << "no picture, no temporary file";
    }
}

// "-" is standard output as an output and standard input as an input, for the modes that
// stream; no file called "-" appears.
TEST(QuarvelProcess, DashIsTheStandardStreams) {
    FixtureDir dir;
    dir.Write(QStringLiteral("f"), "AAB");
    struct Case {
        QString script;
        QStringList args;
        QByteArray outHas;
    };
    const QString dash = QStringLiteral("-");
    const Case cases[] = {
        {QStringLiteral("\"$Q\" \"$@\""), {QStringLiteral("--export-histogram"), dash, QStringLiteral("f")}, "\x89PNG"},
        {QStringLiteral("\"$Q\" \"$@\" <f"), {QStringLiteral("--export-pattern"), dash, QStringLiteral("f")}, "\x89PNG"},
        {QStringLiteral("\"$Q\" \"$@\" <f"), {QStringLiteral("--export-histogram"), dash, dash}, "\x89PNG"},
        {QStringLiteral("\"$Q\" \"$@\""), {QStringLiteral("--export-map"), dash, QStringLiteral("f")}, "\x89PNG"},
        {QStringLiteral("\"$Q\" \"$@\" | od -An -c"), {QStringLiteral("--carve"), QStringLiteral("1:3"), dash, QStringLiteral("f")},
         "   A   B\n"},
        {QStringLiteral("printf AAB | \"$Q\" \"$@\""), {QStringLiteral("--counts"), dash}, "65,41,A,2\n66,42,B,1\n"},
        {QStringLiteral("cat f | \"$Q\" \"$@\""), {QStringLiteral("--stats"), QStringLiteral("f"), dash},
         "\nf,3,"},
        {QStringLiteral("cat f | \"$Q\" \"$@\""), {QStringLiteral("--stats"), QStringLiteral("f"), dash}, "\n-,3,"},
        // A stream has no size to choose a block by: 64 KiB blocks, the one here short.
        {QStringLiteral("cat f | \"$Q\" \"$@\""), {QStringLiteral("--entropy"), dash}, "offset,size,entropy\n0,3,0.918296\n"},
        {QStringLiteral("printf xABxxAB | \"$Q\" \"$@\""), {QStringLiteral("--find-text"), QStringLiteral("AB"), dash},
         "offset\n1\n5\n"},
        {QStringLiteral("printf AxB | \"$Q\" \"$@\""), {QStringLiteral("--find"), QStringLiteral("41 ?? 42"), QStringLiteral("f"), dash},
         "file,offset\nf,0\n-,0\n"},
        // A hit across the stream's chunks (256 KiB) is found once, at its place.
        {QStringLiteral("{ head -c 262143 /dev/zero; printf AB; head -c 262144 /dev/zero; printf AB; } | \"$Q\" \"$@\""),
         {QStringLiteral("--find-text"), QStringLiteral("AB"), dash}, "offset\n262143\n524289\n"},
        {QStringLiteral("{ head -c 1000 /dev/zero; printf hello | gzip -c -n; head -c 100 /dev/zero; } | \"$Q\" \"$@\""),
         {QStringLiteral("--signatures"), dash}, "offset,type,size,confidence,description\n1000,gzip,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.script + QLatin1Char(' ') + c.args.join(' ')).toStdString());
        const ProcessRun run = Shell(c.script, c.args, dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, ExitSuccess) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.outHas)) << run.out.left(200).toStdString();
        EXPECT_FALSE(QFile::exists(dir.Folder() + QStringLiteral("/-")));
    }
}

// Lists that are no lists: a name holding NUL, a list that cannot be read, one that
// cannot be opened. Each is a file that cannot be read: named, exit 1.
TEST(QuarvelProcess, ListsThatNameNoFile) {
    FixtureDir dir;
    dir.Write(QStringLiteral("small.txt"), "abc");
    ASSERT_TRUE(QDir(dir.Folder()).mkdir(QStringLiteral("folder")));
    struct Case {
        QString script;
        QStringList args;
        QByteArray err;
        QByteArray out;
    };
    const QString from = QStringLiteral("--files-from"), stats = QStringLiteral("--stats");
    const QByteArray header = "file,bytes,distinct,entropy,chi_square,mean,serial_correlation,monte_carlo_pi\n";
    const Case cases[] = {
        {QStringLiteral("printf 'small.txt\\0anything\\n' | \"$Q\" \"$@\""), {stats, from, QStringLiteral("-")},
         "quarvel: 'small.txt\\x00anything': a name in the list holds a NUL byte\n", ""},
        {QStringLiteral("\"$Q\" \"$@\""), {stats, from, QStringLiteral("folder")},
         "quarvel: --files-from: folder: Is a directory\n", ""},
        {QStringLiteral("\"$Q\" \"$@\""), {stats, from, QStringLiteral("/proc/self/mem")},
         "quarvel: --files-from: /proc/self/mem: Input/output error\n", ""},
        {QStringLiteral("\"$Q\" \"$@\""), {stats, from, QStringLiteral("missing")},
         "quarvel: --files-from: missing: No such file or directory\n", ""},
        {QStringLiteral("printf 'small.txt\\nnone\\n' | \"$Q\" \"$@\""), {stats, from, QStringLiteral("-")},
         "quarvel: none: No such file or directory\n", "small.txt,3,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Shell(c.script, c.args, dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, ExitFileError);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(c.out.isEmpty(), !run.out.contains("small.txt")) << run.out.toStdString();
    }
}

// Standard input where the mode needs a file (its size, a place to go back to) is refused
// before anything is read.
TEST(QuarvelProcess, StandardInputWhereAFileIsNeeded) {
    FixtureDir dir;
    struct Case {
        QStringList args;
        QByteArray err;
    };
    const QString dash = QStringLiteral("-");
    const QByteArray seek = "quarvel: --range, --hexdump and --carve need a file, not standard input (-)\n";
    const QByteArray scan = "quarvel: --yara, --carve-signatures and --range need a file, not standard input (-)\n";
    const QByteArray size =
        "quarvel: --export-pattern, --export-entropy and --export-map need a file of known size, not standard input (-)\n";
    const Case cases[] = {
        {{QStringLiteral("--hexdump"), dash}, seek},
        {{QStringLiteral("--carve"), QStringLiteral("0:4"), QStringLiteral("c.bin"), dash}, seek},
        {{QStringLiteral("--counts"), QStringLiteral("--range"), QStringLiteral("0:4"), dash}, seek},
        {{QStringLiteral("--find-text"), QStringLiteral("A"), QStringLiteral("--range"), QStringLiteral("0:4"), dash}, seek},
        {{QStringLiteral("--signatures"), QStringLiteral("--range"), QStringLiteral("0:4"), dash}, scan},
        {{QStringLiteral("--yara"), QStringLiteral("r.yar"), dash}, scan},
        {{QStringLiteral("--carve-signatures"), dir.Folder(), dash}, scan},
        {{QStringLiteral("--export-entropy"), QStringLiteral("e.png"), dash}, size},
        {{QStringLiteral("--export-map"), QStringLiteral("m.png"), dash}, size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Shell(QStringLiteral("printf AAAA | \"$Q\" \"$@\""), c.args, dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, ExitUsageError);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(FilesUnder(dir.Folder()).empty());
    }
}

// A list that cannot be opened or read is an input that cannot be read, in every mode: 1
// where the tables are made, 2 where the search's statuses follow grep (whose 1 is "no hit").
TEST(QuarvelProcess, AListThatCannotBeReadInEveryMode) {
    FixtureDir dir;
    ASSERT_TRUE(QDir(dir.Folder()).mkdir(QStringLiteral("folder")));
    struct Case {
        QStringList mode;
        int status;
    };
    const Case cases[] = {
        {{QStringLiteral("--counts")}, ExitFileError},
        {{QStringLiteral("--entropy")}, ExitFileError},
        {{QStringLiteral("--digram")}, ExitFileError},
        {{QStringLiteral("--find-text"), QStringLiteral("a")}, ExitSearchError},
        {{QStringLiteral("--signatures")}, ExitSearchError},
    };
    const QByteArray folder = "quarvel: --files-from: folder: Is a directory\n";
    const QByteArray missing = "quarvel: --files-from: missing: No such file or directory\n";
    for (const Case& c : cases) {
        for (const auto& [list, err] : {std::pair{QStringLiteral("folder"), folder}, std::pair{QStringLiteral("missing"), missing}}) {
            SCOPED_TRACE((c.mode.join(' ') + QLatin1Char(' ') + list).toStdString());
            const ProcessRun run = Start(c.mode + QStringList{QStringLiteral("--files-from"), list}, dir.Folder());
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.status, c.status);
            EXPECT_EQ(run.err, err);
        }
    }
}

// A list without separators is read in bounded memory: its one entry is too long to be a
// name, is named as such once, and the run goes on.
TEST(QuarvelProcess, AListWithoutSeparatorsTakesLittleMemory) {
    const QByteArray program = QUARVEL_BINARY;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Waits for the run alone, so RUSAGE_CHILDREN measures only it (and head).
        ::close(pipeFds[0]);
        const QByteArray script = "head -c 50000000 /dev/zero | \"" + program +
                                  "\" --stats --no-progress --files-from - 2>&1 >/dev/null | grep -c 'longer than 65536 bytes'";
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int status = std::system(script.constData());
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        const QByteArray report = QByteArray::number(static_cast<qlonglong>(usage.ru_maxrss)) + " " +
                                  QByteArray::number(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n";
        (void)!::write(STDOUT_FILENO, report.constData(), static_cast<std::size_t>(report.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray got;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QList<QByteArray> lines = got.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << got.toStdString();
    EXPECT_EQ(lines[0], "1") << "the overlong entry named once";
    const QList<QByteArray> figures = lines[1].split(' ');
    ASSERT_EQ(figures.size(), 2);
    EXPECT_LT(figures[0].toLongLong(), 100 * 1024) << "peak kilobytes";
}

// A closed standard descriptor stays unusable, and no file the program opens takes its
// number: with standard input closed FILE's contents are never taken for the list of "-",
// and with standard output closed the table is not lost without a word.
TEST(QuarvelProcess, ClosedStandardDescriptors) {
    FixtureDir dir;
    dir.Write(QStringLiteral("names"), "other\n");
    dir.Write(QStringLiteral("other"), "xyz");
    struct Case {
        QString script;
        QStringList args;
        int status;
        QByteArray err;
        QByteArray out;
    };
    const QStringList listed = {QStringLiteral("--stats"), QStringLiteral("--files-from"), QStringLiteral("-"),
                                QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("names")};
    const Case cases[] = {
        {QStringLiteral("\"$Q\" \"$@\" <&-"), listed, ExitFileError, "quarvel: --files-from: -: Bad file descriptor\n",
         "file,size,entropy,mode_value,mode_count,distinct,chi_square,mean\nnames,6,"},
        {QStringLiteral("\"$Q\" \"$@\" >&-"), {QStringLiteral("--counts"), QStringLiteral("other")}, ExitFileError,
         "quarvel: cannot write to standard output\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.script + QLatin1Char(' ') + c.args.join(' ')).toStdString());
        const ProcessRun run = Shell(c.script, c.args, dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("other")) << "the list's names never come from FILE";
    }
}

// A name, option or value holding a line break or another control character stays on the
// one line of its message, quoted with C escapes, whichever message names it.
TEST(QuarvelProcess, NamesWithControlCharactersStayOneLine) {
    FixtureDir dir;
    dir.Write(QStringLiteral("f"), "hello world");
    dir.Write(QStringLiteral("x\ny"), "hello world");
    struct Case {
        QString script;
        QStringList args;
        QByteArray err;
    };
    const QString plain = QStringLiteral("\"$Q\" \"$@\""), odd = QStringLiteral("x\ny"), f = QStringLiteral("f"),
                  noList = QStringLiteral("n\no"), from = QStringLiteral("--files-from");
    const QByteArray cut = "quarvel: 'x\\ny': range 5:100 ends past the end (11 bytes): read 5:11\n";
    const QByteArray noSuch = ": No such file or directory\n";
    const Case cases[] = {
        {plain, {QStringLiteral("--stats"), QStringLiteral("a\nb")}, "quarvel: 'a\\nb'" + noSuch},
        {QStringLiteral("printf 'c\\td\\0' | \"$Q\" \"$@\""),
         {QStringLiteral("--counts"), QStringLiteral("-0"), from, QStringLiteral("-")}, "quarvel: 'c\\td'" + noSuch},
        // The note of a range cut at the end, by each part that cuts one.
        {plain, {QStringLiteral("--counts"), QStringLiteral("--range"), QStringLiteral("5:100"), odd}, cut},
        {plain, {QStringLiteral("--hexdump"), QStringLiteral("--range"), QStringLiteral("5:100"), odd}, cut},
        {plain, {QStringLiteral("--carve"), QStringLiteral("5:100"), QStringLiteral("part"), odd}, cut},
        {plain, {QStringLiteral("--export-pattern"), QStringLiteral("p.png"), QStringLiteral("--range"),
                 QStringLiteral("5:100"), odd}, cut},
        // Lists, folders and rule files named by options; outputs.
        {plain, {QStringLiteral("--find-text"), QStringLiteral("a"), from, noList, f}, "quarvel: --files-from: 'n\\no'" + noSuch},
        {plain, {QStringLiteral("--signatures"), from, noList, f}, "quarvel: --files-from: 'n\\no'" + noSuch},
        {plain, {QStringLiteral("--stats"), from, noList}, "quarvel: --files-from: 'n\\no'" + noSuch},
        {plain, {QStringLiteral("--carve-signatures"), noList, f}, "quarvel: --carve-signatures: 'n\\no'" + noSuch},
        {plain, {QStringLiteral("--yara"), noList, f}, "quarvel: 'n\\no'" + noSuch},
        {plain, {QStringLiteral("--export-histogram"), QStringLiteral("no\ndir/h.png"), f}, "quarvel: 'no\\ndir/h.png'" + noSuch},
        {plain, {QStringLiteral("--export-histogram"), odd, odd}, "quarvel: --export-histogram: 'x\\ny' is the input file\n"},
        // Options and values as typed.
        {plain, {QStringLiteral("--counts"), QStringLiteral("--x\ny"), f}, "quarvel: unknown option '--x\\ny'\n"},
        {plain, {QStringLiteral("--counts"), QStringLiteral("--format"), QStringLiteral("a\nb"), f},
         "quarvel: --format: 'a\\nb' is not csv, tsv, json or jsonl\n"},
        {plain, {QStringLiteral("--find"), QStringLiteral("41\x01"), f},
         "quarvel: --find: '41\\x01': Not a hex byte: use 0-9, A-F and ?? (for text, choose a text search).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Shell(c.script, c.args, dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.err.count('\n'), 1);
    }
}

// A name that is not UTF-8 keeps its exact bytes in the JSON outputs, found by -r or listed.
TEST(QuarvelProcess, NamesThatAreNotUtf8KeepTheirBytes) {
    FixtureDir dir;
    const QByteArray name = QFile::encodeName(dir.Folder()) + "/caf\xe9";
    // Made by its raw bytes: Qt would decode the name to U+FFFD and write valid UTF-8.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    const QByteArray members = "\"file_bytes\": \"" + name.toBase64() + "\"";
    dir.Write(QStringLiteral("list"), name + "\n");
    const QStringList runs[] = {
        {QStringLiteral("--stats"), QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("-r"), dir.Folder()},
        {QStringLiteral("--counts"), QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("--files-from"),
         dir.Folder() + QStringLiteral("/list")},
        {QStringLiteral("--entropy"), QStringLiteral("--format"), QStringLiteral("jsonl"), QStringLiteral("--files-from"),
         dir.Folder() + QStringLiteral("/list")},
        {QStringLiteral("--entropy"), QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("-r"), dir.Folder()},
    };
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessRun run = Start(args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, ExitSuccess) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(members)) << run.out.left(300).toStdString();
    }
    ::unlink(name.constData());
}

// Every file of a tree deeper than the path limit, its name whole and its figures its own,
// and no error: with few descriptors allowed (the deep files' folders are not all kept
// open), the same for any number of jobs, and with the progress line measuring each file.
// The runs take a second; removing 2,000 folders takes several on a disk (label slow).
TEST(QuarvelProcess, SlowWalksATreePastThePathLimit) {
    FixtureDir dir;
    const int depth = 2000;
    const DeepTree tree(QFile::encodeName(dir.Folder()).toStdString(), depth);
    ASSERT_EQ(tree.made, depth);
    const QString deepest = QFile::decodeName(QByteArray::fromStdString(tree.PathOfLevel(depth - 1)));
    QByteArray first;
    for (const auto& [jobs, progress] : {std::pair{"1", "--no-progress"}, std::pair{"3", "--progress"}}) {
        SCOPED_TRACE(std::string(jobs) + " jobs " + progress);
        const ProcessRun run = Shell(QStringLiteral("ulimit -n 32 && \"$Q\" \"$@\""),
                                     {QStringLiteral("--stats"), QStringLiteral("-r"), QString::fromLatin1(progress),
                                      QStringLiteral("--jobs"), QString::fromLatin1(jobs), dir.Folder()});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, ExitSuccess);
        EXPECT_FALSE(run.err.contains("quarvel:")) << run.err.left(300).toStdString();
        EXPECT_EQ(run.out.count('\n'), depth + 1);
        // The deepest file holds one byte, 1999 % 256 = 207: its figures under its name.
        EXPECT_TRUE(run.out.contains('\n' + QFile::encodeName(deepest) + ",1,0.000000,207,1,1,"));
        if (first.isEmpty()) first = run.out;
        EXPECT_EQ(run.out, first);
    }
}

}  // namespace
