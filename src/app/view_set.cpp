/*
 * Builds every registered tool view once, in the order of the static factory list, and owns them
 * in a vector; Find walks that vector, comparing each view's Id, and returns the first match or
 * null.
 */
#include "app/view_set.h"

#include "inspector/unitInspector.h"
#include "map/map_window.h"
#include "pairs/pairs_window.h"
#include "profile/entropy_window.h"
#include "signatures/unitSignatures.h"
#include "strings/strings_view.h"
#include "viewkit/tool_view.h"

namespace {

template <typename View>
std::unique_ptr<ToolView> Make() {
    return std::make_unique<View>();
}

}  // namespace

const std::vector<ViewSet::Factory>& ViewSet::Factories() {
    // One line per view.
    static const std::vector<Factory> registered = {
        Make<TfrmEntropyProfile>,
        Make<TfrmSignatures>,
        Make<TfrmInspector>,
        Make<TfrmBytePairs>,
        Make<TfrmFileMap>,
        Make<TfrmStrings>,
    };
    return registered;
}

ViewSet::ViewSet() {
    // Views are made in factory order, so Views() and Find see them in registration order.
    for (const Factory& make : Factories()) views.push_back(make());
}

// The last made goes first, as the windows on main's stack did.
ViewSet::~ViewSet() {
    while (!views.empty()) views.pop_back();
}

ToolView* ViewSet::Find(ViewId id) const {
    for (const std::unique_ptr<ToolView>& view : views)
        if (view->Id() == id) return view.get();
    return nullptr;
}
