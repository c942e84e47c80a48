#pragma once
// The views a window's context menu offers, listed once: every menu and key that asks for a
// view is made from this list, so the menus of all windows say the same words in the same
// order with the same keys. A new view is one entry here (and its folder, and one line
// where the program makes its views).

#include <QKeyCombination>

#include <cstddef>
#include <span>

// Each view's name in requests (ViewRequests::ViewWanted). The order here is not the menu's:
// that is the catalogue's.
enum class ViewId { Profile, Inspector, Signatures, Map, Pairs, Strings };

struct ViewEntry {
    ViewId id = ViewId::Profile;
    const char* caption = "";   // the menu item's text, as the user reads it
    const char* itemName = "";  // objectName of the menu items made from it, for tests
    QKeyCombination keys;       // Qt::Key_unknown: none
    // Offered only while a file is chosen (every view so far shows the file).
    bool needsFile = true;
};

// The views, in menu order.
[[nodiscard]] std::span<const ViewEntry> ViewCatalogue();
// The entry of `id`; every ViewId has one.
[[nodiscard]] const ViewEntry& CatalogueEntry(ViewId id);
// Whether `entry` has a key of its own.
[[nodiscard]] constexpr bool HasKeys(const ViewEntry& entry) { return entry.keys.key() != Qt::Key_unknown; }
