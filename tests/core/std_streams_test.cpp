// The standard descriptors kept filled, and names quoted for one-line messages.

#include "core/std_streams.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(QuotedName, OnlyNamesWithControlCharactersAreQuoted) {
    struct Case {
        const char* name;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain.bin", "plain.bin"},
        {"with space and 'quote'", "with space and 'quote'"},
        {"\xE4rger.txt", "\xE4rger.txt"},  // Latin-1 bytes are no control characters
        {"a\nb", "'a\\nb'"},
        {"tab\there", "'tab\\there'"},
        {"cr\r", "'cr\\r'"},
        {"bell\x07 'q' back\\", "'bell\\x07 \\'q\\' back\\\\'"},
        {"del\x7F", "'del\\x7f'"},
    };
    for (const Case& c : cases) EXPECT_EQ(QuotedName(c.name), c.quoted) << c.name;
}

// In a child process, so the test's own descriptors stay as they are.
TEST(OpenClosedStandardDescriptors, EveryClosedOneIsDevNullThatStillFailsItsUse) {
    for (const int closed : {0, 1, 2}) {
        SCOPED_TRACE(closed);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(closed);
            OpenClosedStandardDescriptors();
            struct stat info {};
            struct stat null {};
            const bool ok = ::fstat(closed, &info) == 0 && ::stat("/dev/null", &null) == 0 &&
                            info.st_rdev == null.st_rdev && S_ISCHR(info.st_mode);
            // Used as before it fails as a closed descriptor does: nothing is read or written.
            char byte = 'x';
            const ssize_t used = closed == 0 ? ::read(closed, &byte, 1) : ::write(closed, &byte, 1);
            const bool stillFails = used == -1 && errno == EBADF;
            // The next file opened gets a descriptor above the three.
            const int next = ::open("/dev/null", O_RDONLY);
            ::_exit(ok && stillFails && next > 2 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
