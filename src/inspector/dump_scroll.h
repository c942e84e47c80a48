#pragma once
// Where the inspector's focus goes on a key, and which rows it shows so that the focus is
// among them. No GUI.

#include "core/byte_range.h"

#include <cstdint>
#include <optional>

enum class FocusStep { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// The focus after `step` from `focus` in a dump of `rows` rows of a file of `fileSize`
// bytes: clamped to the file, so a step past either end stops at the first or last byte.
[[nodiscard]] std::int64_t StepFocus(std::int64_t focus, FocusStep step, int rows, std::int64_t fileSize);
// The wheel: `rows` rows down (negative: up), clamped to the file.
[[nodiscard]] std::int64_t WheelFocus(std::int64_t focus, int rows, std::int64_t fileSize);

// The first row's offset after the focus moved to `focus`: the rows stay where they are
// while the focus is among them, and otherwise scroll just far enough to show it.
[[nodiscard]] std::int64_t TopRowFor(std::int64_t focus, std::int64_t top, int rows);

// The selection a Shift+step makes: from the anchor (the end that does not move) to the
// byte the focus moved to, both included, in file order.
[[nodiscard]] ByteRange ExtendedSelection(std::int64_t anchor, std::int64_t focus);
