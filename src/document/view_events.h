#pragma once
// What a view did, told to whichever other views listen, so the windows never reach into
// one another. Requests (what one view asks another to do) are apart, in view_requests.h.
// Nothing here is stored between runs.

#include "core/byte_range.h"

#include <QObject>

#include <cstdint>

class ViewEvents : public QObject {
    Q_OBJECT

public:
    // The one the windows share.
    static ViewEvents& Shared();

    // The pattern window's page as last told (PageShown), for a view that opens later.
    [[nodiscard]] ByteRange ShownPage() const { return shownPage; }

private:
    ViewEvents();
    ByteRange shownPage;

signals:
    // The pattern window drew the page of bytes [start, end); end <= start: no page is drawn.
    void PageShown(std::int64_t start, std::int64_t end);
    // The pointer is over the main window's bar of `value`; -1 when it left the graph.
    void GraphValuePointed(int value);
    // The pointer is over a pattern cell of `value`; -1 when it left the pane.
    void CellValuePointed(int value);
    // Another file was chosen (Document::Choose): whatever was made of the last one is stale.
    void FileChosen();
    // The byte in focus moved (Document::Focus).
    void FocusMoved(std::int64_t offset);
    // The selection changed (Document::Selection); empty when it was cleared.
    void SelectionChanged();
};
