#pragma once
// Windows that serve another window: a view opened from a window's menu (the entropy
// profile, and every later view of its kind) is a tool window owned by that window, so it
// floats above it, even above a maximised one, and opens wholly on the usable screen. And a
// window that another view asks to show something shows it without covering that view.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Makes `tool` a tool window owned by `owner`'s window (none: `tool` stays as it is),
// keeping where it is once it has been placed. Owned, it is never deleted with its
// owner: when the owner goes, it is let go of first and lives on as a window of its own.
void OwnToolWindow(QWidget* tool, QWidget* owner);

// `outside` moved, and cut where it is larger, to lie wholly in `usable`.
[[nodiscard]] QRect KeptOnScreen(QRect outside, QRect usable);

// Where a window whose inside is `size`, with `frame` around it, opens over the frame of
// `owner` (a null rectangle: no owner) on a screen whose usable area is `usable`. Its
// outside lies wholly in `usable`, cut to it where the window is larger: below the owner if
// it fits there, otherwise over the owner's lower part, OwnerBottomRoom above the owner's
// bottom edge (clear of a maximised pattern window's legend and row of buttons); centred on
// the owner across; without an owner centred on `usable`. The result is the frame's top-left
// corner and the inside's size, as QWidget::move and resize take them.
constexpr int OwnerBottomRoom = 130;
[[nodiscard]] QRect ToolWindowPlace(QSize size, QMargins frame, QRect owner, QRect usable);

// The frame a window is given before it has been shown, when the window system has not yet
// told it: a title bar and thin borders.
constexpr QMargins AssumedFrame(4, 30, 4, 4);

// Places `window` by ToolWindowPlace over its owner (its parent widget's window) on its
// screen, unless it has been placed before (shown, or moved by the user or the program); a
// window placed before is only moved back wholly onto the usable screen if it has left it.
void PlaceOnScreen(QWidget* window);

// The window another view asked to show something: a hidden or minimised one is shown,
// raised and activated; a visible one stays where it is among the windows (what it shows
// is redrawn in place), so the view that asked is not covered.
void ShowWithoutCovering(QWidget* window);
