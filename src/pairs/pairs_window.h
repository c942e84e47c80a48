#pragma once
// The byte-pairs window: a tool window over the window that opened it, with the 256 x 256
// grid of every pair of neighbouring bytes in the whole file, the selection or the page on
// screen, counted exactly on the runner. Hovering tells a pair's count; a double click goes
// to the pair's next occurrence in the file.

#include "engine/pair_count.h"
#include "forms/runner.h"
#include "pairs/pair_view.h"
#include "viewkit/tool_view.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <cstdint>

class PaintSurface;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

class TfrmBytePairs final : public ToolView {
public:
    // The bytes whose pairs are counted, in the order of the choice's items.
    enum class Source { WholeFile, Selection, Page };

    TfrmBytePairs();
    ~TfrmBytePairs() override;

    // Floats above `owner` (none: a window of its own), shown and raised; counts what is
    // chosen unless that count is shown already.
    void OpenOver(QWidget* owner);

    // State, for tests.
    [[nodiscard]] bool Counting() const { return runner.Running(); }
    [[nodiscard]] bool Working() const override { return Counting(); }
    // Cancels the count; it ends through CountEnded, which says so.
    void StopWork() override { runner.Cancel(); }
    [[nodiscard]] bool Counted() const { return counted; }
    [[nodiscard]] const PairHistogram& Counts() const { return counts; }
    [[nodiscard]] std::int64_t Pairs() const { return pairs; }
    [[nodiscard]] QString ReadoutText() const;

protected:
    void Open(QWidget* owner) override { OpenOver(owner); }
    void FollowFile() override { FileChosen(); }
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ConnectViews();
    [[nodiscard]] Source ChosenSource() const;
    [[nodiscard]] PairView ReadView() const;
    // The bytes chosen, or nothing to count (no selection, no page on screen).
    [[nodiscard]] ByteRange ChosenRange() const;
    void FileChosen();
    // Counts the chosen bytes unless they are the ones counted or being counted.
    void Recount();
    void CountEnded();
    void ShowProgress(JobProgress progress);
    void ShowSummary();
    void DrawGrid();
    void UpdateCaption();
    void GridMouseMove(QPoint at);
    void GridDoubleClick(QPoint at, QPoint global);

    QComboBox* cbxSource = nullptr;
    QComboBox* cbxScale = nullptr;
    QCheckBox* cbxNo00 = nullptr;
    QCheckBox* cbxNo01 = nullptr;
    QCheckBox* cbxNo80 = nullptr;
    QCheckBox* cbxNoFF = nullptr;
    PaintSurface* pbxPairs = nullptr;
    QLabel* lblPair = nullptr;
    QProgressBar* prgPairs = nullptr;

    Runner runner;
    CountControl control;        // of the count running; reset only while none runs
    PairCountResult result;      // what the count running leaves, taken at its end
    QElapsedTimer workTime;      // since the count or search running started
    QTimer selectionWait;        // a selection being dragged is counted once it rests
    // The count shown: of `countedRange` in the file of `countedTicket`.
    PairHistogram counts;
    std::int64_t pairs = 0;
    bool counted = false;
    FileTicket countedTicket;
    ByteRange countedRange;
    ByteRange countingRange;     // of the count running
    QString summary;             // what the label says while the pointer is off the grid
    QImage picture;              // the grid at the paint box's size
};
