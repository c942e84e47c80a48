#pragma once
// The program's tool views, made once at start in the catalogue's company: each view is
// registered by one line in view_set.cpp, its caption, key and menu place are its catalogue
// entry, and every window's menu and key reaches it by its ViewId.

#include "document/view_catalogue.h"

#include <functional>
#include <memory>
#include <vector>

class ToolView;

class ViewSet {
public:
    using Factory = std::function<std::unique_ptr<ToolView>()>;

    // Makes every registered view (hidden, waiting for its request).
    ViewSet();
    ~ViewSet();
    ViewSet(const ViewSet&) = delete;
    ViewSet& operator=(const ViewSet&) = delete;

    // The view of `id`; none when no view registered it.
    [[nodiscard]] ToolView* Find(ViewId id) const;
    [[nodiscard]] const std::vector<std::unique_ptr<ToolView>>& Views() const { return views; }

    // The registered makers, in the order the views are made.
    [[nodiscard]] static const std::vector<Factory>& Factories();

private:
    std::vector<std::unique_ptr<ToolView>> views;
};
