#include "app/view_links.h"

ViewLinks& ViewLinks::Shared() {
    static ViewLinks links;
    static const bool following = [] {
        // Kept here too, so a view that opens later still knows the page on screen.
        QObject::connect(&links, &ViewLinks::PageShown, &links,
                         [](std::int64_t start, std::int64_t end) { links.shownPage = {start, end}; });
        return true;
    }();
    (void)following;
    return links;
}
