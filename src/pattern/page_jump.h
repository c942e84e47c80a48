#pragma once
// The offsets the user gives the pattern view: the one typed into the go-to question, the
// one copied from the pane, the picture of a page, and the texts around them. Where pages
// start is the pager's (pattern/pager.h). No GUI.

#include <QString>

#include <cstdint>
#include <optional>

// The offset written in `text`: decimal ("756", or "756d" as the read-out writes it) or
// hexadecimal ("0x2F4", or "2F4h" as the read-out writes it), case-insensitive, blanks
// around it ignored. ASCII digits only. A number too large for 64 bits counts as the
// largest offset, which lies beyond every file. Nothing for any other text, signs included.
[[nodiscard]] std::optional<std::int64_t> ParseOffset(const QString& text);

enum class OffsetCheck { Ok, NotANumber, BeyondEnd };
struct OffsetEntry {
    OffsetCheck check = OffsetCheck::NotANumber;
    std::int64_t offset = 0;  // valid when check is Ok
};

// What a typed offset means for a file of `fileSize` bytes: an offset of one of its bytes
// (0 to fileSize − 1), text that is no offset, or an offset past its last byte.
[[nodiscard]] OffsetEntry CheckOffsetEntry(const QString& text, std::int64_t fileSize);

// Why a typed offset was refused, CR LF lines; empty for an accepted one. The typed text is
// quoted (cut short when long) so the user sees what was read.
[[nodiscard]] QString OffsetEntryError(OffsetCheck check, const QString& text, std::int64_t fileSize,
                                       const QString& groupSeparator);

// "0x2F4": an offset as it goes to the clipboard, with the read-out's upper-case digits
// (at least two) and a prefix other programs and the go-to question read as hexadecimal.
[[nodiscard]] QString OffsetClipText(std::int64_t offset);

// "data.bin_0x120.png": the name offered for the picture of the page at `pageStart`.
[[nodiscard]] QString PagePictureName(const QString& fileName, std::int64_t pageStart);

// The complaint when the page picture cannot be written, CR LF lines.
[[nodiscard]] QString SavePageError(const QString& path, const QString& reason);
