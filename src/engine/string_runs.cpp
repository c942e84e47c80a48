#include "engine/string_runs.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace {

// Runs told later than their turn would allow while a run before them is still open (only
// one-letter ASCII runs inside a long UTF-16LE one can wait): past this many they go out.
constexpr std::size_t MaxWaiting = 65536;

// Joins the chunks' runs and edges in file order and tells each run once, in offset order.
class RunJoiner {
public:
    RunJoiner(const StringScanRules& rules, const OnStringRun& onRun) : rules(rules), onRun(onRun) {}

    // The next chunk in file order: its scan, its size and its first byte.
    void Add(const ChunkStrings& chunk, std::int64_t bytes, std::uint8_t firstByte) {
        if (bytes == 0) return;
        ResolveLastUnit(firstByte == 0);
        for (int lane = 0; lane < StringLanes; ++lane) {
            if (!Wanted(lane)) continue;
            const LaneEdges& edges = chunk.lanes[lane];
            Extend(lane, edges.head);
            if (edges.whole) continue;
            Close(lane);
            Extend(lane, edges.tail);
        }
        lastUnitLane = chunk.lastUnitOpen ? 1 + static_cast<int>((bytes - 1) % 2) : -1;
        Tell(chunk, Barrier());
    }

    // The end of the bytes: every open run ends.
    void Finish() {
        ResolveLastUnit(false);
        for (int lane = 0; lane < StringLanes; ++lane) Close(lane);
        Tell(ChunkStrings{}, std::numeric_limits<std::int64_t>::max());
    }

    [[nodiscard]] std::int64_t Told() const { return told; }

private:
    struct Open {
        bool active = false;
        HeldString run;
    };

    [[nodiscard]] bool Wanted(int lane) const { return lane == AsciiLane ? rules.ascii : rules.utf16le; }

    // The last chunk's last byte was taken as a UTF-16LE unit: it was one only if this 00h follows.
    void ResolveLastUnit(bool wasUnit) {
        const int lane = std::exchange(lastUnitLane, -1);
        if (lane < 0 || wasUnit) return;
        HeldString& run = open[lane].run;
        --run.length;
        if (static_cast<std::int64_t>(run.text.size()) > run.length) run.text.pop_back();
        Close(lane);
    }

    void Extend(int lane, const RunPiece& piece) {
        if (piece.length == 0) return;
        Open& o = open[lane];
        if (!o.active) {
            o.active = true;
            o.run = {piece.offset, 0, EncodingOfLane(lane), {}};
        }
        o.run.length += piece.length;
        const auto room = static_cast<std::size_t>(rules.textCap) - std::min(o.run.text.size(), static_cast<std::size_t>(rules.textCap));
        o.run.text.append(piece.text, 0, std::min(room, piece.text.size()));
    }

    void Close(int lane) {
        Open& o = open[lane];
        if (o.active && o.run.length >= rules.minLength) closed.push_back(std::move(o.run));
        o = {};
    }

    // Where the earliest open run starts: nothing at or after it may be told yet.
    [[nodiscard]] std::int64_t Barrier() const {
        std::int64_t barrier = std::numeric_limits<std::int64_t>::max();
        for (const Open& o : open)
            if (o.active) barrier = std::min(barrier, o.run.offset);
        return barrier;
    }

    static bool Before(std::int64_t offset, StringEncoding encoding, std::int64_t otherOffset, StringEncoding other) {
        return offset != otherOffset ? offset < otherOffset : encoding < other;
    }

    // Tells, in order, the runs waiting, those just closed and the chunk's own, up to the barrier.
    void Tell(const ChunkStrings& chunk, std::int64_t barrier) {
        for (HeldString& run : closed) waiting.push_back(std::move(run));
        closed.clear();
        std::sort(waiting.begin(), waiting.end(), [](const HeldString& a, const HeldString& b) {
            return Before(a.offset, a.encoding, b.offset, b.encoding);
        });
        std::vector<HeldString> still;
        std::size_t w = 0;
        const auto emitHeld = [&](HeldString& run) {
            if (run.offset < barrier) Emit({run.offset, run.length, run.encoding, run.text});
            else still.push_back(std::move(run));
        };
        for (const ChunkRun& run : chunk.runs) {
            while (w < waiting.size() && Before(waiting[w].offset, waiting[w].encoding, run.offset, run.encoding))
                emitHeld(waiting[w++]);
            const std::string_view text(chunk.texts.data() + run.textAt, run.textLength);
            if (run.offset < barrier) Emit({run.offset, run.length, run.encoding, text});
            else still.push_back({run.offset, run.length, run.encoding, std::string(text)});
        }
        while (w < waiting.size()) emitHeld(waiting[w++]);
        waiting = std::move(still);
        if (waiting.size() > MaxWaiting) {
            for (const HeldString& run : waiting) Emit({run.offset, run.length, run.encoding, run.text});
            waiting.clear();
        }
    }

