/*
 * Checks PageLoader. Open binds a file to a choice number, and StaleFor reports whether the loaded
 * bytes belong to some other choice. A later Open replaces the file, and a failed Open or Release
 * leaves nothing loaded and nothing stale. Pages come through a cache bounded by the cacheBytes
 * passed to Open.
 */
#include "viewkit/page_loader.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>
#include <vector>

namespace {

// Byte i holds i mod 256, so every value read back tells its offset.
QByteArray Counting(int n) {
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

// The loader knows which choice of file its bytes belong to: bytes of an earlier choice
// are stale, and nothing loaded is stale for no choice.
TEST(PageLoader, KnowsWhichChoiceItsBytesBelongTo) {
    FixtureDir files;
    const std::string first = files.Write(QStringLiteral("first.bin"), Counting(20));
    const std::string second = files.Write(QStringLiteral("second.bin"), QByteArray(5, '\xFF'));
    PageLoader loader;
    EXPECT_FALSE(loader.StaleFor(1)) << "nothing loaded";
    ASSERT_EQ(loader.Open(first, 1), LoadStatus::Ok);
    struct Case { std::uint64_t choice; bool stale; const char* why; };
    const Case cases[] = {{1, false, "the choice it was opened for"},
                          {2, true, "a later choice"},
                          {0, true, "any other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(loader.StaleFor(c.choice), c.stale);
    }
    ASSERT_EQ(loader.Open(second, 2), LoadStatus::Ok);
    EXPECT_FALSE(loader.StaleFor(2));
    EXPECT_EQ(loader.Size(), 5) << "the second file replaced the first";
    ASSERT_EQ(loader.ReadPage(0, 10), PageStatus::Ok);
    EXPECT_EQ(std::vector<int>(loader.Page().begin(), loader.Page().end()), std::vector<int>(5, 0xFF));
    loader.Release();
    EXPECT_FALSE(loader.Loaded());
    EXPECT_FALSE(loader.StaleFor(3)) << "let go of: nothing to be stale";
    EXPECT_EQ(loader.ByteAt(0), std::nullopt);
}

TEST(PageLoader, AFailedOpenKeepsNothing) {
    FixtureDir files;
    PageLoader loader;
    ASSERT_EQ(loader.Open(files.Write(QStringLiteral("there.bin"), Counting(8)), 1), LoadStatus::Ok);
    // A failed Open also drops the file opened before, so reads cannot return its bytes under the
    // new choice.
    EXPECT_EQ(loader.Open(files.PathOf(QStringLiteral("missing.bin")), 2), LoadStatus::CantOpen);
    EXPECT_FALSE(loader.Loaded());
    EXPECT_FALSE(loader.StaleFor(2));
    EXPECT_EQ(loader.ByteAt(0), std::nullopt) << "not the bytes of the file opened before";
}

TEST(PageLoader, ReadsPagesThroughItsCache) {
    FixtureDir files;
    PageLoader loader;
    // The cache holds 25 bytes, room for one 20-byte page. So after three pages KeptBytes is still
    // 20: one earlier page, with the drawn page not counted.
    ASSERT_EQ(loader.Open(files.Write(QStringLiteral("pages.bin"), Counting(100)), 1, /*cacheBytes=*/25), LoadStatus::Ok);
    ASSERT_EQ(loader.ReadPage(0, 20), PageStatus::Ok);
    ASSERT_EQ(loader.ReadPage(20, 20), PageStatus::Ok);
    EXPECT_EQ(loader.KeptBytes(), 20) << "the page before is kept";
    ASSERT_EQ(loader.ReadPage(40, 20), PageStatus::Ok);
    EXPECT_EQ(loader.KeptBytes(), 20) << "no more than the cache holds";
    EXPECT_EQ(loader.Page().front(), 40);
    // Offset 99 lies outside the drawn page 40..59 and is still answered from the file; 100 is
    // past the end.
    EXPECT_EQ(loader.ByteAt(99), 99);
    EXPECT_EQ(loader.ByteAt(100), std::nullopt);
}

}  // namespace
