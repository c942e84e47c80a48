#pragma once
// The paging rules of the pattern view: where the next, previous, first and last page
// start, and which page holds an offset. No GUI: the window asks, then builds that page.

#include "pattern/page_geometry.h"

#include <cstdint>
#include <optional>

class Pager {
public:
    // Takes the step from a build's layout: a page that does not fit the pane pages by its
    // cells; one that fits keeps the step of the last one that did not (0 before any), so
    // with a step of 0 "next" redraws the page it is on.
    void Follow(const PageLayout& layout) {
        if (!layout.fits) step = layout.pageBytes;
    }
    [[nodiscard]] std::int64_t Step() const { return step; }

    // The page after the one at `from`; nothing when it would start past the file's end.
    // A page starting exactly at the end is allowed: a file that is a whole number of
    // pages long gets one extra, empty page.
    [[nodiscard]] std::optional<std::int64_t> Next(std::int64_t from, std::int64_t fileSize) const;
    // The page before the one at `from` (never before offset 0); nothing at offset 0.
    [[nodiscard]] std::optional<std::int64_t> Previous(std::int64_t from) const;
    // The first page; nothing when `from` is already there.
    [[nodiscard]] std::optional<std::int64_t> First(std::int64_t from) const;
    // The page that holds the file's last byte; nothing without paging or bytes, or when
    // `from` is already there.
    [[nodiscard]] std::optional<std::int64_t> Last(std::int64_t from, std::int64_t fileSize) const;
    // The page that holds `offset` (>= 0); 0 without paging.
    [[nodiscard]] std::int64_t Holding(std::int64_t offset) const;

private:
    std::int64_t step = 0;
};
