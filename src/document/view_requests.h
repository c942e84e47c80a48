#pragma once
// What one view asks of another: show a window, go to an offset. The window asked listens
// for its request; the one asking never knows it. Events (what a view did) are apart, in
// view_events.h.

#include <QObject>

#include <cstdint>

class QWidget;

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
    // A menu of `owner` asks for the entropy profile of the current file: a tool window that
    // floats above `owner` (none: the window as it is).
    void ProfileWanted(QWidget* owner = nullptr);
    // A menu asks for the entropy profile of the bytes [start, end) of the current file.
    void RangeProfileWanted(std::int64_t start, std::int64_t end);
    // Someone asks for the page that holds `offset`, with that cell outlined.
    void OffsetWanted(std::int64_t offset);
    // The same with `cells` cells from `offset` outlined (2: a byte pair).
    void CellsWanted(std::int64_t offset, std::int64_t cells);
    // The byte inspector, floating above `owner` (the window whose menu or key asked).
    void InspectorWanted(QWidget* owner);
    // A find bar, above `owner`, to type the pattern in (Ctrl+F; F3 with no pattern yet).
    void FindWanted(QWidget* owner);
    // The file map of the current file, floating above `owner`.
    void MapWanted(QWidget* owner);
    // The byte-pairs window, floating above `owner`.
    void PairsWanted(QWidget* owner);
    // The pattern window pages to the page holding `offset` if it is not shown, without
    // coming to the front (the inspector's keys moved the focus off the page).
    void FocusPageWanted(std::int64_t offset);
    // The signatures window of the current file, floating above `owner`.
    void SignaturesWanted(QWidget* owner);
};
