// The entries of a --files-from list read from a descriptor: separators, empty entries,
// names holding NUL, entries past the cap, a list whose read fails, and one that never gives
// a name (/dev/zero), given up after a bounded read.

#include "cli/cli_name_list.h"

#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Every entry of `text` as "name" or "name!problem".
std::vector<std::string> EntriesOf(const std::string& text, char separator) {
    int fds[2];
    if (::pipe(fds) != 0) return {"no pipe"};
    std::thread writer([&] {
        (void)!::write(fds[1], text.data(), text.size());
        ::close(fds[1]);
    });
    NameList list(fds[0], separator);
    std::vector<std::string> entries;
    while (const auto entry = list.Next()) entries.push_back(entry->problem.empty() ? entry->name : entry->name + "!" + entry->problem);
    writer.join();
    ::close(fds[0]);
    return entries;
}

TEST(NameList, EntriesOfAList) {
    using namespace std::string_literals;
    const std::string huge(NameList::MaxEntryBytes + 1, 'x');
    struct Case {
        std::string text;
        char separator;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"a\nb\n\nc", '\n', {"a", "b", "c"}},
        {"a\0b\0\0"s, '\0', {"a", "b"}},
        {"a b\nc\0d\n"s, '\n', {"a b", "c\0d!a name in the list holds a NUL byte"s}},
        {huge + "\nshort\n", '\n', {std::string(64, 'x') + "!list entry longer than 65536 bytes", "short"}},
        {std::string(NameList::MaxEntryBytes, 'y') + "\n", '\n', {std::string(NameList::MaxEntryBytes, 'y')}},
        {std::string(300000, '\0'), '\n', {std::string(64, '\0') + "!list entry longer than 65536 bytes"}},
        {std::string(300000, '\0'), '\0', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(EntriesOf(c.text, c.separator), c.entries);
    }
}

TEST(NameList, AReadThatFailsEndsTheListAndSaysWhy) {
    const int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    NameList list(folder, '\n');
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.ReadError(), "Is a directory");
    ::close(folder);
}

// /dev/zero has no line end ever, and with --null only empty entries: either way the list
// ends with an error once MaxPassedBytes are read without a name, never read for ever.
TEST(NameList, AListThatNeverGivesANameIsGivenUpAfterABoundedRead) {
    for (const char separator : {'\n', '\0'}) {
        SCOPED_TRACE(static_cast<int>(separator));
        const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(zero, 0);
        NameList list(zero, separator);
        if (separator == '\n') {
            // One entry too long, named as such, before the list is given up.
            const auto entry = list.Next();
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->name, std::string(64, '\0'));
            EXPECT_EQ(entry->problem, "list entry longer than 65536 bytes");
            EXPECT_EQ(list.ReadError(), "no name ends in 16 MiB of the list");
        }
        EXPECT_FALSE(list.Next());
        EXPECT_EQ(list.ReadError(), "no name ends in 16 MiB of the list");
        EXPECT_LE(list.BytesRead(), static_cast<std::int64_t>(NameList::MaxPassedBytes + (std::size_t{64} << 10)));
        EXPECT_FALSE(list.Next());
        ::close(zero);
    }
    // The run ends, with the list named and its status as any list that could not be read.
    const CliRun run = RunCli({"--stats", "--files-from", "/dev/zero"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("quarvel: --files-from: /dev/zero: no name ends in 16 MiB of the list\n"), std::string::npos) << run.err;
}

}  // namespace
