/*
 * Colours pattern cells by byte class or by local entropy: the class palette is built once from
 * ClassOf and ClassColour, and entropy levels index a 256-entry scale. Entropy levels come from a
 * 256-byte window over a context of file bytes. PageEntropyLevels reads that context around a page
 * through the read callback and hands it to WindowEntropyLevels. WindowEntropyLevels moves a
 * SlidingWindow forward cell by cell, keeping a count per byte value and a fixed-point sum of n
 * log2 n terms. WindowEntropyAt recounts one window from scratch for the hover read-out, using the
 * same fixed-point terms.
 */
#include "pattern/cell_colours.h"

#include "main/block_entropy.h"

#include <algorithm>
#include <cmath>

namespace {

// Matplotlib's magma colour map (published as CC0), its 256 entries rounded to 8 bits, as
// colour values (R + 256 G + 65536 B).
constexpr PaletteTable Magma = {
    0x040000, 0x050001, 0x060101, 0x080101, 0x090102, 0x0B0202, 0x0D0202, 0x0F0303,
    0x120303, 0x140404, 0x160405, 0x180506, 0x1A0506, 0x1C0607, 0x1E0708, 0x200709,
    0x22080A, 0x24090B, 0x26090C, 0x290A0D, 0x2B0B0E, 0x2D0B10, 0x2F0C11, 0x310D12,
    0x340D13, 0x360E14, 0x380E15, 0x3B0F16, 0x3D0F18, 0x3F1019, 0x42101A, 0x44101C,
    0x47111D, 0x49111E, 0x4B1120, 0x4E1121, 0x501122, 0x531224, 0x551225, 0x581227,
    0x5A1129, 0x5C112A, 0x5F112C, 0x61112D, 0x63112F, 0x651131, 0x671033, 0x691034,
    0x6B1036, 0x6C1038, 0x6E0F39, 0x700F3B, 0x710F3D, 0x720F3F, 0x740F40, 0x750F42,
    0x760F44, 0x771045, 0x781047, 0x781049, 0x79104A, 0x7A114C, 0x7B114E, 0x7B124F,
    0x7C1251, 0x7C1352, 0x7D1354, 0x7D1456, 0x7E1557, 0x7E1559, 0x7E165A, 0x7F165C,
    0x7F175D, 0x7F185F, 0x801860, 0x801962, 0x801A64, 0x801A65, 0x801B67, 0x811C68,
    0x811C6A, 0x811D6B, 0x811D6D, 0x811E6E, 0x811F70, 0x811F72, 0x812073, 0x812175,
    0x812176, 0x812278, 0x822279, 0x82237B, 0x82237C, 0x82247E, 0x822580, 0x812581,
    0x812683, 0x812684, 0x812786, 0x812788, 0x812889, 0x81298B, 0x81298C, 0x812A8E,
    0x812A90, 0x812B91, 0x802B93, 0x802C94, 0x802C96, 0x802D98, 0x802D99, 0x7F2E9B,
    0x7F2E9C, 0x7F2F9E, 0x7F2FA0, 0x7E30A1, 0x7E30A3, 0x7E31A5, 0x7D31A6, 0x7D32A8,
    0x7D33AA, 0x7C33AB, 0x7C34AD, 0x7B34AE, 0x7B35B0, 0x7B35B2, 0x7A36B3, 0x7A36B5,
    0x7937B7, 0x7937B8, 0x7838BA, 0x7839BC, 0x7739BD, 0x773ABF, 0x763AC0, 0x753BC2,
    0x753CC4, 0x743CC5, 0x733DC7, 0x733EC8, 0x723ECA, 0x713FCC, 0x7140CD, 0x7040CF,
    0x6F41D0, 0x6F42D2, 0x6E43D3, 0x6D44D5, 0x6C45D6, 0x6C45D8, 0x6B46D9, 0x6A47DB,
    0x6948DC, 0x6849DE, 0x684ADF, 0x674CE0, 0x664DE2, 0x654EE3, 0x644FE4, 0x6450E5,
    0x6352E7, 0x6253E8, 0x6254E9, 0x6156EA, 0x6057EB, 0x6058EC, 0x5F5AED, 0x5E5BEE,
    0x5E5DEF, 0x5E5FF0, 0x5D60F1, 0x5D62F2, 0x5C64F2, 0x5C65F3, 0x5C67F4, 0x5C69F4,
    0x5C6BF5, 0x5C6CF6, 0x5C6EF6, 0x5C70F7, 0x5C72F7, 0x5C74F8, 0x5C76F8, 0x5D78F9,
    0x5D79F9, 0x5D7BF9, 0x5E7DFA, 0x5E7FFA, 0x5F81FA, 0x5F83FB, 0x6085FB, 0x6187FB,
    0x6189FC, 0x628AFC, 0x638CFC, 0x648EFC, 0x6590FC, 0x6692FD, 0x6794FD, 0x6896FD,
    0x6998FD, 0x6A9AFD, 0x6B9BFD, 0x6C9DFE, 0x6D9FFE, 0x6EA1FE, 0x6FA3FE, 0x71A5FE,
    0x72A7FE, 0x73A9FE, 0x74AAFE, 0x76ACFE, 0x77AEFE, 0x78B0FE, 0x7AB2FE, 0x7BB4FE,
    0x7CB6FE, 0x7EB7FE, 0x7FB9FE, 0x81BBFE, 0x82BDFE, 0x84BFFE, 0x85C1FE, 0x87C2FE,
    0x88C4FE, 0x8AC6FE, 0x8CC8FE, 0x8DCAFE, 0x8FCCFE, 0x90CDFE, 0x92CFFE, 0x94D1FE,
    0x95D3FE, 0x97D5FE, 0x99D7FE, 0x9AD8FE, 0x9CDAFD, 0x9EDCFD, 0xA0DEFD, 0xA1E0FD,
    0xA3E2FD, 0xA5E3FD, 0xA7E5FD, 0xA9E7FD, 0xAAE9FD, 0xACEBFD, 0xAEECFC, 0xB0EEFC,
    0xB2F0FC, 0xB4F2FC, 0xB6F4FC, 0xB8F6FC, 0xB9F7FC, 0xBBF9FC, 0xBDFBFC, 0xBFFDFC,
};

// Entry i is the colour of byte value i's class, so a page's own bytes index the table directly.
PaletteTable MakeClassPalette() {
    PaletteTable table{};
    for (int value = 0; value < 256; ++value) table[value] = ClassColour(ClassOf(static_cast<std::uint8_t>(value)));
    return table;
}

// The window of the byte at `offset`, cut to the bytes the context holds.
struct Window {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// Centres the window on `offset`, clamped so it stays whole inside the file, then cuts it to the
// context. For a 1000-byte file held whole, offset 10 gives [0, 256) and offset 990 gives [744,
// 1000). A file under 256 bytes gives [0, fileSize). A window wholly outside the context comes
// back empty.
Window WindowOf(std::int64_t offset, const EntropyContext& context) {
    const std::int64_t lastStart = std::max<std::int64_t>(0, context.fileSize - EntropyWindow);
    const std::int64_t start = std::clamp<std::int64_t>(offset - EntropyWindow / 2, 0, lastStart);
    const std::int64_t end = std::min(start + EntropyWindow, context.fileSize);
    const std::int64_t have = context.fileOffset + static_cast<std::int64_t>(context.bytes.size());
    const std::int64_t cutStart = std::clamp(start, context.fileOffset, have);
    // Clamping the end to at least cutStart keeps the length from going negative when the start
    // lies past what the context holds.
    return {cutStart, std::clamp(end, cutStart, have)};
}

// n log2 n in fixed point (40 fraction bits) for n up to the window size. The sliding sum
// of these is exact integer arithmetic, so it never drifts however far the window slides,
// and a window's level depends only on its counts, never on the path to them.
constexpr double FixedOne = 1099511627776.0;  // 2^40
// Each table has EntropyWindow + 1 entries because a count within one window runs from 0 to 256.
struct FixedTables {
    std::int64_t nLog2N[EntropyWindow + 1];
    double log2N[EntropyWindow + 1];
};

const FixedTables& Fixed() {
    static const FixedTables tables = [] {
        FixedTables t{};
        for (int n = 0; n <= EntropyWindow; ++n) {
            // NLog2N scaled by 2^40 and rounded to the nearest integer.
            t.nLog2N[n] = std::llround(NLog2N(n) * FixedOne);
            t.log2N[n] = n > 0 ? std::log2(static_cast<double>(n)) : 0.0;
        }
        return t;
    }();
    return tables;
}

// bits * 255 / 8 rounded half up; 255/8 is exact in binary, so this is bits / 8 * 255 with
// one rounding. Inline: the entropy colouring calls it for every cell of a page.
inline std::uint8_t LevelOf(double bits) {
    // Zero, negatives and NaN all fail bits > 0.0 and give level 0. Example: 4 bits gives 127.5 +
    // 0.5, which truncates to 128.
    if (!(bits > 0.0)) return 0;
    if (bits >= 8.0) return 255;
    return static_cast<std::uint8_t>(bits * (255.0 / 8.0) + 0.5);
}

// The entropy of `count` bytes is log2 count minus the sum of their c log2 c terms divided by
// count. An empty window gives 0, and a tiny negative result from rounding is lifted to 0.
double WindowBits(std::int64_t fixedSum, std::int64_t count) {
    if (count <= 0) return 0.0;
    const double bits = Fixed().log2N[count] - static_cast<double>(fixedSum) / FixedOne / static_cast<double>(count);
    return bits > 0.0 ? bits : 0.0;
}

}  // namespace

// The tests run in this order so that 00h and FFh never fall into Text or Control, and 09h, 0Ah
// and 0Dh are taken as Text before the control range is checked.
ByteClass ClassOf(std::uint8_t value) {
    if (value == 0x00) return ByteClass::Zero;
    if (value == 0xFF) return ByteClass::Ones;
    if ((value >= 0x20 && value <= 0x7E) || value == 0x09 || value == 0x0A || value == 0x0D) return ByteClass::Text;
    if (value < 0x20 || value == 0x7F) return ByteClass::Control;
    return ByteClass::High;
}

ColorValue ClassColour(ByteClass byteClass) {
    switch (byteClass) {
    case ByteClass::Zero: return ZeroColour;
    case ByteClass::Ones: return OnesColour;
    case ByteClass::Text: return TextColour;
    case ByteClass::Control: return ControlColour;
    case ByteClass::High: return HighColour;
    }
    // Reached only by a value outside the five enumerators.
    return ZeroColour;
}

const PaletteTable& ClassPalette() {
    static const PaletteTable table = MakeClassPalette();
    return table;
}

const PaletteTable& EntropyScale() { return Magma; }

std::uint8_t EntropyLevel(double bits) { return LevelOf(bits); }

// A whole window is taken before the page and another after it, so the window of every cell,
// centred or clamped, lies inside the context. Example: pageStart 100 gives 0.
std::int64_t EntropyContextStart(std::int64_t pageStart) { return std::max<std::int64_t>(0, pageStart - EntropyWindow); }

std::int64_t EntropyContextEnd(std::int64_t pageEnd, std::int64_t fileSize) {
    return std::min(fileSize, pageEnd + EntropyWindow);
}

namespace {

// The sliding count of one window and the fixed-point sum of its n log2 n terms.
class SlidingWindow {
public:
    // The window starts empty at the first window's start, and the first MoveTo fills it. Shifting
    // the pointer back by fileOffset lets every index be a file offset.
    SlidingWindow(const EntropyContext& context, Window first)
        : bytes(context.bytes.data() - context.fileOffset), window{first.start, first.start} {}

