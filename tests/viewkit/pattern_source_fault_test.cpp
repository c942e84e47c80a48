// The pattern load pointed at files that fail or change under it: a read that fails is a
// file that cannot be read, while a file that shrinks, grows or is replaced between the
// measuring and the reading shows exactly the bytes that were there to read.

#include "viewkit/pattern_source.h"
#include "support/odd_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Installs a read function into ReadAtSeam for the lifetime of this object and puts the saved one
// back on destruction, so the swap ends with the scope however the scope is left.
struct SeamSwap {
    explicit SeamSwap(ReadAtFn read) : saved(ReadAtSeam) { ReadAtSeam = read; }
    ~SeamSwap() { ReadAtSeam = saved; }
    const ReadAtFn saved;
};

// This state is shared by the test and FaultyRead, which is a plain function and gets it no other
// way. Done makes the file change happen on the first read only.
std::string ChangedPath;
enum Fault { FailAtOnce, FailHalfWay, Shrink, Grow, Replace };
Fault CurrentFault = FailAtOnce;
bool Done = false;

// FailAtOnce fails every call with EIO. FailHalfWay hands over at most 500 bytes at offset 0 and
// fails any later offset. The other three alter the file on the first call, then read through the
// descriptor the source already holds.
long long FaultyRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    switch (CurrentFault) {
    case FailAtOnce:
        errno = EIO;
        return -1;
    case FailHalfWay:
        if (offset > 0) {
            errno = EIO;
            return -1;
        }
        return ::pread(fd, buffer, std::min<std::size_t>(count, 500), offset);
    case Shrink:
        if (!std::exchange(Done, true)) (void)!::truncate(ChangedPath.c_str(), 300);
        break;
    case Grow:
        if (!std::exchange(Done, true)) {
            const int out = ::open(ChangedPath.c_str(), O_WRONLY | O_APPEND);
            (void)!::write(out, "more bytes", 10);
            ::close(out);
        }
        break;
    case Replace:
        if (!std::exchange(Done, true)) {
            ::unlink(ChangedPath.c_str());
            const int out = ::open(ChangedPath.c_str(), O_WRONLY | O_CREAT, 0644);
            (void)!::write(out, "x", 1);
            ::close(out);
        }
        break;
    }
    return ::pread(fd, buffer, count, offset);
}

// Opening reads nothing; the first page is where a failure or a change shows.
TEST(SourceFaults, ReadFailuresAndChangesWhileLoading) {
    struct Case { Fault fault; PageStatus status; std::int64_t size; const char* why; };
    const Case cases[] = {{FailAtOnce, PageStatus::Unreadable, 1000, "nothing can be read"},
                          {FailHalfWay, PageStatus::Unreadable, 1000, "the read fails after 500 bytes"},
                          {Shrink, PageStatus::Ok, 300, "shrinks to 300 bytes before it is read"},
                          {Grow, PageStatus::Ok, 1000, "grows: the size measured on opening"},
                          {Replace, PageStatus::Ok, 1000, "deleted and replaced: the opened file"}};
    QByteArray bytes(1000, '\0');
    // Byte i is i × 7 truncated to 8 bits, so each delivered byte can be checked against its
    // offset.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OddFiles files;
        ChangedPath = files.Write("f.bin", bytes);
        CurrentFault = c.fault;
        // Done is reset for every case so each change happens exactly once per source.
        Done = false;
        PatternSource source;
        ASSERT_EQ(source.Load(ChangedPath), LoadStatus::Ok);
        {
            const SeamSwap seam(&FaultyRead);
            // 5000 cells is more than the file, so one page asks for all of it; the seam is in
            // place only for this read.
            EXPECT_EQ(source.ReadPage(0, 5000), c.status);
        }
        EXPECT_EQ(source.Size(), c.size);
        if (c.status != PageStatus::Ok) {
            EXPECT_TRUE(source.Page().empty()) << "nothing of a failed read is shown";
            continue;
        }
        const auto page = source.Page();
        ASSERT_EQ(page.size(), static_cast<std::size_t>(c.size));
        for (std::int64_t i = 0; i < c.size; ++i) ASSERT_EQ(page[i], static_cast<std::uint8_t>(i * 7)) << i;
        EXPECT_FALSE(source.ByteAt(c.size).has_value()) << "nothing past the bytes delivered";
    }
}

}  // namespace
