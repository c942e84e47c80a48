#include "inspector/range_count.h"

#include "engine/byte_count.h"
#include "engine/stream_pass.h"

#include <span>

namespace {

// Adds each chunk up on the thread that read it, one histogram per thread, summed at the end.
class RangeCountWork final : public StreamWork {
public:
    bool Start(const StreamStart&) override { return true; }
    void Take(const StreamChunk& chunk) override { CountBytes(chunk.bytes, lanes[chunk.lane]); }
    [[nodiscard]] ByteHistogram Sum() const {
        ByteHistogram counts{};
        for (const ByteHistogram& lane : lanes)
            for (std::size_t value = 0; value < counts.size(); ++value) counts[value] += lane[value];
        return counts;
    }

private:
    ByteHistogram lanes[2]{};
};

}  // namespace

std::optional<ByteHistogram> CountRange(const std::string& path, ByteRange range, RangeCountControl& control) {
    control.done = 0;
    RangeCountWork work;
    StreamOptions options;
    options.range = range;
    options.cancel = &control.cancel;
    options.bytesDone = &control.done;
    const StreamResult result = StreamFile(path, work, options);
    // A file that ends before the range, or shrank while it was read, has not the range's bytes.
    if (result.status != StreamStatus::Ok || result.range != range || result.bytesRead != range.Length())
        return std::nullopt;
    return work.Sum();
}
