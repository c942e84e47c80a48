#include "app/view_links.h"

ViewLinks& ViewLinks::Shared() {
    static ViewLinks links;
    return links;
}

// The page on screen is kept here too, so a view that opens later still knows it.
ViewLinks::ViewLinks() {
    connect(this, &ViewLinks::PageShown, this, [this](std::int64_t start, std::int64_t end) { shownPage = {start, end}; });
}