    // Moves to `next`, which starts and ends no earlier than the window now. Bytes leave
    // before others enter, so no count ever passes the window's size.
    void MoveTo(Window next) {
        // Drops leading bytes until the window reaches the new start or runs empty.
        for (; window.start < next.start && window.start < window.end; ++window.start) Remove(bytes[window.start]);
        // An empty window jumps straight to the new start, so the bytes in between are never added
        // or removed.
        if (window.start == window.end) window.start = window.end = next.start;
        for (; window.end < next.end; ++window.end) Add(bytes[window.end]);
    }

    // Moves a whole window one byte on.
    void Step() {
        // Only for a window of exactly EntropyWindow bytes whose next byte lies in the context:
        // the byte at the start leaves and the byte at the end enters, so the size stays the same.
        Remove(bytes[window.start++]);
        Add(bytes[window.end++]);
    }

    [[nodiscard]] double Bits() const { return WindowBits(sum, window.end - window.start); }
    // Bits() of a whole window: log2 256 = 8, and dividing by 2^40 * 256 is exact.
    [[nodiscard]] double WholeBits() const { return 8.0 - static_cast<double>(sum) * 0x1p-48; }

private:
    void Add(std::uint8_t value) {
        std::uint16_t& c = counts[value];
        // The sum moves by the difference of the two fixed terms, so it always equals nLog2N
        // summed over all current counts.
        sum += fixed.nLog2N[c + 1] - fixed.nLog2N[c];
        ++c;
    }
    void Remove(std::uint8_t value) {
        std::uint16_t& c = counts[value];
        // The value must be in the window, so c is at least 1 here.
        sum += fixed.nLog2N[c - 1] - fixed.nLog2N[c];
        --c;
    }

