#include "viewkit/tool_view.h"

#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "forms/tool_window.h"
#include "viewkit/view_host.h"
#include "viewkit/view_menu.h"

#include <QCloseEvent>

namespace {

ViewHost* host = nullptr;

}  // namespace

ToolView::ToolView(ViewId viewId, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), id(viewId) {
    connect(&ViewRequests::Shared(), &ViewRequests::ViewWanted, this, [this](ViewId asked, QWidget* owner) {
        if (asked == id) Open(owner);
    });
    // Whatever the view was doing was for the old file: stopped before the view is told,
    // so no work of the old file runs on whatever the view then does.
    connect(&ViewEvents::Shared(), &ViewEvents::FileChosen, this, [this] {
        if (Working()) StopWork();
        FollowFile();
    });
    InstallViewKeys(this);
}

ToolView::~ToolView() = default;

// The Document counts the choices of a file; a ticket is the count when it was taken.
ToolView::FileTicket ToolView::Ticket() { return {Document::Shared().Choice()}; }

void ToolView::SetHost(ViewHost* viewHost) { host = viewHost; }

ViewHost* ToolView::Host() { return host; }

ToolView* ToolView::Holding(QObject* object) {
    for (QObject* at = object; at; at = at->parent())
        if (auto* const view = qobject_cast<ToolView*>(at)) return view;
    return nullptr;
}

QWidget* ToolView::MenuOwner() {
    if (Docked() || !isWindow()) return window();
    return parentWidget() ? parentWidget()->window() : this;
}

bool ToolView::Docked() const { return host && host->Holds(this); }

bool ToolView::PlaceDocked(QWidget* owner) {
    if (Docked() && host->Raise(this)) return true;
    return host && host->Dock(this, owner);
}

void ToolView::Present(QWidget* owner, bool activate) {
    if (!PlaceDocked(owner)) {
        OwnToolWindow(this, owner);
        PlaceOnScreen(this);  // wholly on the usable screen
        show();
        raise();
    }
    if (activate) {
        window()->activateWindow();
        if (Docked()) setFocus();
    }
}

void ToolView::closeEvent(QCloseEvent* event) {
    if (Working()) StopWork();
    QWidget::closeEvent(event);
}
