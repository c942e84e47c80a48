/*
 * Locale-free formatting helpers. Numbers go through QString::number and are then padded, grouped
 * or given a separator from the caller. Bytes 80h-9Fh map to Windows-1252 characters through a
 * fixed table, and raw paths are split at '/' or decoded for display.
 */
#include "core/text_format.h"

#include <QFile>

#include <array>
#include <cstdlib>

QString GroupThousands(std::int64_t value, const QString& separator) {
    // Work on the magnitude as unsigned so that INT64_MIN has no overflow.
    const bool negative = value < 0;
    // Taking the magnitude as unsigned keeps INT64_MIN exact: its 9223372036854775808 fits in
    // uint64 though not in int64.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const QString digits = QString::number(magnitude);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 * separator.size() + 1);
    // The first group holds the leftover digits: 1234567 has seven, so 1 comes first, then 234 and
    // 567, giving 1,234,567 with a comma; six digits give a full first group.
    const qsizetype first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    grouped += digits.left(first);
    for (qsizetype i = first; i < digits.size(); i += 3) {
        grouped += separator;
        grouped += digits.mid(i, 3);
    }
    return negative ? QLatin1Char('-') + grouped : grouped;
}

QString Pad3(std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // -5 gives -005, with the sign before the padding; 1234 stays 1234.
    QString digits = QString::number(magnitude).rightJustified(3, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString HexUpper(std::uint64_t value, int minDigits) {
    return QString::number(value, 16).toUpper().rightJustified(minDigits, QLatin1Char('0'));
}

QString FixedTwo(double seconds, const QString& decimalPoint) {
    QString text = QString::number(seconds, 'f', 2);
    return text.replace(QLatin1Char('.'), decimalPoint);
}

QChar Cp1252Char(std::uint8_t value) {
    static constexpr std::array<char16_t, 32> High = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (value >= 0x80 && value <= 0x9F) return QChar(High[value - 0x80]);
    return QChar(static_cast<char16_t>(value));  // ASCII and Latin-1 agree with the code page here
}

std::string_view FolderPart(std::string_view path) {
    const std::size_t last = path.find_last_of('/');
    // a/b/c gives a/b/, a bare c gives an empty part, and /x gives /.
    return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

std::string_view FileNamePart(std::string_view path) {
    return path.substr(FolderPart(path).size());
}

QString PathToText(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
