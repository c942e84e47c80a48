#include "document/view_events.h"

#include <algorithm>
#include <utility>

ViewEvents& ViewEvents::Shared() {
    static ViewEvents events;
    return events;
}

// What the views told is kept here too, so a view that opens later still knows it; the
// hits of one file are no marks in the next.
ViewEvents::ViewEvents() {
    connect(this, &ViewEvents::PageShown, this,
            [this](std::int64_t start, std::int64_t end) { shownPage = {start, end}; });
    connect(this, &ViewEvents::CellColouringChanged, this, [this](int scheme, int paletteItem) {
        colouringScheme = scheme;
        colouringPalette = paletteItem;
    });
    connect(this, &ViewEvents::FileChosen, this, [this] {
        if (!hits.empty()) MarkHits({}, 0);
        found = {};
        if (!signatureMarks.empty()) MarkSignatures({});
    });
}

void ViewEvents::MarkHits(std::vector<std::int64_t> offsets, std::int64_t length) {
    if (offsets.size() > MaxMarkedHits) offsets.resize(MaxMarkedHits);
    hits = std::move(offsets);
    hitLength = hits.empty() ? 0 : length;
    emit HitsMarked();
}

void ViewEvents::MarkFound(ByteRange hit) {
    found = hit;
    emit HitsMarked();
}

void ViewEvents::MarkSignatures(std::vector<SignatureMark> marks) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const SignatureMark& a, const SignatureMark& b) { return a.offset < b.offset; });
    if (marks.size() > MaxSignatureMarks) marks.resize(MaxSignatureMarks);
    signatureMarks = std::move(marks);
    emit SignaturesMarked();
}
