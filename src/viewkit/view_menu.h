#pragma once
// The one menu builder: the views of the catalogue as items of a window's context menu, in
// the catalogue's order with its words and keys, each asking for its view for that window
// (ViewRequests::ViewWanted). And the views' keys in a window, and Escape in a view.

#include "document/view_catalogue.h"

#include <map>
#include <vector>

class QAction;
class QWidget;

// Items a window made before the menu builder came (its own objects, with names tests and
// users know): the builder takes them as they are, in the catalogue's place.
using ViewItems = std::map<ViewId, QAction*>;

// Puts every view of the catalogue into `holder` (a QMenu, or a widget whose context menu
// shows its actions) before `before` (none: at the end), asked for `window`; items in
// `existing` are taken and moved into their place, and `before` is then the item after the
// first of them. The keys show beside the words; they work through InstallViewKeys. A QMenu
// enables its items each time it opens (OfferedNow). Returns the items in menu order.
std::vector<QAction*> AddViewItems(QWidget* holder, QWidget* window, const ViewItems& existing = {},
                                   QAction* before = nullptr);

// Whether the view of `entry` can be asked for now (a file chosen, if it needs one).
[[nodiscard]] bool OfferedNow(const ViewEntry& entry);

// The catalogue's keys (Ctrl+I, Ctrl+M, ...) ask for their views in `window`, whichever of its
// controls has the focus, and whatever else the window binds to them.
void InstallViewKeys(QWidget* window);
