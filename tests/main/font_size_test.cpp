/*
 * Checks FontSizeForChars, which maps a character count to a point size that steps down from 14 to
 * 8. Also checks PathCharCount, which counts characters, not bytes, in a UTF-8 path.
 */
#include "main/font_size.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FontSizeForChars, StepsDownAtEachBoundary) {
    struct Case { std::int64_t chars; int points; };
    // Each pair straddles a boundary: 49 gives 14 and 50 gives 12, 58 and 59 step to 11, 66 and 67
    // step to 10, 78 and 79 step to 8. A count beyond 32 bits still gives 8.
    const Case cases[] = {{0, 14},  {1, 14},  {49, 14}, {50, 12}, {58, 12}, {59, 11},       {66, 11},
                          {67, 10}, {78, 10}, {79, 8},  {80, 8},  {4096, 8}, {5'000'000'000, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chars);
        EXPECT_EQ(FontSizeForChars(c.chars), c.points);
    }
}

TEST(PathCharCount, CountsShownCharactersNotBytes) {
    struct Case { std::string path; std::int64_t chars; const char* why; };
    // A four-byte character counts once, so "/tmp/" followed by it is 6.
    const Case cases[] = {
        {"", 0, "no path"},
        {"/tmp/a.bin", 10, "ASCII: one byte, one character"},
        {"/tmp/\xC3\xA4.bin", 10, "a two-byte UTF-8 letter is one character"},
        {"/tmp/\xF0\x9F\x98\x80", 6, "a character outside the basic plane is one, not a surrogate pair"},
        {std::string(49, 'x'), 49, "long ASCII name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(PathCharCount(c.path), c.chars);
    }
}

}  // namespace
