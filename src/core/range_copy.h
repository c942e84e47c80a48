#pragma once
// Carving: the bytes of a range of one file copied into a file of their own, a piece at a
// time, so memory stays flat however long the range is, and all or nothing: the output
// appears only once every byte is in it. No GUI; "Save selection as..." and --carve share it.

#include "core/byte_range.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class ReadOnlyFile;

enum class CopyStatus { Ok, ReadFailed, SourceEnded, WriteFailed, Cancelled };

struct CopyResult {
    CopyStatus status = CopyStatus::Ok;
    std::string problem;  // for WriteFailed, why the output could not be made
};

// Copies `range` of the open `source` to `target` (raw bytes). A source that ends before the
// range does, or fails a read, leaves no output; so does `cancel` (may be null) set from
// another thread. `done` (may be null) grows by the bytes copied.
[[nodiscard]] CopyResult CopyRange(const ReadOnlyFile& source, ByteRange range, const std::string& target,
                                   const std::atomic<bool>* cancel = nullptr,
                                   std::atomic<std::int64_t>* done = nullptr);

// The same pieces handed to `write` as they are read, for a stream (standard output) that
// cannot be taken back: what came before a failure has gone out. `write` returns why it
// failed, or nothing; its failure is WriteFailed with that problem.
[[nodiscard]] CopyResult CopyRangeTo(const ReadOnlyFile& source, ByteRange range,
                                     const std::function<std::string(std::span<const char>)>& write,
                                     const std::atomic<bool>* cancel = nullptr,
                                     std::atomic<std::int64_t>* done = nullptr);
