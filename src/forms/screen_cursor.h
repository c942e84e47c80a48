#pragma once
#include <Qt>

// The application-wide cursor that overrides every control's own. Qt stacks override
// cursors; the program wants exactly one in force, so a shape replaces the last one and
// the arrow (the default) removes it.
void SetScreenCursor(Qt::CursorShape shape);

// The shape in force now; Qt::ArrowCursor when no override is set.
[[nodiscard]] Qt::CursorShape ScreenCursor();
