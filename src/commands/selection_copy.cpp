/*
 * Formats selected bytes as clipboard text, reads them from the file, and names the file a saved
 * copy is offered as. SelectionCopyText refuses an empty or oversized range before reading
 * anything, reads the exact bytes through ReadRange, then passes them to HexText or to CArrayText
 * with a name built from the file's name.
 */
#include "commands/selection_copy.h"

#include "core/file_access.h"
#include "core/text_format.h"

#include <QLocale>

#include <cctype>

namespace {

constexpr char HexDigitChars[] = "0123456789ABCDEF";

// A C name from the file's name: letters, digits and underscores, never a digit first.
std::string ArrayName(const std::string& path) {
    std::string name;
    for (const char c : std::string(FileNamePart(path)))
        name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
    // An empty file part yields just "data_".
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) != 0) name.insert(0, "data_");
    return name;
}

QString GroupedCount(std::int64_t n) { return GroupThousands(n, QLocale().groupSeparator()); }

}  // namespace

std::string HexText(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Every byte except the first is preceded by a separator, with a newline before bytes 16,
        // 32 and so on. So 17 bytes give two lines, the second holding one byte.
        if (i > 0) text += i % 16 == 0 ? '\n' : ' ';
        // The high nibble picks the first digit: 0x7F gives '7', then 'F'.
        text += HexDigitChars[bytes[i] >> 4];
        text += HexDigitChars[bytes[i] & 15];
    }
    return text;
}

std::string CArrayText(std::span<const std::uint8_t> bytes, const std::string& name) {
    std::string text = "unsigned char " + name + "[" + std::to_string(bytes.size()) + "] = {";
    text.reserve(text.size() + bytes.size() * 6 + 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Every twelfth byte starts an indented line. From the second line on, the comma closing
        // the previous line comes first, so the last byte has no trailing comma. Example: 13 bytes
        // give twelve on the first line and one on the second.
        text += i % 12 == 0 ? (i == 0 ? "\n    " : ",\n    ") : ", ";
        text += "0x";
        text += HexDigitChars[bytes[i] >> 4];
        text += HexDigitChars[bytes[i] & 15];
    }
    // With no bytes, the text is "unsigned char name[0] = {\n};\n".
    return text + "\n};\n";
}

std::optional<std::vector<std::uint8_t>> ReadRange(const std::string& path, ByteRange range) {
    ReadOnlyFile file;
    if (range.Empty() || !file.Open(path)) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range.Length()));
    std::int64_t done = 0;
    while (done < range.Length()) {
        // ReadAt may deliver fewer bytes than asked, so the loop asks again from where it stopped
        // until the whole range is in.
        const std::int64_t got = file.ReadAt(range.start + done, bytes.data() + done, range.Length() - done);
        if (got <= 0) return std::nullopt;  // the file ends before the selection does
        done += got;
    }
    return bytes;
}

CopyText SelectionCopyText(const std::string& path, ByteRange range, bool asCArray) {
    if (range.Empty()) return {{}, QStringLiteral("Nothing is selected.")};
    // The length is checked before any read, so an oversized selection never touches the file.
    // Example: 20 MiB exceeds the 16 MiB limit.
    if (range.Length() > MaxCopyBytes)
        return {{}, QStringLiteral("The selection of %1 bytes is too long to copy (at most %2 bytes).")
                        .arg(GroupedCount(range.Length()), GroupedCount(MaxCopyBytes))};
    const std::optional<std::vector<std::uint8_t>> bytes = ReadRange(path, range);
    if (!bytes) return {{}, QStringLiteral("The selection cannot be read: the file is shorter or unreadable.")};
    // The array is named after the file's path, whatever range was selected.
    const std::string text = asCArray ? CArrayText(*bytes, ArrayName(path)) : HexText(*bytes);
    return {QString::fromStdString(text), {}};
}

QString SuggestedCopyName(const std::string& path, ByteRange range) {
    // The folder part is joined directly, with no separator added. Example: a range starting at
    // 6699 of "a.bin" gives "a.bin-00001A2B.bin".
    return PathToText(FolderPart(path)) + PathToText(FileNamePart(path)) +
           QStringLiteral("-%1.bin").arg(HexUpper(static_cast<std::uint64_t>(range.start), 8));
}
