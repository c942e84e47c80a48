#pragma once
// The printable runs of one chunk of the streaming pass, cut so that the pass can join the
// chunks in file order: the runs wholly inside the chunk are complete, and at either end of
// each lane the printable units that may go on into the next chunk are kept apart. No GUI.
//
// A character is printable as strings(1) counts it: 20h-7Eh and TAB (09h); LF, CR, VT, FF
// and every byte from 7Fh on end a run. A UTF-16LE character is such a byte followed by
// 00h, at any offset, odd ones too. The chunk is read in three lanes: the bytes themselves
// (ASCII), and the two-byte units that start an even or an odd distance from the chunk's
// first byte (UTF-16LE); a run is a row of printable units one after another in its lane.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class StringEncoding : std::uint8_t { Ascii, Utf16Le };

[[nodiscard]] constexpr bool IsStringByte(std::uint8_t value) {
    return (value >= 0x20 && value <= 0x7E) || value == 0x09;
}

constexpr int AsciiLane = 0;
constexpr int EvenUnitLane = 1;
constexpr int OddUnitLane = 2;
constexpr int StringLanes = 3;

[[nodiscard]] constexpr StringEncoding EncodingOfLane(int lane) {
    return lane == AsciiLane ? StringEncoding::Ascii : StringEncoding::Utf16Le;
}

// Part of a run: where it starts, its characters, and the first of them up to the cap.
struct RunPiece {
    std::int64_t offset = 0;
    std::int64_t length = 0;  // characters (a UTF-16LE one is two bytes)
    std::string text;
};

// A complete run inside the chunk; its text lies in ChunkStrings::texts.
struct ChunkRun {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    StringEncoding encoding = StringEncoding::Ascii;
    std::uint32_t textAt = 0;
    std::uint32_t textLength = 0;
};

struct LaneEdges {
    bool whole = false;  // every unit of the lane is printable: all in head, tail empty
    RunPiece head;       // the printable units the lane begins with (length 0: none)
    RunPiece tail;       // those it ends with, when not the head
};

struct ChunkStrings {
    std::array<LaneEdges, StringLanes> lanes;
    std::vector<ChunkRun> runs;  // inside the chunk, minLength or longer, in offset order
    std::string texts;
    // The chunk's last byte is printable: with a 00h first in the next chunk it makes a UTF-16LE
    // unit, the last of its lane's tail, counted there already (the lane is 1 + (bytes - 1) % 2).
    bool lastUnitOpen = false;
};

struct StringScanRules {
    std::int64_t minLength = 4;   // characters, at least 1
    std::int64_t textCap = 4096;  // characters of text kept per run, at least 1
    bool ascii = true;
    bool utf16le = true;
};

// Cuts a chunk into runs and edges. Keeps its mask buffers between chunks, so one scanner per
// thread of the pass.
class ChunkScanner {
public:
    // Room for chunks of up to `bytes`; false when it cannot be had.
    [[nodiscard]] bool Reserve(std::int64_t bytes);
    void Scan(std::span<const std::uint8_t> bytes, std::int64_t offset, const StringScanRules& rules,
              ChunkStrings& out);

private:
    void Masks(std::span<const std::uint8_t> bytes);
    void Lane(int lane, std::span<const std::uint8_t> bytes, std::int64_t offset, const StringScanRules& rules,
              ChunkStrings& out);

    std::vector<std::uint64_t> printable;  // a bit per byte, low bit first
    std::vector<std::uint64_t> zero;       // likewise 00h; the bit after the last byte is set
    std::array<std::vector<std::uint64_t>, StringLanes> lanes;  // a bit per byte a run covers
};
