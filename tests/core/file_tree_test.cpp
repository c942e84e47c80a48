// Walking trees deeper than the system's path limit, and opening what is found there.

#include "core/file_access.h"
#include "core/file_tree.h"

#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

TEST(FileTreeWalker, ReachesEveryFileOfATreeDeeperThanThePathLimit) {
    FixtureDir dir;
    const std::string top = dir.Folder().toStdString();
    const int depth = 2000;  // paths of about 6,000 bytes, past PATH_MAX
    const DeepTree tree(top, depth);
    ASSERT_EQ(tree.made, depth);
    ASSERT_GT(tree.PathOfLevel(depth - 1).size(), static_cast<std::size_t>(PATH_MAX));

    FileTreeWalker walker(top);
    int files = 0;
    std::string problems;
    while (const std::optional<TreeEntry> entry = walker.Next()) {
        if (entry->kind == TreeEntry::Kind::File) {
            // "ab" sorts before "f": the deepest file comes first. (Paths this long are not
            // printed on failure.)
            EXPECT_TRUE(entry->path == tree.PathOfLevel(depth - 1 - files)) << "file " << files;
            ++files;
        } else {
            problems += entry->path.substr(0, 40) + ": " + entry->reason + "\n";
        }
    }
    EXPECT_EQ(files, depth);
    EXPECT_EQ(problems, "");
}

TEST(FileAccess, PathsLongerThanTheLimitOpenAndMeasure) {
    FixtureDir dir;
    const DeepTree tree(dir.Folder().toStdString(), 1500);
    const std::string deepest = tree.PathOfLevel(1499);
    ASSERT_GT(deepest.size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_TRUE(FileExists(deepest));
    EXPECT_EQ(FileSizeOf(deepest), 1);
    EXPECT_EQ(InputProblem(deepest), "");
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(deepest));
    unsigned char byte = 0;
    EXPECT_EQ(file.ReadAt(0, &byte, 1), 1);
    EXPECT_EQ(byte, 1499 % 256);
    EXPECT_FALSE(FileExists(deepest + "x"));
    EXPECT_EQ(InputProblem(tree.PathOfLevel(1498).substr(0, deepest.size() - 5) + "/zz/ab/f"), "No such file or directory");
}

}  // namespace
