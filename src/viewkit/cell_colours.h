#pragma once
// Other ways to colour the pattern cells than by the byte's value: by the class of the
// byte, and by the entropy of the bytes around it (engine/). Both give a PaletteTable and
// bytes to index it (the page's own bytes, or one scale level per cell), so that the windows
// and the exports paint them through the same RenderPage and legend as the value palettes.
// No GUI.

#include "engine/byte_class.h"
#include "engine/local_entropy.h"
#include "viewkit/palettes.h"

#include <cstdint>

enum class CellColouring { Value, Class, Entropy };

// The five class colours, also told apart with a colour-vision deficiency.
constexpr ColorValue ZeroColour = 0x000000;     // #000000 black
constexpr ColorValue OnesColour = 0xFFFFFF;     // #FFFFFF white
constexpr ColorValue TextColour = 0xE9B456;     // #56B4E9 sky blue
constexpr ColorValue ControlColour = 0x7733AA;  // #AA3377 purple
constexpr ColorValue HighColour = 0x009FE6;     // #E69F00 orange
[[nodiscard]] ColorValue ClassColour(ByteClass byteClass);

// The class's name as the legend and the read-out show it: "zero (00h)", "control",
// "text", "high (80h-FEh)", "ones (FFh)".
[[nodiscard]] const char* ClassName(ByteClass byteClass);

// The classes in the legend's order, from 00h up to FFh.
constexpr ByteClass LegendClasses[] = {ByteClass::Zero, ByteClass::Control, ByteClass::Text, ByteClass::High,
                                       ByteClass::Ones};

// The 256 byte values, each coloured by its class.
[[nodiscard]] const PaletteTable& ClassPalette();

// Magma, perceptually uniform, in 256 steps: index 0 = 0 bits (near black) ... 255 = the
// entropy of random bytes in the window measured (pale yellow; see EntropyLevel).
[[nodiscard]] const PaletteTable& EntropyScale();
