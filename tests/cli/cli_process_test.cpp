// The real program started as a process: the choice between the desktop program and the
// headless command line, exit statuses, and that no display is needed.

#include "cli/cli.h"

#include "support/temp_files.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ProcessRun {
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The timeout only turns a hang into a failure; nothing here measures time.
ProcessRun Start(const QStringList& args, const QString& folder = {}, const QString& stdoutFile = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    if (!stdoutFile.isEmpty()) process.setStandardOutputFile(stdoutFile);
    process.start(QStringLiteral(QUARVEL_BINARY), args);
    ProcessRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) process.kill(), process.waitForFinished();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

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

TEST(QuarvelProcess, AFullStandardOutputIsAnError) {
    FixtureDir dir;
    const QString path = QString::fromStdString(dir.Write("a.bin", "abc"));
    const ProcessRun run = Start({QStringLiteral("--counts"), path}, {}, QStringLiteral("/dev/full"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, ExitFileError);
    EXPECT_EQ(run.err, "quarvel: cannot write to standard output\n");
}

}  // namespace
