#pragma once
// Number and character formats shared by every read-out, caption and label.
// Separators are passed in, so the texts do not depend on the machine's locale.

#include <QString>

#include <cstdint>
#include <string_view>

// "%.0n": decimal with `separator` between groups of three digits, "-" before negatives.
[[nodiscard]] QString GroupThousands(std::int64_t value, const QString& separator);

// "%.3d": at least three digits, zero-padded; a negative number keeps its sign in front.
[[nodiscard]] QString Pad3(std::int64_t value);

// Upper-case hexadecimal with at least `minDigits` digits (0F, FF, 100, 12CB18).
[[nodiscard]] QString HexUpper(std::uint64_t value, int minDigits = 2);

// "%.2f" of `seconds` with `decimalPoint` in place of the dot.
[[nodiscard]] QString FixedTwo(double seconds, const QString& decimalPoint);

// The Windows-1252 character of a byte. The five bytes that code page leaves undefined
// (81h, 8Dh, 8Fh, 90h, 9Dh) map to the C1 control of the same number, as Windows does.
[[nodiscard]] QChar Cp1252Char(std::uint8_t value);

// Folder part of a path: up to and including its last '/'; empty if none. Only '/' separates
// folders here: ':' and '\' are ordinary characters in a name.
[[nodiscard]] std::string_view FolderPart(std::string_view path);

// File-name part of a path: what follows the folder part.
[[nodiscard]] std::string_view FileNamePart(std::string_view path);

// A raw path (bytes as the system gave them) as text for the screen. Bytes that are not
// UTF-8 are decoded the way Qt decodes local file names, so nothing is lost for display.
[[nodiscard]] QString PathToText(std::string_view path);
