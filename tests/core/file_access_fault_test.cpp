// What the file layer makes of everything that is not a plain readable file. Whatever the
// path names, the answer comes at once: only regular files open, and a directory, a
// dangling or looping link counts as no file at all.

#include "core/file_access.h"
#include "support/loop_device.h"
#include "support/odd_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <string>

namespace {

// One case: a path and the answers that FileExists and ReadOnlyFile::Open must give for it.
struct Kind {
    std::string path;
    bool exists;   // FileExists: the command line and the dialog take it
    bool opens;    // ReadOnlyFile::Open: the count and the pattern load read it
    const char* why;
};

TEST(FileAccessFaults, EveryKindOfPathAnswersAtOnce) {
    OddFiles files;
    const std::string regular = files.Write("plain.bin", "abc");
    // FIFOs, sockets and device nodes exist for FileExists but never open. A trailing slash after
    // a regular file's name makes it no file at all.
    const Kind kinds[] = {
        {regular, true, true, "regular file"},
        {files.Write("empty.bin", ""), true, true, "empty file"},
        {files.LinkTo(regular), true, true, "symlink to a regular file"},
        {"", false, false, "empty argument"},
        {files.PathOf("missing.bin"), false, false, "missing path"},
        {files.SubFolder(), false, false, "directory"},
        {files.LinkTo(files.SubFolder("target-folder"), "folder-link"), false, false, "symlink to a directory"},
        {files.BrokenLink(), false, false, "broken symlink"},
        {files.LinkLoop(), false, false, "symlink loop"},
        {regular + "/", false, false, "a file named as a folder"},
        {files.Fifo(), true, false, "FIFO with no writer"},
        {files.Socket(), true, false, "Unix socket"},
        {"/dev/zero", true, false, "endless character device"},
        {"/dev/urandom", true, false, "random character device"},
        {"/dev/null", true, false, "empty character device"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(FileExists(k.path), k.exists);
        ReadOnlyFile file;
        EXPECT_EQ(file.Open(k.path), k.opens);
        EXPECT_EQ(file.IsOpen(), k.opens);
    }
}

// Opening a FIFO, socket or device node can have effects of its own (a FIFO's writer is let
// go, a watchdog starts counting down), so what is not a regular file is never opened.
// inotify tells every open of the watched inode, whoever makes it.
TEST(FileAccessFaults, WhatIsNoRegularFileIsNeverOpened) {
    // Each case gets a new inotify watch for IN_OPEN on the watched inode. FileExists, FileSizeOf
    // and Open all run on the named path, and an event is queued only if one of them opened the
    // inode.
    OddFiles files;
    const std::string fifo = files.Fifo();
    const std::string regular = files.Write("plain.bin", "abc");
    struct Case { std::string watched, named; bool opened; const char* why; };
    // The symlink case watches the FIFO itself, so an open made through the link would still show
    // up.
    const Case cases[] = {{regular, regular, true, "a regular file is opened (the watch works)"},
                          {fifo, fifo, false, "FIFO"},
                          {fifo, files.LinkTo(fifo, "fifo-link"), false, "symlink to a FIFO"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // IN_NONBLOCK makes the read below return -1 at once when no event is queued, instead of
        // waiting.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, c.watched.c_str(), IN_OPEN), 0);
        (void)FileExists(c.named);
        (void)FileSizeOf(c.named);
        ReadOnlyFile file;
        EXPECT_EQ(file.Open(c.named), c.opened);
        char events[4096];
        EXPECT_EQ(::read(watch, events, sizeof events) > 0, c.opened);
        ::close(watch);
    }
}

// Each name is made with exactly the bytes given. Asking for 4 bytes delivers 3, because the file
// ends there.
TEST(FileAccessFaults, AnyNameOpensAsGiven) {
    OddFiles files;
    const QByteArray bytes("\x00\x41\xFF", 3);
    struct Name { std::string path; const char* why; };
    const Name names[] = {
        {files.RawNamed("caf\xE9 \xFF\xFE.bin", bytes), "bytes that are not UTF-8"},
        {files.RawNamed("with  two spaces .bin", bytes), "spaces, one at the end"},
        {files.RawNamed("it's \"quoted\".bin", bytes), "quotes"},
        {files.RawNamed("-n", bytes), "leading dash"},
        {files.RawNamed("--help", bytes), "looks like an option"},
        {files.RawNamed("a:b\\c", bytes), "colon and backslash"},
        {files.RawNamed("line\nbreak", bytes), "line break"},
        {files.LongPath(300, bytes), "300 characters"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.why);
        ASSERT_TRUE(FileExists(n.path));
        EXPECT_EQ(FileSizeOf(n.path), 3);
        ReadOnlyFile file;
        ASSERT_TRUE(file.Open(n.path));
        std::uint8_t got[4] = {};
        EXPECT_EQ(file.ReadAt(0, got, 4), 3);
        EXPECT_EQ(got[0], 0x00);
        EXPECT_EQ(got[1], 0x41);
        EXPECT_EQ(got[2], 0xFF);
    }
    // LongPath(300, ...) gives a path of exactly 300 characters.
    EXPECT_EQ(files.LongPath(300, bytes).size(), 300u);
}

TEST(FileAccessFaults, ReadsOutsideTheFileDeliverNothing) {
    OddFiles files;
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(files.Write("five.bin", "12345")));
    std::uint8_t buffer[8] = {};
    struct Read { std::int64_t offset, count, delivered; const char* why; };
    // ReadAt returns how many bytes it delivered, with the request cut at the end of the file. A
    // negative offset or count, an offset at or past the end, or a request for zero bytes all
    // deliver 0.
    const Read reads[] = {{0, 8, 5, "more than the file holds"},
                          {4, 8, 1, "the last byte"},
                          {5, 8, 0, "at the end"},
                          {1 << 30, 8, 0, "far past the end"},
                          {-1, 8, 0, "negative offset"},
                          {0, 0, 0, "nothing asked"},
                          {0, -5, 0, "negative count"}};
    for (const Read& r : reads) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(file.ReadAt(r.offset, buffer, r.count), r.delivered);
    }
    ReadOnlyFile closed;
    EXPECT_EQ(closed.ReadAt(0, buffer, 8), 0) << "a file that never opened reads nothing";
}

TEST(FileAccessFaults, SizeOfFilesBeyondThirtyTwoBits) {
    OddFiles files;
    // These sizes lie on either side of 2^31 and 2^32, plus 5 GiB. Each file's only written byte
    // is 0x7A, at its last offset.
    const std::int64_t sizes[] = {(std::int64_t{1} << 31) - 1, std::int64_t{1} << 31, (std::int64_t{1} << 32) + 1,
                                  std::int64_t{5} << 30};
    for (const std::int64_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string path = files.Sparse("big.bin", size, {{size - 1, 0x7A}});
        EXPECT_EQ(FileSizeOf(path), size);
        ReadOnlyFile file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_EQ(file.Size(), size);
        std::uint8_t last[2] = {};
        // Asking for 2 bytes at size - 1 delivers 1, and that byte must be 0x7A.
        EXPECT_EQ(file.ReadAt(size - 1, last, 2), 1);
        EXPECT_EQ(last[0], 0x7A) << "the offset of the last byte is not cut to 32 bits";
    }
}

// Puts a replacement for the system read in place for one scope.
struct SeamSwap {
    // Saves ReadAtSeam, installs read in its place, and puts the saved one back on destruction, so
    // the seam is restored even when a check fails.
    explicit SeamSwap(ReadAtFn read) : saved(ReadAtSeam) { ReadAtSeam = read; }
    ~SeamSwap() { ReadAtSeam = saved; }
    const ReadAtFn saved;
};

// A disk that answers every read with `error` (0: end of file).
int FailingError = 0;
// Returns 0 (end of file) when FailingError is 0; otherwise returns -1 with errno set to
// FailingError, as pread does on an error.
long long FailingRead(int, void*, std::size_t, std::int64_t) {
    if (FailingError == 0) return 0;
    errno = FailingError;
    return -1;
}
int InterruptedOnce = 0;
// Fails the first call with EINTR, then reads through pread. InterruptedOnce counts the calls, so
// it must be reset to 0 before each case.
long long InterruptedThenRead(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    if (InterruptedOnce++ == 0) {
        errno = EINTR;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

TEST(FileAccessFaults, ReadErrorsAreToldApartFromTheEndOfTheFile) {
    OddFiles files;
    const std::string path = files.Write("five.bin", "12345");
    struct Case { ReadAtFn read; int error; std::int64_t delivered; bool failed; const char* why; };
    // EIO and ESTALE must deliver 0 and set ReadFailed, while a plain 0 return is an end of file.
    // After one EINTR the read is repeated and delivers all 5 bytes.
    const Case cases[] = {{&FailingRead, 0, 0, false, "the file shrank to nothing: an end, not an error"},
                          {&FailingRead, EIO, 0, true, "input/output error"},
                          {&FailingRead, ESTALE, 0, true, "network share gone"},
                          {&InterruptedThenRead, 0, 5, false, "a signal interrupts a read: it is repeated"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FailingError = c.error;
        InterruptedOnce = 0;
        ReadOnlyFile file;
        ASSERT_TRUE(file.Open(path));
        {
            const SeamSwap seam(c.read);
            std::uint8_t buffer[8];
            EXPECT_EQ(file.ReadAt(0, buffer, 8), c.delivered);
        }
        EXPECT_EQ(file.ReadFailed(), c.failed);
        // Moving the file carries the failure flag along, and opening it again clears the flag.
        ReadOnlyFile moved = std::move(file);
        EXPECT_EQ(moved.ReadFailed(), c.failed) << "the failure moves with the file";
        ASSERT_TRUE(moved.Open(path));
        EXPECT_FALSE(moved.ReadFailed()) << "opening again starts afresh";
    }
}

// A disk, a partition or a loop device reads like a file of the device's size: its
// directory entry says 0, so the size is asked of the device.
TEST(BlockDevices, LoopDeviceReadsLikeItsBackingFile) {
    // 2^20 + 512 bytes is 2049 sectors of 512 bytes.
    constexpr std::int64_t Size = (std::int64_t{1} << 20) + 512;  // whole sectors, as a loop device has
    OddFiles files;
    // Marker bytes at the first and last offset show that the device delivers the backing file's
    // data at both ends.
    const std::string backing = files.Sparse("disk.img", Size, {{0, 0x11}, {Size - 1, 0x7A}});
    const LoopDevice loop(backing);
    // LoopDevice leaves Path empty when it cannot attach, and Why gives the reason; the test is
    // skipped then.
    if (loop.Path().empty()) GTEST_SKIP() << loop.Why();
    EXPECT_TRUE(FileExists(loop.Path()));
    EXPECT_EQ(FileSizeOf(loop.Path()), Size);
    EXPECT_EQ(InputProblem(loop.Path()), std::string());
    ReadOnlyFile device;
    ASSERT_TRUE(device.Open(loop.Path()));
    EXPECT_EQ(device.Size(), Size);
    std::uint8_t bytes[4] = {};
    EXPECT_EQ(device.ReadAt(0, bytes, 1), 1);
    EXPECT_EQ(bytes[0], 0x11);
    // Four bytes asked for at the last offset deliver only one.
    EXPECT_EQ(device.ReadAt(Size - 1, bytes, 4), 1) << "the device ends where its size says";
    EXPECT_EQ(bytes[0], 0x7A);
    EXPECT_FALSE(device.ReadFailed());
}

// Some block device node this test may open: the loop device it attached, else an unused
// loop device node (it opens, and says its size is 0).
std::string AnyBlockDevice(const LoopDevice& loop) {
    // Otherwise scans /dev for block devices whose names start with /dev/loop and returns the
    // first one that opens read-only; an empty result means none did.
    if (!loop.Path().empty()) return loop.Path();
    DIR* const dev = ::opendir("/dev");
    std::string found;
    while (dev && found.empty()) {
        const dirent* const entry = ::readdir(dev);
        if (!entry) break;
        const std::string path = std::string("/dev/") + entry->d_name;
        struct stat info {};
        // rfind(prefix, 0) == 0 checks whether the path begins with /dev/loop.
        if (path.rfind("/dev/loop", 0) != 0 || ::stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) found = path;
        if (fd >= 0) ::close(fd);
    }
    if (dev) ::closedir(dev);
    return found;
}

// FakeDeviceSize is the size the fake reports, and SizeRequests counts how often it was asked.
std::int64_t FakeDeviceSize = 0;
int SizeRequests = 0;
std::int64_t FakeBlockDeviceSize(int) {
    ++SizeRequests;
    return FakeDeviceSize;
}

// Swaps BlockDeviceSizeSeam for FakeBlockDeviceSize for one scope, restoring the saved seam on
// destruction.
struct SizeSeamSwap {
    SizeSeamSwap() : saved(BlockDeviceSizeSeam) { BlockDeviceSizeSeam = FakeBlockDeviceSize; }
    ~SizeSeamSwap() { BlockDeviceSizeSeam = saved; }
    const BlockDeviceSizeFn saved;
};

TEST(BlockDevices, SizeIsTheDevicesAnswerAndADeviceWithoutOneIsRefused) {
    OddFiles files;
    const LoopDevice loop(files.Sparse("disk.img", 4096));
    const std::string device = AnyBlockDevice(loop);
    if (device.empty()) GTEST_SKIP() << "no block device can be opened here; " << loop.Why();
    const SizeSeamSwap seam;
    struct Case { std::int64_t answer; bool opens; const char* why; };
    // 64 << 30 is 68719476736 bytes, beyond 32 bits. An answer of 0 still opens, but -1 makes
    // InputProblem report a problem and Open fail.
    const Case cases[] = {{std::int64_t{64} << 30, true, "a 64 GiB disk: beyond 32 bits"},
                          {0, true, "a drive with no medium"},
                          {-1, false, "the device does not say"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeDeviceSize = c.answer;
        EXPECT_EQ(FileSizeOf(device), c.answer);
        EXPECT_EQ(InputProblem(device).empty(), c.opens);
        ReadOnlyFile opened;
        EXPECT_EQ(opened.Open(device), c.opens);
        // A device that fails to open reports size 0.
        EXPECT_EQ(opened.Size(), c.opens ? c.answer : 0);
    }
    // SizeRequests is reset here, so the checks below can show that an ordinary file never asks
    // the device-size seam.
    SizeRequests = 0;
    const std::string regular = files.Write("plain.bin", "abc");
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(regular));
    EXPECT_EQ(FileSizeOf(regular), 3);
    EXPECT_EQ(file.Size(), 3);
    EXPECT_EQ(SizeRequests, 0) << "a regular file's size is its directory entry's";
}

}  // namespace
