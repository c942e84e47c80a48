#pragma once
// Where tool views dock: a window that keeps them beside what it shows (the pattern window).

class QWidget;
class ToolView;

class ViewHost {
public:
    virtual ~ViewHost() = default;
    // Docks `view` (asked for from `owner`) and shows it; false when the host cannot take it
    // now (it is not on screen), and the view floats as a tool window instead.
    virtual bool Dock(ToolView* view, QWidget* owner) = 0;
    // `view` is docked here (or floats out of here, as a dock does).
    [[nodiscard]] virtual bool Holds(const ToolView* view) const = 0;
    // Shows a view docked here again and brings its tab to the front; false when the host is
    // not on screen now: the view has left its dock and places itself as a tool window.
    virtual bool Raise(ToolView* view) = 0;
};
