// Two spellings of one output file are known as one; different files are not.

#include "core/file_identity.h"

#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(SameTarget, SpellingsLinksAndNewFiles) {
    FixtureDir dir;
    const std::string root = dir.Folder().toStdString();
    const std::string existing = dir.Write(QStringLiteral("a.png"), "x");
    // The out folder must exist so the new.png cases name a missing file in a known folder;
    // nowhere is never made, so its cases take the unknown-folder rule.
    ASSERT_EQ(::mkdir((root + "/out").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(existing.c_str(), (root + "/link.png").c_str()), 0);
    // outlink is a link to a folder, so outlink/new.png must match out/new.png even though new.png
    // itself does not exist yet.
    ASSERT_EQ(::symlink((root + "/out").c_str(), (root + "/outlink").c_str()), 0);
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {existing, root + "//a.png", true},
        {existing, root + "/./a.png", true},
        {existing, root + "/out/../a.png", true},
        {existing, root + "/link.png", true},                // a link to the file
        {root + "/out/new.png", root + "/out//new.png", true},  // neither exists yet
        {root + "/out/new.png", root + "/outlink/new.png", true},
        {root + "/out/new.png", root + "/out/other.png", false},
        {existing, root + "/out/a.png", false},
        {root + "/nowhere/x.png", root + "/nowhere/x.png", true},
        {root + "/nowhere/x.png", root + "/nowhere//x.png", false},  // unknown folders: spelled alike only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        // Each pair is checked in both orders, so SameTarget must give the same answer whichever
        // target comes first.
        EXPECT_EQ(SameTarget(TargetOf(c.a), TargetOf(c.b)), c.same);
        EXPECT_EQ(SameTarget(TargetOf(c.b), TargetOf(c.a)), c.same);
    }
}

TEST(SameTarget, AHardLinkIsTheSameFile) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("v"), "data");
    const std::string other = dir.PathOf(QStringLiteral("w"));
    // A hard link gives the same file a second name with no link to follow, so matching v and w
    // needs the file's identity rather than its spelling.
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    EXPECT_TRUE(SameTarget(TargetOf(file), TargetOf(other)));
}

}  // namespace
