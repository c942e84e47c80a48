#pragma once
// The tool views docked beside the pattern page: a dock area at the window's right, the views
// tabbed together in it, a handle between the page and the area that moves their border, each
// view free to float out (kept wholly on the screen) and to be docked again. While a view is
// docked the page is laid out for the room left by the same rule as always; when the last one
// closes or floats out, the designed layout is back.

#include "viewkit/view_host.h"

#include <QObject>

#include <map>

class QDockWidget;
class QMainWindow;
class QWidget;
class TfrmPattern;

class ViewDocks final : public QObject, public ViewHost {
public:
    // The views dock in `window` from now on (ToolView::SetHost), until this goes.
    explicit ViewDocks(TfrmPattern* window);
    ~ViewDocks() override;

    // A view asked for while the pattern window is hidden or minimised floats as a tool
    // window over the window that asked: docking it would show the page nobody asked for.
    bool Dock(ToolView* view, QWidget* owner) override;
    [[nodiscard]] bool Holds(const ToolView* view) const override;
    bool Raise(ToolView* view) override;

    // The width of the dock area while views are docked in it; 0 while none is.
    [[nodiscard]] int SideWidth() const { return shownWidth; }
    // Moves the border between the page and the views: the area is `width` pixels wide
    // (kept between a view's minimum and half the window).
    void SetSideWidth(int width);
    [[nodiscard]] QMainWindow* Area() const { return area; }
    [[nodiscard]] QDockWidget* DockOf(const ToolView* view) const;

    // The area's width when views first dock in a window `windowWidth` wide.
    [[nodiscard]] static int DefaultSideWidth(int windowWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeArea();
    // Lays out the page and the area for the docks shown now.
    void Arrange();
    void KeepOnScreen(QDockWidget* dock);
    // The view leaves its dock, which goes, and is a tool window of its own again.
    void Undock(ToolView* view);

    TfrmPattern* window;
    QMainWindow* area = nullptr;
    QWidget* handle = nullptr;
    std::map<const ToolView*, QDockWidget*> docks;
    int sideWidth = 0;   // asked for; 0 until views first dock
    int shownWidth = 0;  // in use now
    int dragFrom = -1;   // the pointer's x where a drag of the handle began
};
