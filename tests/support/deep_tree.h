#pragma once
// A folder tree deeper than the system's path limit, for the tests of the walk and of the
// command line over it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// A chain of `depth` folders "ab" under `top`, each holding a file "f" of one byte (its
// level modulo 256). Made and removed a folder at a time through descriptors: its paths
// are too long for mkdir() and rmdir().
class DeepTree {
public:
    DeepTree(const std::string& top, int depth) : top(top), depth(depth) {
        int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < depth && at >= 0; ++level) {
            if (::mkdirat(at, "ab", 0755) != 0) break;
            const int next = ::openat(at, "ab", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(at);
            at = next;
            const int file = ::openat(at, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const auto byte = static_cast<unsigned char>(level);
            made += file >= 0 && ::write(file, &byte, 1) == 1;
            ::close(file);
        }
        bottom = at;
    }
    ~DeepTree() {
        // From the bottom up: empty a folder, step to the one above it, remove it there.
        int at = bottom;
        for (int level = depth; level > 0 && at >= 0; --level) {
            ::unlinkat(at, "f", 0);
            const int up = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(at);
            at = up;
            ::unlinkat(at, "ab", AT_REMOVEDIR);
        }
        if (at >= 0) ::close(at);
    }
    std::string PathOfLevel(int level) const {
        std::string path = top;
        for (int i = 0; i <= level; ++i) path += "/ab";
        return path + "/f";
    }

    int made = 0;

private:
    std::string top;
    int depth;
    int bottom = -1;
};
