#pragma once
// The file map: the whole file (or a zoomed range of it) in one picture, a tool window over
// the window that asked for it. Its summaries are made by one pass on the background runner
// and the picture is drawn from them as they come; zoom and resize draw from them again.
// Hover tells a pixel's bytes and moves the focus, a click shows its page in the pattern
// window, a drag zooms to every byte inside the box drawn; the page shown, the selection and
// find hits are marked (ringed when on a few pixels), and an offset scale lies over the map.

#include "forms/runner.h"
#include "map/map_picture.h"
#include "map/map_summary.h"

#include "core/file_access.h"

#include "viewkit/tool_view.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MapScaleLayer;
class PaintSurface;
class QProgressBar;

class TfrmFileMap final : public ToolView {
public:
    TfrmFileMap();
    ~TfrmFileMap() override;

    // Floats above `owner` (none: a window of its own), shown and raised, mapping the
    // current file unless it is the one mapped.
    void OpenOver(QWidget* owner);

    void SetColouring(MapColouring colouring);
    void SetLayout(MapLayout layout);
    // Zooms to `range` (within the range shown), or back to the range before.
    void ZoomTo(ByteRange range);
    void ZoomOut();

    // State, for tests.
    [[nodiscard]] bool Running() const { return runner.Running(); }
    [[nodiscard]] bool Working() const override { return Running(); }
    // Cancels the pass; the map drawn so far stays.
    void StopWork() override { runner.Cancel(); }
    [[nodiscard]] const MapSummary& Summary() const { return *summary; }
    [[nodiscard]] ByteRange Shown() const { return view.range; }
    [[nodiscard]] PaintSurface* Map() const { return surface; }
    // The picture as the command line exports it, at the map's size (marks not included).
    [[nodiscard]] const QImage& Picture();
    // The bytes under a point of the map; none off it.
    [[nodiscard]] std::optional<ByteRange> BytesAt(QPoint at);

protected:
    void Open(QWidget* owner) override { OpenOver(owner); }
    void FollowFile() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectViews();
    void Start();
    void Stop();
    void Tick();
    void Finish();
    void Forget();
    void UpdateCaption();
    // The picture is made again at the next paint; the marks with it.
    void Redraw();
    void PaintSurfaceNow(QPainter& painter);
    // The marks over the picture: the page shown outlined, the selection tinted, find hits
    // and the zoom being dragged; remade when one of them changes.
    void LabelSignatures(QPainter& painter) const;
    void MakeMarks();
    void MarkSteps(QImage& marks, ByteRange bytes, std::uint32_t colour) const;
    void OutlineSteps(QPainter& painter, ByteRange bytes) const;
    [[nodiscard]] ByteRange DraggedBytes(QPoint to) const;
    void MouseMove(QPoint at);
    void MousePress(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void ContextMenu(QPoint at);
    [[nodiscard]] bool Summarised() const;
    [[nodiscard]] bool Linked() const;
    [[nodiscard]] ReadBytesFn Reader() const;

    PaintSurface* surface = nullptr;
    MapScaleLayer* scaleLayer = nullptr;  // the offset scale, over the surface
    QProgressBar* progress = nullptr;
    std::optional<FileTicket> mapped;  // of the file the summary is of; none: no file
    std::unique_ptr<MapSummary> summary = std::make_unique<MapSummary>();
    std::unique_ptr<WorkControl> control;
    StreamStatus status = StreamStatus::Ok;  // written by the job, read once it has ended
    bool complete = false;  // the pass ran to the file's end
    bool failed = false;    // a read failed
    ReadOnlyFile file;  // the bytes read below a leaf
    MapView view;
    std::vector<ByteRange> zooms;  // the ranges shown before, the last most recent
    mutable MapCurve curve;  // made again only when the size or layout changed
    QImage picture;  // null when it must be made again
    QImage marks;    // likewise
    std::optional<QPoint> dragFrom;  // the pixel a left button went down on
    QPoint dragTo;  // and the pixel it is at now: the box drawn
    Runner runner;
};
