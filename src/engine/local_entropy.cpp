#include "engine/local_entropy.h"

#include "engine/block_entropy.h"
#include "engine/entropy_profile.h"

#include <algorithm>
#include <cmath>

namespace {

// The window of the byte at `offset`, cut to the bytes the context holds.
struct Window {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

Window WindowOf(std::int64_t offset, const EntropyContext& context) {
    const std::int64_t lastStart = std::max<std::int64_t>(0, context.fileSize - EntropyWindow);
    const std::int64_t start = std::clamp<std::int64_t>(offset - EntropyWindow / 2, 0, lastStart);
    const std::int64_t end = std::min(start + EntropyWindow, context.fileSize);
    const std::int64_t have = context.fileOffset + static_cast<std::int64_t>(context.bytes.size());
    const std::int64_t cutStart = std::clamp(start, context.fileOffset, have);
    return {cutStart, std::clamp(end, cutStart, have)};
}

// n log2 n in fixed point (40 fraction bits) for n up to the window size. The sliding sum
// of these is exact integer arithmetic, so it never drifts however far the window slides,
// and a window's level depends only on its counts, never on the path to them.
constexpr double FixedOne = 1099511627776.0;  // 2^40
struct FixedTables {
    std::int64_t nLog2N[EntropyWindow + 1];
    double log2N[EntropyWindow + 1];
    double levelPerBit[EntropyWindow + 1];  // 255 / RandomBlockEntropy(n), 0 below 2 bytes
};

const FixedTables& Fixed() {
    static const FixedTables tables = [] {
        FixedTables t{};
        for (int n = 0; n <= EntropyWindow; ++n) {
            t.nLog2N[n] = std::llround(NLog2N(n) * FixedOne);
            t.log2N[n] = n > 0 ? std::log2(static_cast<double>(n)) : 0.0;
            t.levelPerBit[n] = n >= 2 ? 255.0 / RandomBlockEntropy(n) : 0.0;
        }
        return t;
    }();
    return tables;
}

// bits * levelPerBit rounded half up and clamped. Inline: the entropy colouring calls it for
// every cell of a page.
inline std::uint8_t LevelOf(double bits, double levelPerBit) {
    if (!(bits > 0.0)) return 0;
    const double level = bits * levelPerBit + 0.5;
    return level >= 255.0 ? 255 : static_cast<std::uint8_t>(level);
}

double LevelPerBit(std::int64_t windowBytes) {
    if (windowBytes < 2) return 0.0;
    if (windowBytes <= EntropyWindow) return Fixed().levelPerBit[windowBytes];
    return 255.0 / RandomBlockEntropy(windowBytes);
}

double WindowBits(std::int64_t fixedSum, std::int64_t count) {
    if (count <= 0) return 0.0;
    const double bits = Fixed().log2N[count] - static_cast<double>(fixedSum) / FixedOne / static_cast<double>(count);
    return bits > 0.0 ? bits : 0.0;
}

}  // namespace

std::uint8_t EntropyLevel(double bits, std::int64_t windowBytes) { return LevelOf(bits, LevelPerBit(windowBytes)); }

const char* EntropyMeaning(double bits, std::int64_t windowBytes) {
    if (!(bits > 0.0)) return "constant";
    const EdgeThresholds thresholds = EdgeThresholdsFor(windowBytes);
    if (bits >= thresholds.rise) return "random-like";
    if (bits >= thresholds.fall) return "high";
    // Text sits at 4 to 5 bits in large windows, lower in small ones; under 3 bits is a few
    // values repeated, or runs.
    return bits >= 3.0 ? "medium" : "low";
}

std::int64_t EntropyContextStart(std::int64_t pageStart) { return std::max<std::int64_t>(0, pageStart - EntropyWindow); }

std::int64_t EntropyContextEnd(std::int64_t pageEnd, std::int64_t fileSize) {
    return std::min(fileSize, pageEnd + EntropyWindow);
}

namespace {

// The sliding count of one window and the fixed-point sum of its n log2 n terms.
class SlidingWindow {
public:
    SlidingWindow(const EntropyContext& context, Window first)
        : bytes(context.bytes.data() - context.fileOffset), window{first.start, first.start} {}

    // Moves to `next`, which starts and ends no earlier than the window now. Bytes leave
    // before others enter, so no count ever passes the window's size.
    void MoveTo(Window next) {
        for (; window.start < next.start && window.start < window.end; ++window.start) Remove(bytes[window.start]);
        if (window.start == window.end) window.start = window.end = next.start;
        for (; window.end < next.end; ++window.end) Add(bytes[window.end]);
    }

    // Moves a whole window one byte on.
    void Step() {
        Remove(bytes[window.start++]);
        Add(bytes[window.end++]);
    }