    const FixedTables& fixed = Fixed();
    const std::uint8_t* const bytes;  // indexed by file offset
    Window window;
    // No count exceeds 256, so 16 bits hold any of them.
    std::uint16_t counts[256] = {};
    std::int64_t sum = 0;
};

}  // namespace

// Fills `levels` in three runs. Cells before wholeFrom and from wholeTo on have a clamped or cut
// window, so they move it with MoveTo and take Bits. Cells in between always have 256 whole bytes,
// so they step one byte per cell and take WholeBits. WindowOf never moves back as the offset
// grows, so MoveTo's precondition holds throughout.
void WindowEntropyLevels(const EntropyContext& context, std::int64_t pageStart, std::span<std::uint8_t> levels) {
    if (levels.empty()) return;
    const auto cells = static_cast<std::int64_t>(levels.size());
    const std::int64_t have = context.fileOffset + static_cast<std::int64_t>(context.bytes.size());
    // The cells whose whole window lies in the context, unclamped: there the window moves
    // by exactly one byte per cell.
    constexpr std::int64_t Half = EntropyWindow / 2;
    // Example: a 1000-byte file held whole, with the page covering 0..999, gives wholeFrom 128 and
    // wholeTo 873. Cells 0..127 all share the window [0, 256), and cells 873..999 share [744,
    // 1000).
    std::int64_t wholeFrom = std::max({pageStart, context.fileOffset + Half, Half});
    std::int64_t wholeTo = std::min({pageStart + cells, have - Half + 1, context.fileSize - Half + 1});
    // A file shorter than a window, or no cell with a whole window, leaves the middle run empty,
    // so the first loop covers every cell.
    if (context.fileSize < EntropyWindow || wholeTo <= wholeFrom) wholeFrom = wholeTo = pageStart + cells;

    SlidingWindow window(context, WindowOf(pageStart, context));
    std::int64_t offset = pageStart;
    for (; offset < wholeFrom; ++offset) {
        window.MoveTo(WindowOf(offset, context));
        levels[static_cast<std::size_t>(offset - pageStart)] = LevelOf(window.Bits());
    }
    // One MoveTo brings the window to the first whole cell, and each later cell is one Step.
    if (offset < wholeTo) {
        window.MoveTo(WindowOf(offset, context));
        levels[static_cast<std::size_t>(offset - pageStart)] = LevelOf(window.WholeBits());
        for (++offset; offset < wholeTo; ++offset) {
            window.Step();
            levels[static_cast<std::size_t>(offset - pageStart)] = LevelOf(window.WholeBits());
        }
    }
    for (; offset < pageStart + cells; ++offset) {
        window.MoveTo(WindowOf(offset, context));
        levels[static_cast<std::size_t>(offset - pageStart)] = LevelOf(window.Bits());
    }
}

// Counts the window from scratch with the same fixed-point terms as the sliding window; a window
// cut to nothing gives 0.
double WindowEntropyAt(const EntropyContext& context, std::int64_t offset) {
    const Window window = WindowOf(offset, context);
    std::uint16_t counts[256] = {};
    for (std::int64_t at = window.start; at < window.end; ++at) ++counts[context.bytes[static_cast<std::size_t>(at - context.fileOffset)]];
    std::int64_t sum = 0;
    for (const std::uint16_t c : counts) sum += Fixed().nLog2N[c];
    return WindowBits(sum, window.end - window.start);
}

// Example: pageStart 1000, a 512-byte page and fileSize 1600 give a context start of 744 with 256
// bytes before the page, pageEnd 1512, and 88 bytes after it up to the end of the file.
PageEntropy PageEntropyLevels(std::span<const std::uint8_t> page, std::int64_t pageStart, std::int64_t fileSize,
                              const ReadBytesFn& read) {
    PageEntropy result;
    const auto count = static_cast<std::int64_t>(page.size());
    const std::int64_t pageEnd = pageStart + count;
    result.start = EntropyContextStart(pageStart);
    std::int64_t before = pageStart - result.start;
    const std::int64_t after = std::max<std::int64_t>(0, EntropyContextEnd(pageEnd, fileSize) - pageEnd);
    result.bytes.resize(static_cast<std::size_t>(before + count + after));
    // A short read of the bytes before drops all of them and starts the context at the page, so
    // the bytes held stay contiguous from `start`.
    if (read(result.start, result.bytes.data(), before) < before) {
        result.bytes.erase(result.bytes.begin(), result.bytes.begin() + before);
        result.start = pageStart;
        before = 0;
    }
    std::copy(page.begin(), page.end(), result.bytes.begin() + before);
    const std::int64_t gotAfter = after > 0 ? read(pageEnd, result.bytes.data() + before + count, after) : 0;
    // Shrinks to the bytes that arrived, so a short read leaves no unread zeros in the context.
    result.bytes.resize(static_cast<std::size_t>(before + count + gotAfter));
    // A short read after the page makes the file, as the windows see it, end where the delivered
    // bytes end.
    result.fileSize = gotAfter < after ? pageEnd + gotAfter : fileSize;
    result.levels.resize(page.size());
    WindowEntropyLevels(result.Context(), pageStart, result.levels);
    return result;
}
