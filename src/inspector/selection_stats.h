#pragma once
// The statistics of the selection in the inspector: counted at once for a small selection,
// on the background runner for a large one (progress shown, Escape or another selection
// cancels), and drawn as text and a 256-bar histogram.

#include "core/byte_histogram.h"
#include "core/byte_range.h"
#include "forms/runner.h"
#include "inspector/range_count.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class PaintSurface;

class SelectionStats {
public:
    // Shows its text in `text` and its histogram in `bars`.
    SelectionStats(QLabel* text, PaintSurface* bars);
    ~SelectionStats();

    // Selections up to this many bytes are counted on the spot.
    static constexpr std::int64_t CountAtOnce = std::int64_t{4} << 20;

    // The selection is now `range` of `path`: counted afresh; an empty range shows nothing.
    void Show(const std::string& path, ByteRange range);
    // Stops a count under way; the figures go.
    void Cancel();
    [[nodiscard]] bool Counting() const { return runner.Running(); }
    [[nodiscard]] const std::optional<ByteHistogram>& Counts() const { return counts; }
    [[nodiscard]] ByteRange Range() const { return range; }

private:
    void Finish();
    void Present();

    QLabel* text;
    PaintSurface* bars;
    Runner runner;
    std::shared_ptr<std::optional<ByteHistogram>> made;  // written by the job
    std::optional<ByteHistogram> counts;
    ByteRange range;
    bool failed = false;
};
