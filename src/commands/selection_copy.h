#pragma once
// The selection as the application's commands hand it on: as hex or a C array for the
// clipboard, its exact bytes, and the name a copy into a file of its own is offered. No GUI.

#include "core/byte_range.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// More than this is not put on the clipboard: no program could paste it usefully.
constexpr std::int64_t MaxCopyBytes = std::int64_t{16} << 20;

// "7F 45 4C 46": upper-case, one blank between bytes, 16 bytes a line (lines joined by "\n").
[[nodiscard]] std::string HexText(std::span<const std::uint8_t> bytes);
// A C array named `name`: "unsigned char name[4] = {\n    0x7F, 0x45, 0x4C, 0x46\n};\n",
// twelve bytes a line.
[[nodiscard]] std::string CArrayText(std::span<const std::uint8_t> bytes, const std::string& name);

// The bytes of `range` of `path`; none when they cannot all be read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadRange(const std::string& path, ByteRange range);

// The selection as text for the clipboard (hex, or a C array named after the file), or the
// message of why not (nothing selected, too long, unreadable).
struct CopyText {
    QString text;
    QString problem;
};
[[nodiscard]] CopyText SelectionCopyText(const std::string& path, ByteRange range, bool asCArray);

// The file a copy of `range` of `path` is offered as: beside it, "<name>-<start in 8 hex digits>.bin".
[[nodiscard]] QString SuggestedCopyName(const std::string& path, ByteRange range);
