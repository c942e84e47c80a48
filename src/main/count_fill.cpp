#include "main/count_fill.h"

#include "forms/main_form.h"
#include "viewkit/count_progress.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <utility>

CountFill::CountFill(QWidget* label, const RectangleShape* bar) : label(label), bar(bar) {}

// A count of many GiB takes seconds: the window must keep painting and answering the
// window manager meanwhile, yet nothing may start a second count or change the state under
// this one, so the user's input is dropped until it ends.
CountResult CountFill::Count(const std::string& path, const Exclusions& excluded) {
    CountControl control;  // the count's own cancel flag and counter
    CountResult result;
    Run({[&, path](JobControl&) { result = CountFile(path, excluded, control); },
         [&control] { control.cancel = true; },
         [&control] { return JobProgress{control.bytesCounted.load(), control.size.load()}; }});
    return result;
}

bool CountFill::Run(Job job) {
    QElapsedTimer clock;
    clock.start();
    const bool ended = runner.RunAndWait(std::move(job), ProgressTick, [&](JobProgress progress) {
        ShowFill(ProgressFillWidth(std::chrono::milliseconds(clock.elapsed()), progress.done, progress.total,
                                   label->width()));
    });
    ShowFill(0);  // the label as designed, however the job ended
    return ended;
}

void CountFill::ShowFill(int fillWidth) {
    if (fillWidth == progressFill) return;
    progressFill = fillWidth;
    label->update();
}

void CountFill::PaintFill() const {
    if (progressFill <= 0) return;
    QPainter painter(label);
    painter.fillRect(0, 0, progressFill, label->height(), QColor(DarkerShade(bar->brushColor.rgb())));
}
