#pragma once
// The rows of a hex dump: an offset, sixteen bytes in hex and the same bytes as characters.
// A byte the file does not have (past its end) is a blank, never a zero. No GUI: the byte
// inspector shows these rows and `--hexdump` prints them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

constexpr int HexRowBytes = 16;

// The bytes of one row: bytes[i] is the file's byte at offset + i, none where the file has
// none. The inspector starts rows at multiples of 16; a dump of a range, where it starts.
struct HexRow {
    std::int64_t offset = 0;
    std::array<std::optional<std::uint8_t>, HexRowBytes> bytes{};
};

// The row at `rowOffset` of `bytes`, the file's bytes from `firstOffset` on: bytes outside
// the span are none.
[[nodiscard]] HexRow RowAt(std::span<const std::uint8_t> bytes, std::int64_t firstOffset, std::int64_t rowOffset);

// Hex digits the offset column needs for a file of `fileSize` bytes: those of its last
// offset, at least 4.
[[nodiscard]] int OffsetDigits(std::int64_t fileSize);

// "0001F400": the offset in upper-case hex, zero-padded to `digits`.
[[nodiscard]] std::string OffsetColumn(std::int64_t offset, int digits);
// "7F 45 4C 46 ..." upper-case, one blank between bytes, "  " for a byte the file lacks.
[[nodiscard]] std::string HexColumn(const HexRow& row);
// The characters: 20h-7Eh as themselves, every other byte a centred dot (U+00B7, as UTF-8),
// a blank for a byte the file lacks.
[[nodiscard]] std::string CharColumn(const HexRow& row);

// One line as `hexdump -C -v` prints it: "00000010  7f 45 ... 00  00 ... 00  |.ELF....|",
// lower-case hex, a second blank after the eighth byte, '.' for bytes outside 20h-7Eh; a
// short last row pads its hex column and ends its characters early.
[[nodiscard]] std::string CanonicalLine(const HexRow& row);
