#pragma once
// Small fixture files made by the tests themselves.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

// Bytes that look random (a linear congruential sequence) but are the same on every run.
inline QByteArray Scrambled(int count, std::uint32_t seed) {
    QByteArray bytes(count, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class FixtureDir {
public:
    // Writes `bytes` to a file called `name` inside the folder; returns its raw path.
    std::string Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        return QFile::encodeName(path).toStdString();
    }
    std::string PathOf(const QString& name) const { return QFile::encodeName(dir.filePath(name)).toStdString(); }
    QString Folder() const { return dir.path(); }

private:
    QTemporaryDir dir;
};
