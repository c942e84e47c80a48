#include "core/file_access.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

long long SystemReadAt(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    return ::pread(fd, buffer, count, static_cast<off_t>(offset));
}

}  // namespace

ReadAtFn ReadAtSeam = SystemReadAt;
AllocationFailsFn AllocationFailsSeam = nullptr;

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::int64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_size);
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
    // Only a regular file is opened at all: opening a device node can act by itself (a
    // watchdog starts counting down, a tape rewinds, a serial line resets the board on it)
    // and opening a FIFO lets its waiting writer go.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
    // Should the path be swapped for something else meanwhile, O_NONBLOCK keeps a FIFO
    // without a writer from hanging the open, and the check below refuses it.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return false;
    struct stat info {};
    if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(opened);
        return false;
    }
    fd = opened;
    size = static_cast<std::int64_t>(info.st_size);
    return true;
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

std::string InputProblem(const std::string& path) {
    struct stat info {};
    if (path.empty()) return std::strerror(ENOENT);
    if (::stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (!S_ISREG(info.st_mode)) return "is not a regular file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}
