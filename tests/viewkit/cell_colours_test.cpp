/*
 * Checks how cells get their colours. ClassOf sorts byte values into five classes with one palette
 * colour each. EntropyScale is a 256-step dark-to-light ramp, and EntropyLevel maps bits of
 * entropy onto it, scaled to the window size. The sliding-window functions WindowEntropyLevels,
 * WindowEntropyAt and PageEntropyLevels are compared cell by cell with NaiveWindowBits, which
 * recounts each 256-byte window from scratch over deterministic data built by Mixed.
 */
#include "viewkit/cell_colours.h"

#include "engine/entropy_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each case sits on one side of a class edge. The second expectation ties ClassPalette to
// ClassColour, so the classifier and the palette cannot drift apart.
TEST(ClassOf, EveryBoundary) {
    struct Case { std::uint8_t value; ByteClass expected; };
    const Case cases[] = {{0x00, ByteClass::Zero},    {0x01, ByteClass::Control}, {0x08, ByteClass::Control},
                          {0x09, ByteClass::Text},    {0x0A, ByteClass::Text},    {0x0B, ByteClass::Control},
                          {0x0C, ByteClass::Control}, {0x0D, ByteClass::Text},    {0x0E, ByteClass::Control},
                          {0x1F, ByteClass::Control}, {0x20, ByteClass::Text},    {0x7E, ByteClass::Text},
                          {0x7F, ByteClass::Control}, {0x80, ByteClass::High},    {0xFE, ByteClass::High},
                          {0xFF, ByteClass::Ones}};
    for (const Case& c : cases) {
        // Cast to int so the traced value prints as a number; a uint8_t would stream as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.value));
        EXPECT_EQ(ClassOf(c.value), c.expected);
        EXPECT_EQ(ClassPalette()[c.value], ClassColour(c.expected));
    }
}

// There is one value per class (0x41 text, 0x1B control, 0xC3 high), and each is checked as the
// opaque 32-bit pixel produced by ToRgb32.
TEST(ClassPalette, TheFiveColoursAsPixels) {
    struct Case { std::uint8_t value; std::uint32_t pixel; const char* why; };
    const Case cases[] = {{0x00, 0xFF000000, "black"}, {0xFF, 0xFFFFFFFF, "white"}, {0x41, 0xFF56B4E9, "sky blue"},
                          {0x1B, 0xFFAA3377, "purple"}, {0xC3, 0xFFE69F00, "orange"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ToRgb32(ClassPalette()[c.value]), c.pixel);
    }
}

// CIE L* of an sRGB colour value.
double Lightness(ColorValue colour) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // ColorValue keeps red in the low byte, green next and blue at bit 16. The weights are the
    // Rec. 709 luminance coefficients applied to linear light.
    const double y = 0.2126 * linear(colour & 0xFF) + 0.7152 * linear((colour >> 8) & 0xFF) +
                     0.0722 * linear((colour >> 16) & 0xFF);
    // These are the CIE L* constants epsilon 216/24389 and kappa 24389/27; for example, y = 1
    // gives 116 − 16 = 100.
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

// Besides three fixed entries, lightness must rise strictly at every one of the 255 steps, so no
// two levels look equally light.
TEST(EntropyScale, DarkToBrightAndEverBrighter) {
    const PaletteTable& scale = EntropyScale();
    EXPECT_EQ(ToRgb32(scale[0]), 0xFF000004u);
    EXPECT_EQ(ToRgb32(scale[128]), 0xFFB73779u);
    EXPECT_EQ(ToRgb32(scale[255]), 0xFFFCFDBFu);
    EXPECT_LT(Lightness(scale[0]), 1.0);
    EXPECT_GT(Lightness(scale[255]), 95.0);
    for (int i = 1; i < 256; ++i) EXPECT_GT(Lightness(scale[i]), Lightness(scale[i - 1])) << "step " << i;
}

