// Walking trees deeper than the system's path limit, and opening what is found there.

#include "core/file_access.h"
#include "core/file_tree.h"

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

}  // namespace