    void Emit(const StringRun& run) {
        ++told;
        if (onRun) onRun(run);
    }

    const StringScanRules rules;
    const OnStringRun& onRun;
    Open open[StringLanes];
    int lastUnitLane = -1;
    std::vector<HeldString> closed;
    std::vector<HeldString> waiting;
    std::int64_t told = 0;
};

// Chunk results that may wait for the calling thread: a thread runs this many chunks ahead.
constexpr int StringSlots = 8;

// The strings' part of the streaming pass: either thread scans the chunks it read (a slot
// each), and the calling thread joins them in file order.
class StringsWork final : public StreamWork {
public:
    StringsWork(const StringScanRules& rules, const OnStringRun& onRun) : rules(rules), joiner(rules, onRun) {}

    bool Start(const StreamStart& start) override {
        try {
            results = std::make_unique<Slot[]>(StringSlots);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const std::int64_t chunk = std::min(StreamChunkBytes, std::max<std::int64_t>(start.range.Length(), 1));
        return scanners[0].Reserve(chunk) && (start.threads < 2 || scanners[1].Reserve(chunk));
    }
    [[nodiscard]] int Slots() const override { return StringSlots; }

    void Take(const StreamChunk& chunk) override {
        Slot& slot = results[chunk.slot];
        slot.bytes = static_cast<std::int64_t>(chunk.bytes.size());
        slot.first = chunk.bytes.empty() ? 0xFF : chunk.bytes.front();
        scanners[chunk.lane].Scan(chunk.bytes, chunk.offset, rules, slot.strings);
    }

    void Deliver(const StreamChunk& chunk) override {
        const Slot& slot = results[chunk.slot];
        joiner.Add(slot.strings, slot.bytes, slot.first);
    }

    void Finish() { joiner.Finish(); }
    [[nodiscard]] std::int64_t Told() const { return joiner.Told(); }

private:
    struct Slot {
        ChunkStrings strings;
        std::int64_t bytes = 0;
        std::uint8_t first = 0;
    };
    const StringScanRules rules;
    RunJoiner joiner;
    std::unique_ptr<Slot[]> results;
    ChunkScanner scanners[2];
};

StringsResult StringsFound(const StreamResult& streamed, StringsWork& work) {
    // A pass cut short has told what it found; the runs still open are not whole.
    if (streamed.status == StreamStatus::Ok) work.Finish();
    return {streamed.status, streamed.fileSize, streamed.range, streamed.bytesRead, work.Told()};
}

StringScanRules Checked(StringScanRules rules) {
    rules.minLength = std::clamp<std::int64_t>(rules.minLength, 1, MaxStringMinLength);
    rules.textCap = std::max<std::int64_t>(rules.textCap, 1);
    return rules;
}

StreamOptions PassOptions(const StringsOptions& options) {
    StreamOptions pass;
    pass.range = options.range;
    pass.ordered = true;
    pass.cancel = options.cancel;
    pass.sizeFound = options.sizeFound;
    pass.bytesDone = options.bytesDone;
    return pass;
}

}  // namespace

StringsResult FindStringsFile(const std::string& path, const StringsOptions& options, const OnStringRun& onRun) {
    StringsWork work(Checked(options.rules), onRun);
    return StringsFound(StreamFile(path, work, PassOptions(options)), work);
}

StringsResult FindStringsStream(int fd, const StringsOptions& options, const OnStringRun& onRun) {
    StringsWork work(Checked(options.rules), onRun);
    return StringsFound(StreamDescriptor(fd, work, PassOptions(options)), work);
}

std::int64_t FindStringsInBytes(std::span<const std::uint8_t> bytes, const StringScanRules& rules,
                                std::int64_t pieceBytes, const OnStringRun& onRun) {
    const StringScanRules checked = Checked(rules);
    pieceBytes = std::max<std::int64_t>(2, pieceBytes & ~std::int64_t{1});
    RunJoiner joiner(checked, onRun);
    ChunkScanner scanner;
    if (!scanner.Reserve(pieceBytes)) return 0;
    ChunkStrings chunk;
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t at = 0; at < size; at += pieceBytes) {
        const auto piece = bytes.subspan(static_cast<std::size_t>(at),
                                         static_cast<std::size_t>(std::min(pieceBytes, size - at)));
        scanner.Scan(piece, at, checked, chunk);
        joiner.Add(chunk, static_cast<std::int64_t>(piece.size()), piece.front());
    }
    joiner.Finish();
    return joiner.Told();
}

void StringList::Add(const StringRun& run) {
    ++total;
    if (static_cast<std::int64_t>(runs.size()) >= cap) return;
    try {
        const std::size_t kept = std::min(run.text.size(), static_cast<std::size_t>(std::max<std::int64_t>(textCap, 0)));
        runs.push_back({run.offset, run.length, run.encoding, std::string(run.text.substr(0, kept))});
    } catch (const std::bad_alloc&) {
        cap = static_cast<std::int64_t>(runs.size());  // no room for more: the rest are counted only
    }
}