// The scale's top is the mean entropy of random bytes in a window of that size, so random
// data reaches it at every size; 8 bits is no longer the top.
TEST(EntropyLevel, CalibratedToTheWindowSize) {
    // Expected levels follow bits / top × 255, rounded and clamped to 0..255. For example, 7.0
    // bits against a top of about 7.17 is 248.96, so 249, while against 8.00 at 65536 bytes it is
    // 223.1, so 223. A one-byte window, NaN and negative input all give 0.
    const double top256 = RandomBlockEntropy(256);
    struct Case { double bits; std::int64_t window; int level; const char* why; };
    const Case cases[] = {{0.0, 256, 0, "none"}, {top256, 256, 255, "random at 256 bytes is the top"},
                          {top256 * 100.4 / 255, 256, 100, "100.4 rounds down"},
                          {top256 * 100.6 / 255, 256, 101, "100.6 rounds up"},
                          {7.91, 256, 255, "more than random: clamped"},
                          {7.0, 256, 249, "7 bits of 7.17"},
                          {7.0, 65536, 223, "7 bits of 8.00"},
                          {RandomBlockEntropy(2048), 2048, 255, "random at 2 KiB"},
                          {top256 / 255 * 0.49, 256, 0, "just under half a step"},
                          {-0.5, 256, 0, "below"}, {9.0, 256, 255, "above"},
                          {3.0, 1, 0, "one byte has no scale"},
                          {std::numeric_limits<double>::quiet_NaN(), 256, 0, "not a number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(EntropyLevel(c.bits, c.window), c.level);
    }
    // Called with one argument, EntropyLevel must use EntropyWindow.
    EXPECT_EQ(EntropyLevel(5.0), EntropyLevel(5.0, EntropyWindow)) << "the pane's window by default";
}

// The window of each offset counted afresh.
struct NaiveWindow { double bits; std::int64_t bytes; };
NaiveWindow NaiveWindowBits(const Bytes& file, std::int64_t offset) {
    const auto size = static_cast<std::int64_t>(file.size());
    const std::int64_t start = std::clamp<std::int64_t>(offset - 128, 0, std::max<std::int64_t>(0, size - 256));
    const std::int64_t end = std::min<std::int64_t>(start + 256, size);
    ByteHistogram counts{};
    for (std::int64_t i = start; i < end; ++i) ++counts[file[static_cast<std::size_t>(i)]];
    // The byte count is returned with the bits because the level depends on the window length as
    // well.
    return {EntropyOfCounts(counts, end - start), end - start};
}

// Fixed seeds make std::mt19937 produce the same sequence on every run, so failures reproduce.
Bytes Mixed(std::size_t size, unsigned seed) {
    // Runs of zeros, text, few values and random bytes: windows of every entropy.
    Bytes bytes(size);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < size;) {
        // Each run is one of four kinds and 50 to 449 bytes long; the text kind cycles through its
        // 20 characters.
        const unsigned kind = random() % 4, run = 50 + random() % 400;
        for (unsigned k = 0; k < run && i < size; ++k, ++i)
            bytes[i] = kind == 0 ? 0 : kind == 1 ? static_cast<std::uint8_t>("the quick brown fox "[k % 20])
                     : kind == 2 ? static_cast<std::uint8_t>(random() % 4) : static_cast<std::uint8_t>(random());
    }
    return bytes;
}

TEST(WindowEntropyLevels, AgreesWithANaiveCountAtEveryCell) {
    Bytes random(5000);
    std::mt19937 generator(3);
    for (std::uint8_t& b : random) b = static_cast<std::uint8_t>(generator());
    const Bytes mixed = Mixed(20000, 5), constant(3000, 0x41), shortFile = Mixed(100, 6);
    struct Case { const Bytes& file; std::int64_t pageStart, pageBytes; const char* why; };
    const Case cases[] = {
        {random, 1000, 2000, "random, page in the middle"},
        {constant, 500, 1000, "one value"},
        {shortFile, 0, 100, "file shorter than a window"},
        {shortFile, 40, 30, "inside a short file"},
        {mixed, 0, 1500, "page at the start"},
        {mixed, 18500, 1500, "page at the end"},
        {mixed, 7001, 9000, "page in the middle, both contexts"},
        {mixed, 100, 19900, "near the start, the window clamped and then sliding"},
        {mixed, 19999, 1, "last byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto fileSize = static_cast<std::int64_t>(c.file.size());
        // The context is built as the pane would build it: only the bytes from EntropyContextStart
        // to EntropyContextEnd around the page, together with their file offset and the file size.
        const std::int64_t from = EntropyContextStart(c.pageStart);
        const std::int64_t to = EntropyContextEnd(c.pageStart + c.pageBytes, fileSize);
        const EntropyContext context{std::span(c.file).subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
                                     from, fileSize};
        // The buffer is pre-filled with 0xAA, so a cell that WindowEntropyLevels never writes
        // shows up as a mismatch unless 0xAA happens to be its level.
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(c.pageBytes), 0xAA);
        WindowEntropyLevels(context, c.pageStart, levels);
        int distinct[256] = {};
        for (std::int64_t i = 0; i < c.pageBytes; ++i) {
            const NaiveWindow naive = NaiveWindowBits(c.file, c.pageStart + i);
            ASSERT_EQ(levels[static_cast<std::size_t>(i)], EntropyLevel(naive.bits, naive.bytes)) << "cell " << i;
            ASSERT_NEAR(WindowEntropyAt(context, c.pageStart + i), naive.bits, 1e-9) << "cell " << i;
            distinct[levels[static_cast<std::size_t>(i)]] = 1;
        }
        // Only large pages of the mixed file are held to this. Reaching over 100 distinct levels
        // shows that the comparison covered most of the scale, not just a few values.
        if (&c.file == &mixed && c.pageBytes > 1000) {
            EXPECT_GT(std::count(distinct, distinct + 256, 1), 100) << "the fixture reaches most levels";
        }
    }
}

