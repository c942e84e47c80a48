#include "inspector/selection_text.h"

#include "engine/byte_class.h"

#include <algorithm>

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

}  // namespace

std::string HexText(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += i % 16 == 0 ? '\n' : ' ';
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}

std::string CArrayText(std::span<const std::uint8_t> bytes, const std::string& name) {
    std::string text = "unsigned char " + name + "[" + std::to_string(bytes.size()) + "] = {";
    text.reserve(text.size() + bytes.size() * 6 + 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += i % 12 == 0 ? (i == 0 ? "\n    " : ",\n    ") : ", ";
        text += "0x";
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text + "\n};\n";
}

SelectionSummary SummariseCounts(const ByteHistogram& counts) {
    SelectionSummary summary;
    summary.stats = ComputeByteStats(counts);
    if (summary.stats.size > 0) {
        for (int v = 0; v < 256; ++v)
            summary.classShares[static_cast<std::size_t>(ClassOf(static_cast<std::uint8_t>(v)))] +=
                static_cast<double>(counts[static_cast<std::size_t>(v)]);
        for (double& share : summary.classShares) share /= static_cast<double>(summary.stats.size);
    }
    for (int v = 0; v < 256; ++v)
        if (counts[static_cast<std::size_t>(v)] > 0) summary.topValues.emplace_back(v, counts[static_cast<std::size_t>(v)]);
    // Most frequent first; the lower value first on a tie, as the mode is chosen.
    std::stable_sort(summary.topValues.begin(), summary.topValues.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (summary.topValues.size() > 5) summary.topValues.resize(5);
    return summary;
}
