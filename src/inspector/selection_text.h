#pragma once
// The selection as text for the clipboard, and its summary figures. No GUI.

#include "core/byte_histogram.h"
#include "core/byte_stats.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// More than this is not put on the clipboard: no program could paste it usefully.
constexpr std::int64_t MaxCopyBytes = std::int64_t{16} << 20;

// "7F 45 4C 46": upper-case, one blank between bytes, 16 bytes a line (lines joined by "\n").
[[nodiscard]] std::string HexText(std::span<const std::uint8_t> bytes);
// A C array named `name`: "unsigned char name[4] = {\n    0x7F, 0x45, 0x4C, 0x46\n};\n",
// twelve bytes a line.
[[nodiscard]] std::string CArrayText(std::span<const std::uint8_t> bytes, const std::string& name);

// What the inspector tells of a selection, from its counts alone.
struct SelectionSummary {
    ByteStats stats;
    std::array<double, 5> classShares{};                   // by ByteClass, 0 to 1; all 0 for no bytes
    std::vector<std::pair<int, std::int64_t>> topValues;   // up to five (value, count), most frequent first
};
[[nodiscard]] SelectionSummary SummariseCounts(const ByteHistogram& counts);