// The expected window here is cut to the bytes the context holds, 1000..2500, instead of sliding
// inward. For example, offset 1256 counts 1128..1384 cut to 1128..1384, while offset 2755 starts
// at 2627, is clamped to 2500 and so holds no bytes.
TEST(WindowEntropyLevels, ContextThatCameBackShortUsesWhatItHas) {
    const Bytes file = Mixed(4000, 9);
    // Bytes from 1000 to 2500 only, of a page 1256..2756 in a 4000-byte file.
    const EntropyContext context{std::span(file).subspan(1000, 1500), 1000, 4000};
    std::vector<std::uint8_t> levels(1500);
    WindowEntropyLevels(context, 1256, levels);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::int64_t offset = 1256 + static_cast<std::int64_t>(i);
        const std::int64_t start = std::clamp<std::int64_t>(offset - 128, 1000, 2500);
        const std::int64_t end = std::clamp<std::int64_t>(offset - 128 + 256, start, 2500);
        ByteHistogram counts{};
        for (std::int64_t k = start; k < end; ++k) ++counts[file[static_cast<std::size_t>(k)]];
        ASSERT_EQ(levels[i], EntropyLevel(EntropyOfCounts(counts, end - start), end - start)) << "cell " << i;
    }
    EXPECT_EQ(levels.back(), 0) << "no byte of its window was read";
}

// A page read around by PageEntropyLevels: levels as a fresh count of the whole file gives,
// and a file that ends early, or whose bytes before the page cannot be read, handled.
TEST(PageEntropyLevels, ReadsOnlyAroundThePageAndAgreesWithAFreshCount) {
    // PageEntropyLevels gets the page bytes in hand, the page offset, a file size of 5000 and a
    // read callback for the context around the page.
    const Bytes file = Mixed(5000, 11);
    struct Case {
        std::int64_t pageStart, pageSize, readableFrom, readableTo;
        const char* why;
    };
    const Case cases[] = {
        {1000, 2000, 0, 5000, "in the middle"},
        {0, 700, 0, 5000, "at the start"},
        {4800, 200, 0, 5000, "at the end"},
        {1000, 2000, 0, 3100, "the file ends 100 bytes after the page"},
        {1000, 2000, 1000, 5000, "the bytes before cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::int64_t asked = 0;
        // The callback totals every byte asked for. It returns 0 for reads that start before
        // readableFrom and cuts reads short at readableTo, which imitates a file that ends early.
        const auto read = [&](std::int64_t offset, std::uint8_t* buffer, std::int64_t count) -> std::int64_t {
            asked += count;
            if (offset < c.readableFrom) return 0;
            const std::int64_t got = std::clamp<std::int64_t>(c.readableTo - offset, 0, count);
            std::copy_n(file.begin() + offset, got, buffer);
            return got;
        };
        const std::span<const std::uint8_t> page(file.data() + c.pageStart, static_cast<std::size_t>(c.pageSize));
        const PageEntropy entropy = PageEntropyLevels(page, c.pageStart, 5000, read);
        EXPECT_LE(asked, 2 * EntropyWindow);  // never the page itself
        // A file that ends early is that long; a window that reaches bytes before the page
        // that could not be read is the part of it that could.
        const std::int64_t size = std::min<std::int64_t>(5000, c.readableTo);
        // When the bytes before the page cannot be read, windows are counted from the page start
        // onward.
        const std::int64_t first = c.readableFrom > 0 ? c.pageStart : 0;
        ASSERT_EQ(entropy.levels.size(), page.size());
        for (std::int64_t i = 0; i < c.pageSize; i += 37) {
            const std::int64_t offset = c.pageStart + i;
            // The expected window slides inward within the readable size, as in NaiveWindowBits,
            // and is then cut at first. For example, with size 3100 a cell at 2999 starts at
            // min(2871, 2844) = 2844 and runs to 3100. Every 37th cell is checked.
            const std::int64_t start = std::clamp<std::int64_t>(offset - 128, 0, std::max<std::int64_t>(0, size - 256));
            const std::int64_t from = std::max(start, first), to = std::min(start + 256, size);
            ByteHistogram counts{};
            for (std::int64_t k = from; k < to; ++k) ++counts[file[static_cast<std::size_t>(k)]];
            EXPECT_EQ(entropy.levels[static_cast<std::size_t>(i)], EntropyLevel(EntropyOfCounts(counts, to - from), to - from)) << i;
        }
    }
}

}  // namespace
