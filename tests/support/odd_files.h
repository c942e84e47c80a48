#pragma once
// The awkward things users point Quarvel at, made in a temporary folder: FIFOs, sockets,
// dangling and looping symlinks, names that are not UTF-8 or that look like options, and
// large sparse files that cost no disk.

#include "support/temp_files.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

class OddFiles {
public:
    // A FIFO nobody writes to.
    std::string Fifo(const char* name = "fifo") {
        const std::string path = dir.PathOf(name);
        ::mkfifo(path.c_str(), 0600);
        return path;
    }

    // A bound Unix socket; it lives as long as this object.
    std::string Socket(const char* name = "socket") {
        const std::string path = dir.PathOf(name);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) sockets.push_back(fd);
        return path;
    }

    // A symlink to a file that does not exist.
    std::string BrokenLink(const char* name = "dangling") {
        const std::string path = dir.PathOf(name);
        EXPECT_EQ(::symlink(dir.PathOf("nothing-here").c_str(), path.c_str()), 0);
        return path;
    }

    // Two symlinks that point at each other; the first is returned.
    std::string LinkLoop(const char* name = "loop-a") {
        const std::string a = dir.PathOf(name);
        const std::string b = a + "-b";
        EXPECT_EQ(::symlink(b.c_str(), a.c_str()), 0);
        EXPECT_EQ(::symlink(a.c_str(), b.c_str()), 0);
        return a;
    }

    // A symlink to `target`.
    std::string LinkTo(const std::string& target, const char* name = "link") {
        const std::string path = dir.PathOf(name);
        EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        return path;
    }

    // A sub-folder.
    std::string SubFolder(const char* name = "folder") {
        const std::string path = dir.PathOf(name);
        ::mkdir(path.c_str(), 0700);
        return path;
    }

    // A file whose name is the raw bytes `rawName` (not necessarily UTF-8), holding `bytes`.
    std::string RawNamed(const std::string& rawName, const QByteArray& bytes) {
        const std::string path = QFile::encodeName(dir.Folder()).toStdString() + "/" + rawName;
        WriteRaw(path, bytes);
        return path;
    }

    // A file whose whole path is exactly `length` characters long (nested folders as needed).
    std::string LongPath(std::size_t length, const QByteArray& bytes) {
        std::string path = QFile::encodeName(dir.Folder()).toStdString();
        while (path.size() + 1 + 200 < length) {  // each folder adds 101 characters
            path += "/" + std::string(100, 'd');
            ::mkdir(path.c_str(), 0700);
        }
        path += "/";
        path += std::string(length - path.size(), 'n');
        WriteRaw(path, bytes);
        return path;
    }

    // A sparse file of `size` bytes, zero except for `marks` (offset, value) pairs.
    std::string Sparse(const char* name, std::int64_t size,
                       const std::vector<std::pair<std::int64_t, std::uint8_t>>& marks = {}) {
        const std::string path = dir.PathOf(name);
        WriteRaw(path, {});
        if (::truncate(path.c_str(), size) != 0) return {};
        const int fd = ::open(path.c_str(), O_WRONLY);
        for (const auto& [offset, value] : marks) (void)!::pwrite(fd, &value, 1, offset);
        ::close(fd);
        return path;
    }

    // A plain file.
    std::string Write(const QString& name, const QByteArray& bytes) { return dir.Write(name, bytes); }
    std::string PathOf(const QString& name) const { return dir.PathOf(name); }
    QString Folder() const { return dir.Folder(); }

    OddFiles() = default;
    OddFiles(const OddFiles&) = delete;
    OddFiles& operator=(const OddFiles&) = delete;
    ~OddFiles() {
        for (const int fd : sockets) ::close(fd);
        // Qt's own removal decodes names and so cannot delete one that is not UTF-8:
        // empty the folder by raw names first.
        ::nftw(QFile::encodeName(dir.Folder()).constData(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

private:
    static int RemoveEntry(const char* path, const struct stat*, int, struct FTW* at) {
        if (at->level > 0) ::remove(path);
        return 0;
    }

    static void WriteRaw(const std::string& path, const QByteArray& bytes) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        (void)!::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        ::close(fd);
    }

    FixtureDir dir;
    std::vector<int> sockets;
};
