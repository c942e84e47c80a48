// The real program started as a process: the choice between the desktop program and the
// headless command line, exit statuses, that no display is needed, temporary files, links
// and outputs that collide. Standard streams, lists and names: cli_process_streams_test.cpp.

#include "cli/cli.h"
#include "cli/cli_find.h"

#include "cli/cli_process.h"
#include "support/deep_tree.h"
#include "support/temp_files.h"

#include <QDirIterator>
#include <QElapsedTimer>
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

TEST(QuarvelProcess, RunsHeadlessWithoutADisplay) {
    FixtureDir dir;
    const QString path = QString::fromStdString(dir.Write("a.bin", "AAB"));
    const ProcessRun run = Start({QStringLiteral("--counts"), QStringLiteral("--export-pattern"),
                                  dir.Folder() + QStringLiteral("/p.png"), path});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, ExitSuccess) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 257);
    EXPECT_TRUE(run.out.contains("65,41,A,2\n"));
    EXPECT_TRUE(QFile::exists(dir.Folder() + QStringLiteral("/p.png")));
    EXPECT_EQ(run.err, "");
}

TEST(QuarvelProcess, ExitStatuses) {
    FixtureDir dir;
    const QString fifo = dir.Folder() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QStringList args;
        int status;
        QByteArray err;
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, ExitSuccess, ""},
        {{QStringLiteral("--bogus")}, ExitUsageError, "quarvel: unknown option '--bogus'\n"},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, ExitUsageError,
         "quarvel: unknown option '-platform'\n"},
        {{QStringLiteral("--stats"), dir.Folder() + QStringLiteral("/none")}, ExitFileError,
         "quarvel: " + QFile::encodeName(dir.Folder()) + "/none: No such file or directory\n"},
        {{QStringLiteral("--stats"), fifo}, ExitFileError,
         "quarvel: " + QFile::encodeName(fifo) + ": is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Start(c.args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

// --signatures and --yara as a process: statuses as --find's, a FIFO refused at once as a
// file to scan or as a rule file, a rule file's error with its line.
TEST(QuarvelProcess, SignaturesAndRulesStatuses) {
    FixtureDir dir;
    const QString fifo = dir.Folder() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString data = QString::fromStdString(dir.Write("data", QByteArray(3000, 'x') + "secret" + QByteArray(100, 'x')));
    const QString rule = QString::fromStdString(dir.Write("r.yar", "rule Secret { strings: $s = \"secret\" condition: $s }"));
    const QString bad = QString::fromStdString(dir.Write("bad.yar", "rule Bad {\n condition: nothing_known\n}\n"));
    struct Case {
        QStringList args;
        int status;
        QByteArray out, err;
    };
    const Case cases[] = {
        {{QStringLiteral("--yara"), rule, data}, ExitSuccess,
         "offset,type,size,confidence,description\n3000,yara:Secret,6,100,string $s\n", ""},
        {{QStringLiteral("--signatures"), data}, 1, "offset,type,size,confidence,description\n", ""},
        {{QStringLiteral("--signatures"), fifo}, 2, "offset,type,size,confidence,description\n",
         "quarvel: " + QFile::encodeName(fifo) + ": is not a regular file\n"},
        {{QStringLiteral("--yara"), fifo, data}, 2, "", "quarvel: " + QFile::encodeName(fifo) + ": is not a regular file\n"},
        {{QStringLiteral("--yara"), rule, QStringLiteral("--yara"), bad, data}, 2, "",
         "quarvel: " + QFile::encodeName(bad) + ":2: undefined identifier \"nothing_known\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Start(c.args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// Only the first argument decides what starts, unless an option of the command line comes
// before "--"; the desktop program, with no display to open its window on, says so.
TEST(QuarvelProcess, WhatStartsForAnArgumentList) {
    FixtureDir dir;
    const QString path = QString::fromStdString(dir.Write("a.bin", "AAB"));
    const QByteArray noDisplay =
        "quarvel: cannot open a window: no display (set DISPLAY, or use --counts, --stats or --export-... without one)\n";
    struct Case {
        QStringList args;
        int status;
        bool desktop;
    };
    const Case cases[] = {
        {{}, ExitFileError, true},
        {{path}, ExitFileError, true},
        {{path, QStringLiteral("-v")}, ExitFileError, true},
        {{path, QStringLiteral("second"), QStringLiteral("--bogus")}, ExitFileError, true},
        {{QStringLiteral("-")}, ExitFileError, true},
        {{QStringLiteral("--"), QStringLiteral("-name")}, ExitFileError, true},
        {{path, QStringLiteral("--"), QStringLiteral("--counts")}, ExitFileError, true},
        {{path, QStringLiteral("--counts")}, ExitSuccess, false},
        {{QStringLiteral("-v"), path}, ExitUsageError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Start(c.args);
        ASSERT_TRUE(run.finished) << "no hang and no crash";
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err == noDisplay, c.desktop) << run.err.toStdString();
    }
}

TEST(QuarvelProcess, ANameWithALeadingDashAfterTheSeparator) {
    FixtureDir dir;
    dir.Write(QStringLiteral("-name"), "xyz");
    const ProcessRun run = Start({QStringLiteral("--counts"), QStringLiteral("--"), QStringLiteral("-name")}, dir.Folder());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, ExitSuccess) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("120,78,x,1\n"));
}

// A table lost to a full disk is an error, with or without rows: the search modes, whose 1
// means "no hit", give 2 for it, as grep does.
TEST(QuarvelProcess, AFullStandardOutputIsAnError) {
    FixtureDir dir;
    const QString path = QString::fromStdString(dir.Write("a.bin", "abc"));
    const struct {
        QStringList args;
        int status;
    } cases[] = {{{QStringLiteral("--counts"), path}, ExitFileError},
                 {{QStringLiteral("--find-text"), QStringLiteral("abc"), path}, ExitSearchError},
                 {{QStringLiteral("--find-text"), QStringLiteral("xyz"), path}, ExitSearchError},
                 {{QStringLiteral("--signatures"), QStringLiteral("--format"), QStringLiteral("json"), path},
                  ExitSearchError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Start(c.args, {}, QStringLiteral("/dev/full"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "quarvel: cannot write to standard output\n");
    }
}

// A run with text in its picture leaves nothing in the temporary folder, also on a server
// without XDG_RUNTIME_DIR, where Qt would otherwise make itself a runtime folder there.
TEST(QuarvelProcess, NothingLeftInTheTemporaryFolder) {
    FixtureDir dir, temporary;
    dir.Write(QStringLiteral("v"), "input bytes");
    for (const QString& option : {QStringLiteral("--export-map"), QStringLiteral("--export-entropy")}) {
        SCOPED_TRACE(option.toStdString());
        const ProcessRun run =
            Shell(QStringLiteral("env -u XDG_RUNTIME_DIR TMPDIR='%1' \"$Q\" \"$@\"").arg(temporary.Folder()),
                  {option, QStringLiteral("p.png"), QStringLiteral("v")}, dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(QDir(temporary.Folder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
}

// Ctrl-C, a closed terminal or a kill while the pictures wait for standard output leaves
// no temporary file behind, and the run still ends by that signal. Standard output is a
// pipe nobody reads here, so the run stops with its table half written and the picture
// written beside its target.
TEST(QuarvelProcess, ASignalLeavesNoTemporaryFile) {
    FixtureDir dir;
    QByteArray bytes(1 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((static_cast<std::uint64_t>(i) * 2654435761u) >> 13);
    dir.Write(QStringLiteral("f"), bytes);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess process;
        process.setWorkingDirectory(dir.Folder());
        process.start(QStringLiteral(QUARVEL_BINARY),
                      {QStringLiteral("--entropy"), QStringLiteral("--block"), QStringLiteral("16"),
                       QStringLiteral("--export-histogram"), QStringLiteral("h.png"), QStringLiteral("f")});
        ASSERT_TRUE(process.waitForStarted());
        // Without an event loop nothing reads the pipe, so the table fills it and the run waits.
        // The run cannot end by itself while its table waits in the full pipe, so the file is
        // looked for however slowly a busy machine starts it; the bound only keeps a broken run
        // from hanging the suite.
        bool waiting = false;
        QElapsedTimer looked;
        looked.start();
        while (!waiting && looked.elapsed() < 300000) {
            waiting = !QDir(dir.Folder()).entryList({QStringLiteral(".h.png.tmp*")}, QDir::Files | QDir::Hidden).isEmpty();
            if (!waiting) QThread::msleep(50);
        }
        ASSERT_TRUE(waiting) << "the picture's temporary file never appeared";
        ::kill(static_cast<pid_t>(process.processId()), signal);
        process.closeReadChannel(QProcess::StandardOutput);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(QDir(dir.Folder()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString(), "f");
    }
}

// A picture exported through a symbolic link lands where the link points, also when that
// file is not there yet; the link stays a link.
TEST(QuarvelProcess, AnExportWritesThroughALink) {
    FixtureDir dir;
    dir.Write(QStringLiteral("v"), "input bytes");
    const QByteArray link = (dir.Folder() + QStringLiteral("/ahead.png")).toLocal8Bit();
    ASSERT_EQ(::symlink("made.png", link.constData()), 0);
    const ProcessRun run = Start({QStringLiteral("--export-histogram"), QStringLiteral("ahead.png"), QStringLiteral("v")},
                                 dir.Folder());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    struct stat info {};
    ASSERT_EQ(::lstat(link.constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    QFile made(dir.Folder() + QStringLiteral("/made.png"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_TRUE(made.readAll().startsWith("\x89PNG"));
}

// Outputs that would lose a picture or overwrite the input, or fill standard output twice:
// refused before anything is read or written.
TEST(QuarvelProcess, RefusesOutputsThatCollide) {
    FixtureDir dir;
    dir.Write(QStringLiteral("v"), "input bytes");
    ASSERT_TRUE(QDir(dir.Folder()).mkdir(QStringLiteral("out")));
    dir.Write(QStringLiteral("out/a.png"), "older picture");
    ASSERT_TRUE(QFile::link(dir.Folder() + QStringLiteral("/out/a.png"), dir.Folder() + QStringLiteral("/link.png")));
    // A relative link to a picture not made yet: it leads to out/new.png all the same.
    ASSERT_EQ(::symlink("new.png", (dir.Folder() + QStringLiteral("/out/ahead.png")).toLocal8Bit().constData()), 0);
    struct Case {
        QStringList args;
        QByteArray err;
        QString script = QStringLiteral("\"$Q\" \"$@\"");
    };
    const QString p = QStringLiteral("--export-pattern"), e = QStringLiteral("--export-entropy"),
                  h = QStringLiteral("--export-histogram"), m = QStringLiteral("--export-map"),
                  carve = QStringLiteral("--carve");
    const Case cases[] = {
        {{p, QStringLiteral("out/a.png"), e, QStringLiteral("./out/a.png"), QStringLiteral("v")},
         "quarvel: --export-pattern and --export-entropy name the same file\n"},
        {{p, QStringLiteral("out//a.png"), e, QStringLiteral("out/a.png"), QStringLiteral("v")},
         "quarvel: --export-pattern and --export-entropy name the same file\n"},
        {{h, QStringLiteral("link.png"), p, QStringLiteral("out/a.png"), QStringLiteral("v")},
         "quarvel: --export-histogram and --export-pattern name the same file\n"},
        {{h, QStringLiteral("v"), QStringLiteral("v")}, "quarvel: --export-histogram: v is the input file\n"},
        {{e, QStringLiteral("v"), QStringLiteral("--entropy"), QStringLiteral("v")},
         "quarvel: --export-entropy: v is the input file\n"},
        {{h, QStringLiteral("./v"), QStringLiteral("--counts"), QStringLiteral("v")},
         "quarvel: --export-histogram: ./v is the input file\n"},
        {{m, QStringLiteral("out/./new.png"), p, QStringLiteral("out/new.png"), QStringLiteral("v")},
         "quarvel: --export-pattern and --export-map name the same file\n"},
        {{h, QStringLiteral("out/new.png"), e, QStringLiteral("out/ahead.png"), QStringLiteral("v")},
         "quarvel: --export-histogram and --export-entropy name the same file\n"},
        {{carve, QStringLiteral("0:3"), QStringLiteral("v"), QStringLiteral("v")}, "quarvel: --carve: v is the input file\n"},
        {{carve, QStringLiteral("0:3"), QStringLiteral("link.png"), QStringLiteral("out/a.png")},
         "quarvel: --carve: link.png is the input file\n"},
        {{h, QStringLiteral("v"), QStringLiteral("-")},
         "quarvel: --export-histogram: v is the input file (standard input)\n", QStringLiteral("\"$Q\" \"$@\" <v")},
        {{h, QStringLiteral("-"), p, QStringLiteral("-"), QStringLiteral("v")},
         "quarvel: only one --export-... option can write to standard output (-)\n"},
        {{QStringLiteral("--stats"), h, QStringLiteral("-"), QStringLiteral("v")},
         "quarvel: an --export-... option writing to standard output (-) cannot be combined with a table\n"},
        {{p, QStringLiteral("p.png"), QStringLiteral("-")},
         "quarvel: --export-pattern, --export-entropy and --export-map need a file of known size, not standard input (-)\n"},
        {{QStringLiteral("--counts"), QStringLiteral("-"), QStringLiteral("-")},
         "quarvel: standard input (-) can be read only once\n"},
    };
    const auto before = FilesUnder(dir.Folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProcessRun run = Shell(c.script, c.args, dir.Folder());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, ExitUsageError);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(FilesUnder(dir.Folder()), before) << "nothing written, nothing replaced";
    }
}

// A failed run leaves no output file, also when it is standard output that failed: full,
// closed, or a pipe nobody reads any more (which ends the run as it ends any other program,
// but only once the pictures' temporary files are gone).

}  // namespace
