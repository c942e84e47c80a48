#include "engine/pair_count.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

namespace {

// Each lane gets at most half of the pairs counted since the last fold.
constexpr std::int64_t FoldPairs = std::int64_t{1} << 31;

constexpr std::uint64_t EveryByte = 0x0101010101010101ull;

// The lanes are indexed by second * 256 + first: a little-endian 16-bit load of the two
// bytes gives that index as it stands, so eight pairs come out of one 64-bit load by shifts.
constexpr std::size_t LaneIndex(std::uint8_t first, std::uint8_t second) {
    return static_cast<std::size_t>(second) << 8 | first;
}

// Counts the pairs starting at data[0], ..., data[pairs - 1] (data[pairs] is read too). Eight
// bytes that are all one value, followed by that value, add 8 to that value's run count
// instead: zero-filled space would otherwise wait on one counter pair after pair.
void CountPairs(const std::uint8_t* data, std::size_t pairs, std::uint32_t* even, std::uint32_t* odd,
                std::uint64_t* runs) {
    std::size_t i = 0;
    for (; i + 8 <= pairs; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + i, sizeof w);
        const std::uint64_t next = data[i + 8];
        if (w == (w & 0xFF) * EveryByte && next == (w & 0xFF)) {
            runs[next] += 8;
            continue;
        }
        ++even[w & 0xFFFF];
        ++odd[(w >> 8) & 0xFFFF];
        ++even[(w >> 16) & 0xFFFF];
        ++odd[(w >> 24) & 0xFFFF];
        ++even[(w >> 32) & 0xFFFF];
        ++odd[(w >> 40) & 0xFFFF];
        ++even[(w >> 48) & 0xFFFF];
        ++odd[w >> 56 | next << 8];
    }
    for (; i < pairs; ++i) ++(i % 2 == 0 ? even : odd)[LaneIndex(data[i], data[i + 1])];
}

}  // namespace

PairCounter::PairCounter() : lanes(2 * PairValues, 0), totals(PairValues, 0) {}

void PairCounter::Add(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const std::uint8_t* data = bytes.data();
    std::size_t size = bytes.size();
    if (previous >= 0) AddPair(static_cast<std::uint8_t>(previous), data[0]);
    previous = data[size - 1];
    while (size > 1) {
        if (sinceFold >= FoldPairs) Fold();
        const auto part = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size) - 1,
                                                                          FoldPairs - sinceFold));
        CountPairs(data, part, lanes.data(), lanes.data() + PairValues, runs.data());
        sinceFold += static_cast<std::int64_t>(part);
        data += part;
        size -= part;
    }
}

void PairCounter::AddPair(std::uint8_t first, std::uint8_t second) {
    if (sinceFold >= FoldPairs) Fold();
    ++lanes[LaneIndex(first, second)];
    ++sinceFold;
}

void PairCounter::Fold() {
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second) {
            const std::size_t lane = LaneIndex(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second));
            totals[static_cast<std::size_t>(first << 8 | second)] +=
                std::int64_t{lanes[lane]} + lanes[lane + PairValues];
        }
    for (std::size_t value = 0; value < runs.size(); ++value)
        totals[value << 8 | value] += static_cast<std::int64_t>(runs[value]);
    std::fill(lanes.begin(), lanes.end(), 0u);
    runs.fill(0);
    sinceFold = 0;
}

void PairCounter::MoveTo(PairHistogram& counts) {
    Fold();
    counts.resize(PairValues, 0);
    for (int p = 0; p < PairValues; ++p) counts[static_cast<std::size_t>(p)] += totals[static_cast<std::size_t>(p)];
    std::fill(totals.begin(), totals.end(), 0);
    previous = -1;
}

