#include "pattern/pager.h"

#include "pattern/page_jump.h"

std::optional<std::int64_t> Pager::Next(std::int64_t from, std::int64_t fileSize) const {
    return NextPageStart(from, step, fileSize);
}

std::optional<std::int64_t> Pager::Previous(std::int64_t from) const { return PreviousPageStart(from, step); }

std::optional<std::int64_t> Pager::First(std::int64_t from) const {
    if (from == 0) return std::nullopt;
    return 0;
}

std::optional<std::int64_t> Pager::Last(std::int64_t from, std::int64_t fileSize) const {
    const std::optional<std::int64_t> last = LastPageStart(fileSize, step);
    if (!last || *last == from) return std::nullopt;
    return last;
}

std::int64_t Pager::Holding(std::int64_t offset) const { return PageHolding(offset, step); }
