#pragma once
// The live count of the main window: the file counted on other threads while the windows
// stay painted and deaf but for Escape, and the file-name label filled with its progress.
// Any other long job of the window (the double click's search) waits the same way.

#include "engine/byte_count.h"
#include "forms/runner.h"

#include <string>

class QWidget;
class RectangleShape;

class CountFill {
public:
    // `label` is the file-name label the fill lies under; `bar` the shape behind it, whose
    // colour the fill darkens.
    CountFill(QWidget* label, const RectangleShape* bar);

    // Counts `path` and returns once the count has ended, Escape meaning Cancelled; the
    // label is as designed again afterwards, however it ended.
    [[nodiscard]] CountResult Count(const std::string& path, const Exclusions& excluded);
    // Runs `job` as the count runs: the label filled with the job's progress (its
    // JobProgress) once half a second has passed, Escape cancelling, the label as designed
    // again afterwards. True when the job ran to its end, false when it was cancelled.
    bool Run(Job job);
    // Paints the fill on the label; called as the label paints, before its text.
    void PaintFill() const;

private:
    void ShowFill(int fillWidth);

    QWidget* const label;
    const RectangleShape* const bar;
    Runner runner;
    int progressFill = 0;  // pixels of the label filled by the count's progress
};