namespace {

// The pair count's part of the streaming pass. Each thread counts the pairs inside the
// chunks it reads into a counter of its own; a chunk's first and last bytes wait here until
// the chunks beside it have come, and the pair across each border is counted then, by
// whichever thread came second. The two threads take the chunks in turn, front to back, so
// only a few chunks ever wait.
class PairWork final : public StreamWork {
public:
    bool Start(const StreamStart& start) override {
        chunks = start.chunks;
        try {
            for (int lane = 0; lane < start.threads; ++lane) counters[lane] = std::make_unique<PairCounter>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    void Take(const StreamChunk& chunk) override {
        if (chunk.bytes.empty()) return;  // past a file that shrank
        PairCounter& counter = *counters[chunk.lane];
        counter.Cut();  // the lane's last chunk is not this one's neighbour
        counter.Add(chunk.bytes);
        for (const std::optional<std::uint16_t>& pair : MeetNeighbours(chunk))
            if (pair) counter.AddPair(static_cast<std::uint8_t>(*pair >> 8), static_cast<std::uint8_t>(*pair & 0xFF));
    }

    void MoveTo(PairHistogram& counts) {
        for (const std::unique_ptr<PairCounter>& counter : counters)
            if (counter) counter->MoveTo(counts);
    }

private:
    struct Edges {
        std::uint8_t first = 0;
        std::uint8_t last = 0;
        bool whole = false;      // all the bytes asked for came: the next chunk follows its last byte
        bool leftMet = false;    // the border with the chunk before is counted (or there is none)
        bool rightMet = false;   // likewise the chunk after
    };

    // The pairs across this chunk's two borders whose other side has come already.
    std::array<std::optional<std::uint16_t>, 2> MeetNeighbours(const StreamChunk& chunk) {
        Edges mine{chunk.bytes.front(), chunk.bytes.back(),
                   static_cast<std::int64_t>(chunk.bytes.size()) == chunk.wanted, chunk.index == 0,
                   chunk.index + 1 >= chunks};
        std::array<std::optional<std::uint16_t>, 2> pairs;
        const std::lock_guard lock(mutex);
        if (!mine.leftMet) {
            if (const auto before = waiting.find(chunk.index - 1); before != waiting.end()) {
                if (before->second.whole) pairs[0] = static_cast<std::uint16_t>(before->second.last << 8 | mine.first);
                mine.leftMet = before->second.rightMet = true;
                if (before->second.leftMet) waiting.erase(before);
            }
        }
        if (!mine.rightMet) {
            if (const auto after = waiting.find(chunk.index + 1); after != waiting.end()) {
                if (mine.whole) pairs[1] = static_cast<std::uint16_t>(mine.last << 8 | after->second.first);
                mine.rightMet = after->second.leftMet = true;
                if (after->second.rightMet) waiting.erase(after);
            }
        }
        if (!mine.leftMet || !mine.rightMet) waiting.emplace(chunk.index, mine);
        return pairs;
    }

    std::unique_ptr<PairCounter> counters[2];
    std::int64_t chunks = 0;
    std::mutex mutex;
    std::unordered_map<std::int64_t, Edges> waiting;  // guarded by mutex
};

PairCountResult Failed(ReadStatus status) {
    PairCountResult result;
    result.status = status;
    return result;
}

// The result of a pair count pass, as CountPairsFile and CountPairsStream give it.
PairCountResult Counted(const StreamResult& streamed, PairWork& work) {
    switch (streamed.status) {
    case StreamStatus::Ok: break;
    case StreamStatus::NoMemory: return Failed(ReadStatus::NoMemory);
    case StreamStatus::Cancelled: return Failed(ReadStatus::Cancelled);
    case StreamStatus::CantOpen:
    case StreamStatus::ReadFailed: return Failed(ReadStatus::CantOpen);
    }
    PairCountResult result;
    try {
        result.counts.assign(PairValues, 0);
    } catch (const std::bad_alloc&) {
        return Failed(ReadStatus::NoMemory);
    }
    work.MoveTo(result.counts);
    for (const std::int64_t count : result.counts) result.pairs += count;
    result.bytesCounted = streamed.bytesRead;
    return result;
}

}  // namespace

PairCountResult CountPairsFile(const std::string& path, ByteRange range, CountControl& control) {
    if (control.cancel.load()) return Failed(ReadStatus::Cancelled);
    PairWork work;
    StreamOptions options;
    options.range = range;
    options.cancel = &control.cancel;
    options.sizeFound = &control.size;
    options.bytesDone = &control.bytesCounted;
    const StreamResult streamed = StreamFile(path, work, options);
    // Once the user asked for no result there is none, whatever else happened.
    if (control.cancel.load()) return Failed(ReadStatus::Cancelled);
    return Counted(streamed, work);
}

PairCountResult CountPairsStream(int fd) {
    PairWork work;
    return Counted(StreamDescriptor(fd, work), work);
}
