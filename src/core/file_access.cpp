#include "core/file_access.h"

#include "core/path_at.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <linux/fs.h>
#include <new>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

long long SystemReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    return ::pread(fd, buffer, count, static_cast<off_t>(offset));
}

std::int64_t SystemBlockDeviceSize(int fd) {
    std::uint64_t bytes = 0;
    if (::ioctl(fd, BLKGETSIZE64, &bytes) != 0 || bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return -1;
    return static_cast<std::int64_t>(bytes);
}

// What may be opened: regular files, and block devices, which read like a file of the
// device's size. A character device can act on being opened (a watchdog starts counting
// down, a tape rewinds, a serial line resets the board on it) and a FIFO lets its
// waiting writer go, so neither is ever opened.
bool Readable(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

// The size of what `fd` has open; -1 for a device that does not tell it.
std::int64_t OpenedSize(int fd, const struct stat& info) {
    if (S_ISBLK(info.st_mode)) return BlockDeviceSizeSeam(fd);  // its directory entry says 0
    return static_cast<std::int64_t>(info.st_size);
}

int OpenForReading(const std::string& path) {
    // Should the path be swapped for something else after it was looked at, O_NONBLOCK
    // keeps a FIFO without a writer from hanging the open; callers check what was opened.
    const PathAt at(path);
    if (!at.Ok()) {
        errno = at.Error();
        return -1;
    }
    return ::openat(at.Folder(), at.Name(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// stat() for a path of any length (trees deeper than the system's path limit).
int StatPath(const std::string& path, struct stat* info) {
    const PathAt at(path);
    if (!at.Ok()) {
        errno = at.Error();
        return -1;
    }
    return ::fstatat(at.Folder(), at.Name(), info, 0);
}

}  // namespace

ReadAtFn ReadAtSeam = SystemReadAt;
AllocationFailsFn AllocationFailsSeam = nullptr;
BlockDeviceSizeFn BlockDeviceSizeSeam = SystemBlockDeviceSize;

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && StatPath(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

std::int64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || StatPath(path, &info) != 0) return -1;
    if (!S_ISBLK(info.st_mode)) return static_cast<std::int64_t>(info.st_size);
    ReadOnlyFile device;
    return device.Open(path) ? device.Size() : -1;
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      size(std::exchange(other.size, 0)),
      readFailed(other.readFailed.exchange(false)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd = std::exchange(other.fd, -1);
        size = std::exchange(other.size, 0);
        readFailed = other.readFailed.exchange(false);
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    struct stat named {};
    if (StatPath(path, &named) != 0 || !Readable(named.st_mode)) return false;
    const int opened = OpenForReading(path);
    if (opened < 0) return false;
    struct stat info {};
    const std::int64_t measured = ::fstat(opened, &info) == 0 && Readable(info.st_mode) ? OpenedSize(opened, info) : -1;
    if (measured < 0) {
        ::close(opened);
        return false;
    }
    fd = opened;
    size = measured;
    return true;
}

std::string ReadOnlyFile::OpenCopyOf(int stream) {
    Close();
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    int copy = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (copy < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = std::string(folder) + "/quarvel-XXXXXX";
        copy = ::mkostemp(name.data(), O_CLOEXEC);
        if (copy >= 0) ::unlink(name.c_str());
    }
    if (copy < 0) return std::string("cannot make a temporary file: ") + std::strerror(errno);
    std::vector<char> buffer(std::size_t{1} << 20);
    std::int64_t total = 0;
    const auto failed = [&](std::string problem) {
        ::close(copy);
        return problem;
    };
    for (;;) {
        const ssize_t got = ::read(stream, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(std::strerror(errno));
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(copy, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return failed(std::string("cannot keep it in a temporary file: ") + std::strerror(errno));
            done += put;
        }
        total += got;
    }
    fd = copy;
    size = total;
    return {};
}

void ReadOnlyFile::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    size = 0;
    readFailed = false;
}

std::int64_t ReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const {
    if (fd < 0 || count <= 0 || offset < 0) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        // Large requests go in pieces: Linux transfers at most about 2 GiB per call.
        const std::int64_t want = std::min<std::int64_t>(count - done, std::int64_t{1} << 30);
        const long long got = ReadAtSeam(fd, out + done, static_cast<std::size_t>(want), offset + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readFailed.store(true, std::memory_order_relaxed);
        if (got <= 0) break;  // end of file (it shrank) or a read error: keep what was delivered
        done += got;
    }
    return done;
}

std::unique_ptr<std::uint8_t[]> TryAllocate(std::int64_t bytes) {
    if (bytes < 0) return nullptr;
    const auto size = static_cast<std::size_t>(bytes);
    if (AllocationFailsSeam && AllocationFailsSeam(size)) return nullptr;
    try {
        return std::make_unique_for_overwrite<std::uint8_t[]>(size == 0 ? 1 : size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void PreferHugePages(void* data, std::int64_t bytes) {
    constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (start + static_cast<std::uintptr_t>(std::max<std::int64_t>(bytes, 0))) & ~(HugePage - 1);
    if (data && last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::string InputProblem(const std::string& path) {
    struct stat info {};
    if (path.empty()) return std::strerror(ENOENT);
    if (StatPath(path, &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (!Readable(info.st_mode)) return "is not a regular file";
    const int fd = OpenForReading(path);
    if (fd < 0) return std::strerror(errno);
    struct stat opened {};
    const bool sized = ::fstat(fd, &opened) == 0 && Readable(opened.st_mode) && OpenedSize(fd, opened) >= 0;
    ::close(fd);
    return sized ? std::string() : std::string("the device does not tell its size");
}
