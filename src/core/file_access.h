#pragma once
// Read-only access to the files the user points us at. Paths are raw bytes, passed to
// the system unchanged. Nothing here ever writes, and nothing blocks on a FIFO or device:
// only regular files and block devices (disks, partitions, loop devices) are opened for
// reading, and nothing else is opened at all.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// True when `path` names something that exists and is not a directory (symlinks followed).
// A FIFO or device "exists" here; opening it for reading is what refuses it.
[[nodiscard]] bool FileExists(const std::string& path);

// Size from the directory entry, without opening the file; -1 when there is no entry.
// A block device's entry says 0: its size is asked of the device (opened read-only for
// that), -1 when it cannot be had.
[[nodiscard]] std::int64_t FileSizeOf(const std::string& path);

// Why `path` cannot be read as a regular file or block device ("No such file or
// directory", "is a directory", "is not a regular file", or the system's reason); empty
// when it can. Only opens with O_NONBLOCK, so a FIFO never blocks.
[[nodiscard]] std::string InputProblem(const std::string& path);

// An open regular file or block device, read with positioned reads (safe to share
// between threads).
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ~ReadOnlyFile();

    // Opens `path` read-only; false for anything that is not a regular file or block
    // device we can read, and for a device whose size cannot be had.
    [[nodiscard]] bool Open(const std::string& path);
    // Copies what the descriptor `stream` delivers (standard input, a pipe), to its end, into
    // an unnamed temporary file (in $TMPDIR, else /tmp) and opens that: for work that looks
    // back and ahead in its bytes, which a stream cannot. Returns why it failed (the read of
    // the stream, or the temporary file), empty when it worked.
    [[nodiscard]] std::string OpenCopyOf(int stream);
    void Close();
    [[nodiscard]] bool IsOpen() const { return fd >= 0; }
    // The size found when the file was opened (a block device's from the device itself).
    [[nodiscard]] std::int64_t Size() const { return size; }
    // Reads up to `count` bytes at `offset`; returns the bytes delivered (fewer at the
    // end of a file that shrank, 0 on a read error).
    [[nodiscard]] std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count) const;
    // True once a read since opening failed with an error (a bad disk, a vanished network
    // share), as opposed to meeting the end of a file that shrank: what was delivered then
    // is not the file, and callers report the file as unreadable.
    [[nodiscard]] bool ReadFailed() const { return readFailed.load(std::memory_order_relaxed); }

private:
    int fd = -1;
    std::int64_t size = 0;
    mutable std::atomic<bool> readFailed{false};  // set by ReadAt, possibly on two threads
};

// Seams through which tests make the system fail. Production code never changes them.
using ReadAtFn = long long (*)(int fd, void* buffer, std::size_t count, std::int64_t offset);
using AllocationFailsFn = bool (*)(std::size_t bytes);
// The size in bytes of the block device open as `fd`; -1 when the device does not say.
using BlockDeviceSizeFn = std::int64_t (*)(int fd);
extern ReadAtFn ReadAtSeam;                    // default: pread
extern AllocationFailsFn AllocationFailsSeam;  // default: nullptr (never fails on purpose)
extern BlockDeviceSizeFn BlockDeviceSizeSeam;  // default: the BLKGETSIZE64 request

// A buffer of `bytes` bytes, not zero-filled; nullptr when the memory cannot be had.
[[nodiscard]] std::unique_ptr<std::uint8_t[]> TryAllocate(std::int64_t bytes);

// Asks the kernel to back the fresh buffer at `data` with huge pages where it can: filling
// tens of megabytes of new memory then costs a few dozen page faults instead of thousands.
// A hint only; nothing changes where the system does not take it.
void PreferHugePages(void* data, std::int64_t bytes);
