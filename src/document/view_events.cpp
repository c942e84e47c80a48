#include "document/view_events.h"

ViewEvents& ViewEvents::Shared() {
    static ViewEvents events;
    return events;
}

// The page on screen is kept here too, so a view that opens later still knows it.
ViewEvents::ViewEvents() {
    connect(this, &ViewEvents::PageShown, this,
            [this](std::int64_t start, std::int64_t end) { shownPage = {start, end}; });
}
