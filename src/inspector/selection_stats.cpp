/*
 * Counts how often each byte value occurs in the selection and shows the result as text and a
 * 256-bar histogram. Show clears the old figures, then counts a range of up to CountAtOnce bytes
 * on the spot, or hands a larger one to the Runner with a progress callback. Either way the count
 * lands in the shared slot `made`. Finish copies it into `counts`, and Present writes the label
 * and repaints the bars. The bars' paint lambda reads `counts` directly, so Present only has to
 * call update.
 */
#include "inspector/selection_stats.h"

#include "core/text_format.h"
#include "forms/paint_surface.h"
#include "inspector/grouped_count.h"
#include "inspector/selection_text.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr auto Tick = std::chrono::milliseconds(50);
const char* const ClassNames[] = {"zero", "FFh", "text", "control", "high"};


}  // namespace

// Each bar is scaled against the most frequent value, which fills the whole height. For example,
// with a height of 40, a highest count of 1000 and a count of 250, the bar is 10 px. A width of
// 512 gives 2 px per value, and a narrower width still draws each non-empty bar at least 1 px
// wide.
SelectionStats::SelectionStats(QLabel* t, PaintSurface* b) : text(t), bars(b) {
    bars->onPaint = [this](QPainter& painter) {
        painter.fillRect(bars->rect(), Qt::white);
        if (!counts) return;
        const std::int64_t highest = *std::max_element(counts->begin(), counts->end());
        if (highest <= 0) return;
        const double xScale = bars->width() / 256.0;
        const int h = bars->height();
        painter.setPen(Qt::NoPen);
        for (int v = 0; v < 256; ++v) {
            const int bar = static_cast<int>(std::lround(static_cast<double>((*counts)[v]) * h / highest));
            if (bar <= 0) continue;
            const int x = static_cast<int>(v * xScale);
            const int w = std::max(1, static_cast<int>((v + 1) * xScale) - x);
            painter.fillRect(x, h - bar, w, bar, QColor(0x33, 0x66, 0xCC));
        }
    };
}

// Stops the count before the members go, because the runner's callbacks capture `this`.
SelectionStats::~SelectionStats() { runner.Stop(); }

void SelectionStats::Cancel() {
    // Only a count still running is cancelled; figures that are already shown are left alone.
    if (!runner.Running()) return;
    runner.Stop();
    counts.reset();
    text->setText(QStringLiteral("Statistics cancelled."));
    bars->update();
}

void SelectionStats::Show(const std::string& path, ByteRange wanted) {
    runner.Stop();
    range = wanted;
    counts.reset();
    failed = false;
    if (range.Empty()) {
        Present();
        return;
    }
    // Each count gets a slot of its own, also held by the job's capture, so the slot lives as long
    // as the job does.
    made = std::make_shared<std::optional<ByteHistogram>>();
    if (range.Length() <= CountAtOnce) {
        // A control of its own that nothing cancels: the count runs to its end before Finish.
        WorkControl control;
        *made = CountRange(path, range, control);
        Finish();
        return;
    }
    text->setText(QStringLiteral("Counting the selection..."));
    // The count runs on the runner's own control: its cancel, its progress.
    runner.Start({[path, r = range, m = made](JobControl& control) {
                      // The total is the range's length, so with 3 of 12 MiB done the label shows
                      // 25%.
                      control.total = r.Length();
                      *m = CountRange(path, r, control);
                  }},
                 Tick,
                 [this](JobProgress progress) {
                     // Skips ticks that come before the job has set its total, which would
                     // otherwise divide by zero.
                     if (progress.total > 0)
                         text->setText(QStringLiteral("Counting the selection... %1%")
                                           .arg(progress.done * 100 / progress.total));
                 },
                 [this] { Finish(); });
}

// A count stopped (Cancel, another selection) never gets here: the runner runs no callback after.
void SelectionStats::Finish() {
    counts = *made;
    // An empty result means CountRange could not read every byte of the range.
    failed = !counts;
    Present();
}

void SelectionStats::Present() {
    bars->update();
    if (range.Empty()) {
        text->setText(QStringLiteral("No selection."));
        return;
    }
    if (failed || !counts) {
        text->setText(QStringLiteral("The selection cannot be read: the file is shorter or unreadable."));
        return;
    }
    const SelectionSummary s = SummariseCounts(*counts);
    QString lines = QStringLiteral("Length %1   Entropy %2 bits/byte\n").arg(Grouped(range.Length()))
                        .arg(s.stats.entropy, 0, 'f', 3);
    // The classes in ClassNames order, which matches the index order of classShares.
    for (int c = 0; c < 5; ++c)
        lines += QStringLiteral("%1 %2%  ").arg(QString::fromLatin1(ClassNames[c])).arg(s.classShares[c] * 100, 0, 'f', 1);
    lines += QStringLiteral("\nMost frequent:");
    for (const auto& [value, count] : s.topValues)
        lines += QStringLiteral("  %1h \u00D7%2").arg(HexUpper(static_cast<std::uint64_t>(value)), Grouped(count));
    text->setText(lines);
}