    [[nodiscard]] double Bits() const { return WindowBits(sum, window.end - window.start); }
    [[nodiscard]] std::uint8_t Level() const { return LevelOf(Bits(), fixed.levelPerBit[window.end - window.start]); }
    // Bits() of a whole window: log2 256 = 8, and dividing by 2^40 * 256 is exact.
    [[nodiscard]] double WholeBits() const { return 8.0 - static_cast<double>(sum) * 0x1p-48; }
    [[nodiscard]] std::uint8_t WholeLevel() const { return LevelOf(WholeBits(), fixed.levelPerBit[EntropyWindow]); }

private:
    void Add(std::uint8_t value) {
        std::uint16_t& c = counts[value];
        sum += fixed.nLog2N[c + 1] - fixed.nLog2N[c];
        ++c;
    }
    void Remove(std::uint8_t value) {
        std::uint16_t& c = counts[value];
        sum += fixed.nLog2N[c - 1] - fixed.nLog2N[c];
        --c;
    }

    const FixedTables& fixed = Fixed();
    const std::uint8_t* const bytes;  // indexed by file offset
    Window window;
    std::uint16_t counts[256] = {};
    std::int64_t sum = 0;
};

}  // namespace

void WindowEntropyLevels(const EntropyContext& context, std::int64_t pageStart, std::span<std::uint8_t> levels) {
    if (levels.empty()) return;
    const auto cells = static_cast<std::int64_t>(levels.size());
    const std::int64_t have = context.fileOffset + static_cast<std::int64_t>(context.bytes.size());
    // The cells whose whole window lies in the context, unclamped: there the window moves
    // by exactly one byte per cell.
    constexpr std::int64_t Half = EntropyWindow / 2;
    std::int64_t wholeFrom = std::max({pageStart, context.fileOffset + Half, Half});
    std::int64_t wholeTo = std::min({pageStart + cells, have - Half + 1, context.fileSize - Half + 1});
    if (context.fileSize < EntropyWindow || wholeTo <= wholeFrom) wholeFrom = wholeTo = pageStart + cells;

    SlidingWindow window(context, WindowOf(pageStart, context));
    std::int64_t offset = pageStart;
    for (; offset < wholeFrom; ++offset) {
        window.MoveTo(WindowOf(offset, context));
        levels[static_cast<std::size_t>(offset - pageStart)] = window.Level();
    }
    if (offset < wholeTo) {
        window.MoveTo(WindowOf(offset, context));
        levels[static_cast<std::size_t>(offset - pageStart)] = window.WholeLevel();
        for (++offset; offset < wholeTo; ++offset) {
            window.Step();
            levels[static_cast<std::size_t>(offset - pageStart)] = window.WholeLevel();
        }
    }
    for (; offset < pageStart + cells; ++offset) {
        window.MoveTo(WindowOf(offset, context));
        levels[static_cast<std::size_t>(offset - pageStart)] = window.Level();
    }
}

double WindowEntropyAt(const EntropyContext& context, std::int64_t offset) {
    const Window window = WindowOf(offset, context);
    std::uint16_t counts[256] = {};
    for (std::int64_t at = window.start; at < window.end; ++at) ++counts[context.bytes[static_cast<std::size_t>(at - context.fileOffset)]];
    std::int64_t sum = 0;
    for (const std::uint16_t c : counts) sum += Fixed().nLog2N[c];
    return WindowBits(sum, window.end - window.start);
}

PageEntropy PageEntropyLevels(std::span<const std::uint8_t> page, std::int64_t pageStart, std::int64_t fileSize,
                              const ReadBytesFn& read) {
    PageEntropy result;
    const auto count = static_cast<std::int64_t>(page.size());
    const std::int64_t pageEnd = pageStart + count;
    result.start = EntropyContextStart(pageStart);
    std::int64_t before = pageStart - result.start;
    const std::int64_t after = std::max<std::int64_t>(0, EntropyContextEnd(pageEnd, fileSize) - pageEnd);
    result.bytes.resize(static_cast<std::size_t>(before + count + after));
    if (read(result.start, result.bytes.data(), before) < before) {
        result.bytes.erase(result.bytes.begin(), result.bytes.begin() + before);
        result.start = pageStart;
        before = 0;
    }
    std::copy(page.begin(), page.end(), result.bytes.begin() + before);
    const std::int64_t gotAfter = after > 0 ? read(pageEnd, result.bytes.data() + before + count, after) : 0;
    result.bytes.resize(static_cast<std::size_t>(before + count + gotAfter));
    result.fileSize = gotAfter < after ? pageEnd + gotAfter : fileSize;
    result.levels.resize(page.size());
    WindowEntropyLevels(result.Context(), pageStart, result.levels);
    return result;
}
