#include "engine/yara_matches.h"

#include <algorithm>
#include <utility>

namespace {

template <typename KeptMatch>
bool ListedBefore(const KeptMatch& a, const KeptMatch& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.length != b.length) return a.length > b.length;
    return a.label < b.label;
}

}  // namespace

YaraMatches::YaraMatches(std::int64_t cap) : cap(std::max<std::int64_t>(cap, 0)) {}

std::uint32_t YaraMatches::Label(std::string type, std::string description) {
    names.push_back({std::move(type), std::move(description)});
    return static_cast<std::uint32_t>(names.size() - 1);
}

void YaraMatches::Add(std::int64_t offset, std::int64_t length, std::uint32_t label) {
    // Half the cap again of room before a cut: each cut then costs the matches added since the
    // last, so keeping the first `cap` stays linear in the matches however many there are.
    if (static_cast<std::int64_t>(kept.size()) >= cap + cap / 2 + 1) Cut();
    kept.push_back({offset, length, label});
}

void YaraMatches::Cut() {
    if (static_cast<std::int64_t>(kept.size()) <= cap) return;
    const auto end = kept.begin() + static_cast<std::ptrdiff_t>(cap);
    std::nth_element(kept.begin(), end, kept.end(), ListedBefore<Kept>);
    notKept += static_cast<std::int64_t>(kept.end() - end);
    kept.erase(end, kept.end());
}

void YaraMatches::Finish() {
    Cut();
    std::sort(kept.begin(), kept.end(), ListedBefore<Kept>);
    kept.shrink_to_fit();
}

SignatureHit YaraMatches::Hit(std::int64_t index) const {
    const Kept& match = At(index);
    const Name& name = names[match.label];
    SignatureHit hit;
    hit.offset = match.offset;
    hit.type = name.type;
    hit.size = match.length;
    hit.confidence = 100;
    hit.description = name.description;
    return hit;
}
