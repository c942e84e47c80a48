#pragma once
// Other ways to colour the pattern cells than by the byte's value: by the class of the
// byte, and by the entropy of the bytes around it. Both give a PaletteTable and bytes to
// index it (the page's own bytes, or one scale level per cell), so that the windows and
// the exports paint them through the same RenderPage and legend as the value palettes.
// No GUI.

#include "pattern/palettes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

enum class CellColouring { Value, Class, Entropy };

// 00h; FFh; text 20h-7Eh plus 09h, 0Ah, 0Dh; the other controls 01h-1Fh and 7Fh; 80h-FEh.
enum class ByteClass { Zero, Ones, Text, Control, High };
[[nodiscard]] ByteClass ClassOf(std::uint8_t value);

// The five class colours, also told apart with a colour-vision deficiency.
constexpr ColorValue ZeroColour = 0x000000;     // #000000 black
constexpr ColorValue OnesColour = 0xFFFFFF;     // #FFFFFF white
constexpr ColorValue TextColour = 0xE9B456;     // #56B4E9 sky blue
constexpr ColorValue ControlColour = 0x7733AA;  // #AA3377 purple
constexpr ColorValue HighColour = 0x009FE6;     // #E69F00 orange
[[nodiscard]] ColorValue ClassColour(ByteClass byteClass);

// The 256 byte values, each coloured by its class.
[[nodiscard]] const PaletteTable& ClassPalette();

// Magma, perceptually uniform, in 256 steps: index 0 = 0 bits (near black) ... 255 = 8 bits
// (pale yellow).
[[nodiscard]] const PaletteTable& EntropyScale();

// The scale index of an entropy in bits: bits / 8 * 255, rounded half away from zero and
// clamped to 0..255.
[[nodiscard]] std::uint8_t EntropyLevel(double bits);

// A cell's entropy is that of the EntropyWindow bytes centred on it.
constexpr int EntropyWindow = 256;

// The bytes the local entropy of a page needs: the file's bytes from ContextStart to ContextEnd.
[[nodiscard]] std::int64_t EntropyContextStart(std::int64_t pageStart);                     // max(0, pageStart - EntropyWindow)
[[nodiscard]] std::int64_t EntropyContextEnd(std::int64_t pageEnd, std::int64_t fileSize);  // min(fileSize, pageEnd + EntropyWindow)

// Some of the file's bytes: `bytes` are the file's from `fileOffset` on.
struct EntropyContext {
    std::span<const std::uint8_t> bytes;
    std::int64_t fileOffset = 0;
    std::int64_t fileSize = 0;
};

// For each byte of [pageStart, pageStart + levels.size()) the scale level of the entropy of
// the 256-byte window centred on it: the window starts at offset - 128, clamped to
// [0, fileSize - 256]; a file shorter than 256 bytes is one window. The window slides one
// byte per cell, updated incrementally, never recounted. Where the context lacks part of a
// window (a read that came back short), the window is the part it has, and level 0 when
// that is nothing.
void WindowEntropyLevels(const EntropyContext& context, std::int64_t pageStart, std::span<std::uint8_t> levels);

// The window entropy in bits of the byte at `offset`, for the hover read-out; 0 where the
// context holds none of its window.
[[nodiscard]] double WindowEntropyAt(const EntropyContext& context, std::int64_t offset);

// A page's cells by local entropy, with the bytes its windows reach (kept for the read-out).
struct PageEntropy {
    std::vector<std::uint8_t> bytes;   // the file's bytes from `start` on: the page and around it
    std::int64_t start = 0;
    std::int64_t fileSize = 0;         // as the windows see it: where a read came back short
    std::vector<std::uint8_t> levels;  // the scale level of each byte of the page
    [[nodiscard]] EntropyContext Context() const { return {bytes, start, fileSize}; }
};

// Reads up to `count` bytes at `offset` into `buffer`; the bytes delivered.
using ReadBytesFn = std::function<std::int64_t(std::int64_t offset, std::uint8_t* buffer, std::int64_t count)>;

// The levels of `page` (the file's bytes from `pageStart` on), reading only the bytes before
// and after it that its windows reach. Where those before cannot be read the page stands
// alone; where those after come back short the file ends there.
[[nodiscard]] PageEntropy PageEntropyLevels(std::span<const std::uint8_t> page, std::int64_t pageStart,
                                            std::int64_t fileSize, const ReadBytesFn& read);
