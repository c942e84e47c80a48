#pragma once
// The local entropy of each byte: that of the window of bytes around it, slid one byte at a
// time, as a level of a 256-step scale. No GUI; the pattern view and its export colour cells
// by it, and the read-out tells it.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A cell's entropy is that of the EntropyWindow bytes centred on it.
constexpr int EntropyWindow = 256;

// The scale index of an entropy in bits measured over windowBytes bytes. The scale's top is
// the entropy that windowBytes uniformly random bytes have on average (RandomBlockEntropy:
// 7.17 bits at 256 bytes, 7.91 at 2 KiB), not 8 bits, which a small window cannot reach: so
// random or compressed bytes reach the top at every window size. bits / top * 255, rounded
// half up and clamped to 0..255; 0 for a window of one byte or none.
[[nodiscard]] std::uint8_t EntropyLevel(double bits, std::int64_t windowBytes = EntropyWindow);

// What an entropy measured over windowBytes bytes means, in a word or two: "constant" (one
// value), "low", "medium", "high", or "random-like" from EdgeThresholdsFor(windowBytes).rise,
// where the profile's edges and its "compressed or encrypted" band start.
[[nodiscard]] const char* EntropyMeaning(double bits, std::int64_t windowBytes = EntropyWindow);

// The bytes the local entropy of a page needs: the file's bytes from ContextStart to ContextEnd.
[[nodiscard]] std::int64_t EntropyContextStart(std::int64_t pageStart);                     // max(0, pageStart - EntropyWindow)
[[nodiscard]] std::int64_t EntropyContextEnd(std::int64_t pageEnd, std::int64_t fileSize);  // min(fileSize, pageEnd + EntropyWindow)

// Some of the file's bytes: `bytes` are the file's from `fileOffset` on.
struct EntropyContext {
    std::span<const std::uint8_t> bytes;
    std::int64_t fileOffset = 0;
    std::int64_t fileSize = 0;
};

// For each byte of [pageStart, pageStart + levels.size()) the scale level (EntropyLevel at the
// window's size) of the entropy of the 256-byte window centred on it: the window starts at offset - 128, clamped to
// [0, fileSize - 256]; a file shorter than 256 bytes is one window. The window slides one
// byte per cell, updated incrementally, never recounted. Where the context lacks part of a
// window (a read that came back short), the window is the part it has, and level 0 when
// that is nothing.
void WindowEntropyLevels(const EntropyContext& context, std::int64_t pageStart, std::span<std::uint8_t> levels);

// The window entropy in bits of the byte at `offset`, for the hover read-out; 0 where the
// context holds none of its window.
[[nodiscard]] double WindowEntropyAt(const EntropyContext& context, std::int64_t offset);

// A page's cells by local entropy, with the bytes its windows reach (kept for the read-out).
struct PageEntropy {
    std::vector<std::uint8_t> bytes;   // the file's bytes from `start` on: the page and around it
    std::int64_t start = 0;
    std::int64_t fileSize = 0;         // as the windows see it: where a read came back short
    std::vector<std::uint8_t> levels;  // the scale level of each byte of the page
    [[nodiscard]] EntropyContext Context() const { return {bytes, start, fileSize}; }
};

// Reads up to `count` bytes at `offset` into `buffer`; the bytes delivered.
using ReadBytesFn = std::function<std::int64_t(std::int64_t offset, std::uint8_t* buffer, std::int64_t count)>;

// The levels of `page` (the file's bytes from `pageStart` on), reading only the bytes before
// and after it that its windows reach. Where those before cannot be read the page stands
// alone; where those after come back short the file ends there.
[[nodiscard]] PageEntropy PageEntropyLevels(std::span<const std::uint8_t> page, std::int64_t pageStart,
                                            std::int64_t fileSize, const ReadBytesFn& read);
