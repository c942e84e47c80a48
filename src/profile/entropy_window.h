#pragma once
// The entropy profile of the current file in a window of its own: the plot the command line
// exports, redrawn to the window's size, made off the GUI thread with a progress bar. Its
// pointer tells the offset and entropy under it; a click asks for that offset's page.

#include "profile/entropy_plot.h"
#include "engine/entropy_profile.h"
#include "forms/job_inbox.h"
#include "forms/runner.h"
#include "viewkit/tool_view.h"

#include <QImage>

#include "core/byte_range.h"

#include <optional>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QProgressBar;

class TfrmEntropyProfile : public ToolView {
    Q_OBJECT

public:
    explicit TfrmEntropyProfile(QWidget* parent = nullptr);
    ~TfrmEntropyProfile() override;

    // Shows the profile of the Document's file, computing it anew unless it is the one shown.
    void ShowFile();
    // Shows the profile of the bytes `range` of the Document's file alone (a selection), their
    // offsets those of the file; an empty range is the whole file.
    void ShowRange(ByteRange range);
    // Stops a profile in the making at once (another file was chosen); what it made is dropped.
    void Forget();
    // The bytes [start, end) of the page the pattern window shows of the file chosen now;
    // end <= start: none.
    void SetPageBand(std::int64_t start, std::int64_t end);

    [[nodiscard]] bool Running() const { return runner.Running(); }
    [[nodiscard]] bool Working() const override { return Running(); }
    // Stops a profile in the making; the blocks made so far stay drawn.
    void StopWork() override;
    [[nodiscard]] const std::vector<BlockEntropy>& Blocks() const { return blocks; }
    // The file profiled (raw bytes): the Document's while the profile is of it; empty: none.
    [[nodiscard]] std::string File() const;
    // The bytes plotted: the range asked for, cut to the file, or the whole file.
    [[nodiscard]] ByteRange Shown() const { return shown; }
    // The pattern page shown as a band: [first, second), empty when none. A page told
    // before the latest choice of a file is another file's: none.
    [[nodiscard]] std::pair<std::int64_t, std::int64_t> PageBand() const;
    // Where in the window the plot's picture sits (above the progress bar while it shows).
    [[nodiscard]] QRect PlotRect() const;

signals:
    // A left click on the plot: the offset under the pointer.
    void OffsetChosen(std::int64_t offset);

protected:
    void Open(QWidget* owner) override;
    void FollowFile() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Start();
    void Stop();
    void TakeBlocks(JobProgress progress);
    void Finish();
    // The plot's areas and offsets at the window's present size.
    [[nodiscard]] PlotGeometry Geometry() const;
    // The blocks under columns x0..x1 (either order), as bytes of the file.
    [[nodiscard]] ByteRange BlocksUnder(int x0, int x1) const;
    // The selection's band and the find hits' ticks over the plot.
    void DrawMarks(QPainter& painter, const PlotGeometry& geometry) const;
    std::optional<int> dragFrom;  // the column a left button went down on

    // The profile is of the Document's file (the one chosen when it began).
    [[nodiscard]] bool Linked() const { return profiled && Current(*profiled); }

    QProgressBar* progress;
    std::optional<FileTicket> profiled;  // of the file profiled; none: none
    ByteRange range;  // asked for; empty: the whole file
    ByteRange shown;  // the bytes of the file plotted, once the profile has opened it
    std::int64_t blockSize = 0;  // 0 until the profile has told its sizes
    // Told by the profile from its thread once it has opened the file; -1 until then.
    std::atomic<std::int64_t> startedSize{-1};
    std::atomic<std::int64_t> startedBlock{0};
    bool readFailed = false;
    std::vector<BlockEntropy> blocks;
    QImage plot;  // made for the current size and blocks; null when it must be made again
    std::int64_t bandStart = 0;
    std::int64_t bandEnd = 0;
    FileTicket bandTicket;  // of the file the band was told of

    Runner runner;
    JobInbox<BlockEntropy> incoming;  // blocks made and not yet taken
    ProfileStatus status = ProfileStatus::Ok;  // written by the job, read once it has ended
};
