#include "document/view_catalogue.h"

#include <algorithm>

namespace {

// The captions and keys the windows' menus have always shown; Ctrl+I, Ctrl+M and Ctrl+D were
// free in every designed window.
constexpr ViewEntry Views[] = {
    {ViewId::Profile, "Entropy profile...", "actViewProfile", QKeyCombination(), true},
    {ViewId::Inspector, "Byte inspector...", "actViewInspector", QKeyCombination(Qt::CTRL, Qt::Key_I), true},
    {ViewId::Signatures, "Signatures...", "actViewSignatures", QKeyCombination(), true},
    {ViewId::Map, "File map...", "actViewMap", QKeyCombination(Qt::CTRL, Qt::Key_M), true},
    {ViewId::Pairs, "Byte pairs...", "actViewPairs", QKeyCombination(Qt::CTRL, Qt::Key_D), true},
    {ViewId::Strings, "Strings...", "actViewStrings", QKeyCombination(Qt::CTRL, Qt::Key_T), true},
};

}  // namespace

std::span<const ViewEntry> ViewCatalogue() { return Views; }

const ViewEntry& CatalogueEntry(ViewId id) {
    return *std::find_if(std::begin(Views), std::end(Views), [id](const ViewEntry& e) { return e.id == id; });
}
