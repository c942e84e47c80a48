#pragma once
// What the black label of the main window says about the byte value under the mouse.
// No GUI: given a position, the counts and the thousands separator, it yields the text.

#include "engine/byte_count.h"

#include <QString>

// The byte value under paint-box column `x`: x / 2 with the fraction cut off, minus 1,
// held to 0..255, so columns 2k+2 and 2k+3 (where bar k stands) give k. Any x is allowed.
[[nodiscard]] int ValueAtX(int x);

// "065d - 41h - "A"": decimal with three digits, two hex digits, and the Windows-1252
// character between double quotes; tab, line feed, carriage return, 30, 31 and the
// ampersand show a blank instead of their character.
[[nodiscard]] QString ValueLine(int value);

// The three read-out lines, joined by CR LF: "X:133 / Y:200", the value line of the value
// under x, and "Count: " with that value's count grouped by `separator`.
[[nodiscard]] QString ReadoutText(int x, int y, const ByteHistogram& counts, const QString& separator);
