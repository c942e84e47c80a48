// Walking trees deeper than the system's path limit, and opening what is found there.

#include "core/file_access.h"
#include "core/file_tree.h"
#include "core/path_at.h"

#include "support/deep_tree.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// A deep file opened from its folder's descriptor, not by its path: found even when the
// path no longer leads to it (a folder near the top renamed), while a path in another
// folder is still walked from its start.
TEST(FileAccess, PathsLongerThanTheLimitOpenFromTheirFolder) {
    FixtureDir dir;
    const std::string top = dir.Folder().toStdString();
    const int depth = 1500;
    const DeepTree tree(top, depth);
    ASSERT_EQ(tree.made, depth);
    int folder = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && folder >= 0; ++level) {
        const int next = ::openat(folder, "ab", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    ASSERT_GE(folder, 0);
    const std::string deepest = tree.PathOfLevel(depth - 1);
    const std::string above = tree.PathOfLevel(depth - 2);
    ASSERT_EQ(::renameat(AT_FDCWD, (top + "/ab").c_str(), AT_FDCWD, (top + "/cd").c_str()), 0);
    {
        const NearFolder near(folder, deepest.substr(0, deepest.size() - 1));
        ReadOnlyFile file;
        ASSERT_TRUE(file.Open(deepest));
        unsigned char byte = 0;
        EXPECT_EQ(file.ReadAt(0, &byte, 1), 1);
        EXPECT_EQ(byte, (depth - 1) % 256);
        EXPECT_EQ(FileSizeOf(deepest), 1);
        EXPECT_EQ(InputProblem(above), "No such file or directory");
    }
    EXPECT_EQ(InputProblem(deepest), "No such file or directory");
    ::renameat(AT_FDCWD, (top + "/cd").c_str(), AT_FDCWD, (top + "/ab").c_str());
    ::close(folder);
}

}  // namespace
