#pragma once
// The pattern window's page loader: opens the file chosen, reads pages through the page
// cache, knows which choice of file its bytes belong to, and lets go of them. No GUI: the
// window asks, then shows what came back (a box for a failure, a picture for a page).

#include "viewkit/pattern_source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class PageLoader {
public:
    // Opens `path` (raw bytes), the file of the `choice`-th choice, with `cacheBytes` of kept
    // pages; reads nothing. Whatever was loaded before is let go of first.
    [[nodiscard]] LoadStatus Open(const std::string& path, std::uint64_t choice,
                                  std::int64_t cacheBytes = PatternSource::DefaultCacheBytes);
    [[nodiscard]] bool Loaded() const { return source.Loaded(); }
    // Bytes of an earlier choice than `choice` are loaded: they are no longer the file in work.
    [[nodiscard]] bool StaleFor(std::uint64_t choice) const { return Loaded() && choice != loadedChoice; }
    [[nodiscard]] std::int64_t Size() const { return source.Size(); }

    // Makes the page of `count` bytes from `offset` the current one (see PatternSource), and
    // adds the time it took to ReadMs.
    [[nodiscard]] PageStatus ReadPage(std::int64_t offset, std::int64_t count);
    [[nodiscard]] std::span<const std::uint8_t> Page() const { return source.Page(); }
    [[nodiscard]] std::optional<std::uint8_t> ByteAt(std::int64_t offset) const { return source.ByteAt(offset); }
    [[nodiscard]] std::int64_t ReadAround(std::int64_t offset, std::uint8_t* buffer, std::int64_t count) const {
        return source.ReadAround(offset, buffer, count);
    }
    [[nodiscard]] std::int64_t KeptBytes() const { return source.KeptBytes(); }

    // Milliseconds spent reading pages since the last StartTiming: a build's page read.
    void StartTiming() { readMs = 0; }
    [[nodiscard]] std::int64_t ReadMs() const { return readMs; }

    // Lets go of every page and closes the file.
    void Release() { source.Release(); }

private:
    PatternSource source;
    std::uint64_t loadedChoice = 0;
    std::int64_t readMs = 0;
};
