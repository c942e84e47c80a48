#pragma once
// The links between the views: what one window shows or points at, told to whichever other
// windows listen, so the windows never reach into one another. Nothing here is stored
// between runs.

#include <QObject>

#include <cstdint>
#include <utility>

class ViewLinks : public QObject {
    Q_OBJECT

public:
    // The one the windows share.
    static ViewLinks& Shared();

    // The pattern window's page as last told (PageShown), for a view that opens later.
    [[nodiscard]] std::pair<std::int64_t, std::int64_t> ShownPage() const { return shownPage; }

private:
    ViewLinks();
    std::pair<std::int64_t, std::int64_t> shownPage{0, 0};

signals:
    // The pattern window drew the page of bytes [start, end); end <= start: no page is drawn.
    void PageShown(std::int64_t start, std::int64_t end);
    // The pointer is over the main window's bar of `value`; -1 when it left the graph.
    void GraphValuePointed(int value);
    // The pointer is over a pattern cell of `value`; -1 when it left the pane.
    void CellValuePointed(int value);
    // Someone asks for the page that holds `offset`, with that cell outlined.
    void OffsetWanted(std::int64_t offset);
    // The main window chose another file: whatever was made of the last one is stale.
    void FileChosen();
    // A menu asks for the entropy profile of the current file.
    void ProfileWanted();
};
