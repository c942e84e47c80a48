#pragma once
// The five classes a byte falls into for the eye: zero, all ones, text, other control
// bytes and the high half. No GUI; the pattern view colours cells by them.

#include <cstdint>

// 00h; FFh; text 20h-7Eh plus 09h, 0Ah, 0Dh; the other controls 01h-1Fh and 7Fh; 80h-FEh.
enum class ByteClass { Zero, Ones, Text, Control, High };
[[nodiscard]] ByteClass ClassOf(std::uint8_t value);
