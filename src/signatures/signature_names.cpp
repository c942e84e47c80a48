/*
 * Turns a hit's type into a file-name part and builds carve names and byte extents from hits.
 * CarveFileName puts the hex offset before SafeTypeName's result, and CarveExtent bounds a hit by
 * the file's end.
 */
#include "signatures/signature_names.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t MaxTypeChars = 64;

bool Safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

}  // namespace

std::string SafeTypeName(const std::string& type) {
    std::string safe = type.substr(0, MaxTypeChars);
    std::replace_if(safe.begin(), safe.end(), [](char c) { return !Safe(c); }, '_');
    if (safe.empty()) return "unknown";
    // A leading dot would hide the file, and ".." alone would name the folder above.
    if (safe.front() == '.') safe.front() = '_';
    return safe;
}

std::string CarveFileName(std::int64_t offset, const std::string& type) {
    static constexpr std::array<char, 16> Digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string hex;
    // Each turn prepends the low hex digit, and the loop runs until the value is used up and eight
    // digits exist. So 0x101000 gives "00101000", and a nine-digit offset keeps all nine.
    for (auto value = static_cast<std::uint64_t>(offset); value != 0 || hex.size() < 8; value >>= 4)
        hex.insert(hex.begin(), Digits[value & 15]);
    return hex + '.' + SafeTypeName(type);
}

ByteRange CarveExtent(const SignatureHit& hit, std::int64_t fileSize) {
    if (!hit.size || *hit.size <= 0 || hit.offset < 0) return {};
    if (hit.offset >= fileSize) return {};
    // The size is compared with the bytes left rather than added to the offset, so no sum
    // overflows. Offset 950 with size 100 in a 1000-byte file ends at 1000.
    const std::int64_t end = *hit.size > fileSize - hit.offset ? fileSize : hit.offset + *hit.size;
    return ByteRange{hit.offset, end};
}
