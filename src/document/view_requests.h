#pragma once
// What one view asks of another: show a view or window, go to an offset. The window asked listens
// for its request; the one asking never knows it. Events (what a view did) are apart, in
// view_events.h.

#include "document/view_catalogue.h"

#include <QObject>

#include <cstdint>

class QWidget;

// What a menu may do with the selection; the inspector does it.
enum class SelectionAction { CopyHex, CopyCArray, Save, SelectPage, SelectAll };

class ViewRequests : public QObject {
    Q_OBJECT

public:
    // The one the windows share.
    static ViewRequests& Shared();

private:
    ViewRequests() = default;

signals:
    // "Pattern Analyzer": the pattern window, shown and brought to the front.
    void PatternWanted();
    // "About": the about window.
    void AboutWanted();
    // A menu or key of `owner` (a window; none: wherever the view is) asks for the view `id`
    // of the catalogue, showing the file in work. The view of that id answers.
    void ViewWanted(ViewId id, QWidget* owner);
    // A menu asks for the entropy profile of the bytes [start, end) of the current file.
    void RangeProfileWanted(std::int64_t start, std::int64_t end);
    // Someone asks for the page that holds `offset`, with that cell outlined.
    void OffsetWanted(std::int64_t offset);
    // The same with `cells` cells from `offset` outlined (2: a byte pair).
    void CellsWanted(std::int64_t offset, std::int64_t cells);
    // The inspector with its find bar, above `owner`.
    void FindWanted(QWidget* owner);
    // F3 (or Shift+F3, `backward`) in `owner`: the next hit of the find bar's pattern from the
    // focus; with no pattern yet, the find bar opens.
    void FindNextWanted(QWidget* owner, bool backward);
    // The pattern window pages to the page holding `offset` if it is not shown, without
    // coming to the front (the inspector's keys moved the focus off the page).
    void FocusPageWanted(std::int64_t offset);
    // A SelectionAction, asked for from a menu of another window.
    void SelectionActionWanted(int action);
};
