// The value finder behind a double click on a bar: each value goes on from where it was
// found last and wraps at the end, another file starts every value over, and a value that
// does not occur or a file that cannot be read finds nothing.

#include "main/value_finder.h"

#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ValueFinder, EachValueGoesOnFromWhereItWasFoundLast) {
    FixtureDir dir;
    const std::string file = dir.Write(QStringLiteral("f.bin"), QByteArray("xAyAzBA"));
    ValueFinder finder;
    struct Step { int value; std::optional<std::int64_t> offset; const char* why; };
    const Step steps[] = {{'A', 1, "the first A"},
                          {'A', 3, "the next A"},
                          {'B', 5, "another value starts from the start"},
                          {'A', 6, "A's place was kept"},
                          {'A', 1, "past the end: from the start again"},
                          {'Q', std::nullopt, "a value that does not occur"},
                          {'A', 3, "nothing found changes nothing"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        const ValueFound found = finder.FindNext(file, step.value);
        EXPECT_FALSE(found.cancelled);
        EXPECT_FALSE(found.search.failed);
        EXPECT_EQ(found.search.offset, step.offset);
    }
    finder.Forget();
    EXPECT_EQ(finder.FindNext(file, 'A').search.offset, 1) << "another file: from the start";
}

TEST(ValueFinder, AFileThatCannotBeReadFindsNothing) {
    ValueFinder finder;
    const ValueFound found = finder.FindNext("/no/such/file", 0);
    EXPECT_FALSE(found.cancelled);
    EXPECT_TRUE(found.search.failed);
    EXPECT_FALSE(found.search.offset);
}

}  // namespace
