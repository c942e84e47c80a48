#pragma once
// What every tool view is (the profile, the inspector, the map, the pairs, the signatures and
// each view after them): a widget that a menu or key asks for by its ViewId, placed where
// views go (docked beside the pattern page when a host takes it, else a tool window over the
// window that asked), doing its work in the background, and following the Document. Escape
// in it stops its work, whichever of its controls has the focus and whatever file it works
// on; closing it stops the work too.

#include "document/view_catalogue.h"

#include <QWidget>

#include <cstdint>

class ViewHost;

class ToolView : public QWidget {
    Q_OBJECT

public:
    // Listens for ViewRequests::ViewWanted of `id` and for ViewEvents::FileChosen.
    explicit ToolView(ViewId id, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~ToolView() override;

    [[nodiscard]] ViewId Id() const { return id; }
    [[nodiscard]] const ViewEntry& Entry() const { return CatalogueEntry(id); }

    // Background work of this view is running (a count, a scan, a profile being made).
    [[nodiscard]] virtual bool Working() const = 0;
    // Stops that work at once; what was made so far stays or goes as the view decides, but no
    // part of it runs on. Escape, close and another file's choice call it.
    virtual void StopWork() = 0;

    // The file in work when some work began. A view takes one as its work starts and shows
    // what the work made only while Current(ticket) holds: a result made of a file chosen
    // before never shows after another was chosen, whichever view made it. The one mark of
    // staleness every view shares, so no view keeps a path or a choice count of its own.
    struct FileTicket {
        std::uint64_t choice = 0;
        bool operator==(const FileTicket&) const = default;
    };
    [[nodiscard]] static FileTicket Ticket();
    [[nodiscard]] static bool Current(FileTicket ticket) { return ticket == Ticket(); }

    // The window a menu of this view asks for views on behalf of: the window under a floating
    // view (a view asked for here must not become a tool window of this tool window, and go
    // with it), the host's window when docked, the view itself when it floats alone.
    [[nodiscard]] QWidget* MenuOwner();

    // Where views go; none (the start, and tests of one view alone): tool windows.
    static void SetHost(ViewHost* host);
    [[nodiscard]] static ViewHost* Host();
    // The view whose controls hold `widget` (it, or one of its parents), if any.
    [[nodiscard]] static ToolView* Holding(QObject* widget);

protected:
    // A menu or key of `owner` (a window; none: as it is) asked for this view. The default
    // places and shows it (Present); views begin their work for the Document's file here.
    virtual void Open(QWidget* owner) { Present(owner); }
    // Another file was chosen (the Document tells it, ViewEvents::FileChosen): the work is
    // stopped before this is called; a view drops what it made of the old file and, if it
    // is shown, works on the new one from the Document.
    virtual void FollowFile() {}

    // Places the view: docked when the host takes it, else a tool window floating above
    // `owner`'s window, wholly on the usable screen; then shows it (activated if asked).
    void Present(QWidget* owner, bool activate = true);
    // Docks the view in the host (or raises its tab there) and shows it; false when there is
    // no host or it cannot take the view now: the view places itself as a tool window.
    bool PlaceDocked(QWidget* owner);
    // The view is docked in a host now (it stays where it is on later requests).
    [[nodiscard]] bool Docked() const;

    void closeEvent(QCloseEvent* event) override;

private:
    const ViewId id;
};
