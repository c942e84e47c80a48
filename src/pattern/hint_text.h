#pragma once
// The hover read-out of the pattern view: five lines about the byte under the mouse.

#include <QString>

#include <cstdint>

// The byte's character between quotation marks, from the Windows-1252 code page; NUL,
// tab, line feed and carriage return show as a blank so the read-out keeps its shape.
[[nodiscard]] QString QuotedByteChar(std::uint8_t value);

// Offset (hex and decimal), 1-based byte number, value and the 1-based column and row,
// five lines joined by CR LF with none after the last.
[[nodiscard]] QString HintText(std::int64_t offset, std::uint8_t value, int col, int row,
                               const QString& groupSeparator);

// The read-out with the line added while cells are coloured by local entropy: the entropy
// of the byte's window (two decimals) and what it means for a window of that size, as
// "Entropy: 7.22 bits - random-like", after a CR LF.
[[nodiscard]] QString WithEntropyLine(const QString& hint, double bits);

// The read-out with the line added while cells are coloured by class: "Class: text", after
// a CR LF.
[[nodiscard]] QString WithClassLine(const QString& hint, std::uint8_t value);
