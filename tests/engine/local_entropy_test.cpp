#include "engine/local_entropy.h"

#include "engine/entropy_profile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Prose(std::size_t size) {
    std::ifstream file(QUARVEL_FIXTURES "/prose.txt", std::ios::binary);
    const Bytes once{std::istreambuf_iterator<char>(file), {}};
    Bytes bytes;
    while (!once.empty() && bytes.size() < size) bytes.insert(bytes.end(), once.begin(), once.end());
    bytes.resize(size);
    return bytes;
}

Bytes Random(std::size_t size) {
    Bytes bytes(size);
    std::mt19937 generator(17);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(generator());
    return bytes;
}

// What deflate makes of varied text: lines numbered and shuffled, so it does not shrink
// to a few back-references.
Bytes Deflated(std::size_t size) {
    std::string text;
    std::mt19937 generator(5);
    const Bytes prose = Prose(3000);
    while (text.size() < size * 3) {
        const std::size_t at = generator() % 2900;
        text += std::to_string(generator()) + ' ';
        text.append(reinterpret_cast<const char*>(prose.data()) + at, 60);
    }
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    Bytes packed(length);
    compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
    packed.resize(std::min<std::size_t>(length, size));
    return packed;
}

// The median scale level, and the meaning of the median entropy, of a profile of `data` in
// blocks of `size`; the level that local entropy gives a window of that many bytes.
struct Reading {
    int level;
    std::string meaning;
};
Reading MedianReading(const Bytes& data, std::int64_t size) {
    std::vector<BlockEntropy> blocks = ProfileBytes(data, size);
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](const BlockEntropy& b) { return b.size < size; }),
                 blocks.end());
    std::sort(blocks.begin(), blocks.end(), [](const BlockEntropy& a, const BlockEntropy& b) { return a.entropy < b.entropy; });
    const double median = blocks[blocks.size() / 2].entropy;
    return {EntropyLevel(median, size), EntropyMeaning(median, size)};
}

// Random and deflated bytes reach the top of the scale at every window size; text and
// zeros keep their place whatever the size.
TEST(EntropyLevel, MeansTheSameAtEveryWindowSize) {
    const std::size_t size = 1 << 20;
    const Bytes random = Random(size), deflated = Deflated(size), text = Prose(size), zeros(size, 0);
    struct Case { const Bytes& data; int lowest, highest; const char* meaning; const char* why; };
    const Case cases[] = {{random, 250, 255, "random-like", "random"},
                          {deflated, 245, 255, "random-like", "deflate"},
                          {text, 120, 170, "medium", "English prose"},
                          {zeros, 0, 0, "constant", "zeros"}};
    for (const std::int64_t window : {256, 1024, 4096, 65536}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + " at " + std::to_string(window));
            const Reading reading = MedianReading(c.data, window);
            EXPECT_GE(reading.level, c.lowest);
            EXPECT_LE(reading.level, c.highest);
            EXPECT_EQ(reading.meaning, c.meaning);
        }
    }
}

TEST(EntropyMeaning, FollowsTheEdgeThresholdsOfTheWindow) {
    for (const std::int64_t window : {256, 2048, 65536}) {
        SCOPED_TRACE(window);
        const EdgeThresholds thresholds = EdgeThresholdsFor(window);
        EXPECT_STREQ(EntropyMeaning(thresholds.rise, window), "random-like");
        EXPECT_STREQ(EntropyMeaning(thresholds.rise - 0.01, window), "high");
        EXPECT_STREQ(EntropyMeaning(thresholds.fall - 0.01, window), "medium");
        EXPECT_STREQ(EntropyMeaning(2.99, window), "low");
        EXPECT_STREQ(EntropyMeaning(0.0, window), "constant");
    }
}

}  // namespace
