#pragma once
// The real program started as a process, for the tests of its runs: its exit, its outputs.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>

struct ProcessRun {
    bool finished = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The timeout only turns a hang into a failure; nothing here measures time.
inline ProcessRun Start(const QStringList& args, const QString& folder = {}, const QString& stdoutFile = {},
                 const QString& program = QStringLiteral(QUARVEL_BINARY)) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    if (!stdoutFile.isEmpty()) process.setStandardOutputFile(stdoutFile);
    process.start(program, args);
    ProcessRun run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) process.kill(), process.waitForFinished();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The program started by the shell, so the test can close descriptors and pipe into it:
// `script` runs with $Q the program and "$@" the arguments, as in '"$Q" "$@" <&-'.
inline ProcessRun Shell(const QString& script, const QStringList& args, const QString& folder = {}) {
    return Start(QStringList{QStringLiteral("-c"), QStringLiteral("Q=\"$0\"; ") + script,
                             QStringLiteral(QUARVEL_BINARY)} + args,
                 folder, {}, QStringLiteral("/bin/sh"));
}

// Every file under `folder` with its contents: what a run wrote, or did not.
inline std::map<QString, QByteArray> FilesUnder(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }
    return files;
}
