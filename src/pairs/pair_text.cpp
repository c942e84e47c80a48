/*
 * Builds the byte-pairs window's texts from byte values and counts: hex names, quoted characters,
 * a share of all pairs, and a singular or plural noun.
 */
#include "pairs/pair_text.h"

#include "core/report.h"
#include "core/text_format.h"

namespace {

// Two upper-case hex digits and an h, e.g. 77 gives 4Dh.
QString Hex(int value) { return HexUpper(static_cast<std::uint64_t>(value), 2) + QLatin1Char('h'); }

QString Quoted(int value) {
    const std::string shown = ByteCharText(static_cast<std::uint8_t>(value));
    // A byte for which ByteCharText gives no text shows as a blank between the quotes.
    const QString character = shown.empty() ? QStringLiteral(" ") : QString::fromStdString(shown);
    return QLatin1Char('\'') + character + QLatin1Char('\'');
}

QString Share(std::int64_t count, std::int64_t pairs) {
    // With no pairs counted the share is a plain 0, which also avoids dividing by zero.
    if (pairs <= 0) return QStringLiteral("0");
    const double percent = static_cast<double>(count) * 100.0 / static_cast<double>(pairs);
    // The share has two fixed decimals unless it is nonzero and under 0.01; then it has two
    // significant digits, e.g. 1 of 246,800 gives 0.00041.
    if (count == 0 || percent >= 0.01) return QString::number(percent, 'f', 2);
    return QString::number(percent, 'g', 2);
}

}  // namespace

QString PairsCaption(const QString& fileName) {
    const QString caption = QStringLiteral("Byte pairs");
    return fileName.isEmpty() ? caption : caption + QStringLiteral(" - ") + fileName;
}

QString PairName(int first, int second) {
    return Hex(first) + QLatin1Char(' ') + Hex(second) + QStringLiteral(" - ") + Quoted(first) + QLatin1Char(' ') +
           Quoted(second);
}

QString PairReadout(int first, int second, std::int64_t count, std::int64_t pairs, const QString& separator) {
    return PairName(first, second) + QStringLiteral(" - Count: ") + GroupThousands(count, separator) +
           QStringLiteral(" - ") + Share(count, pairs) + QStringLiteral(" % of ") + GroupThousands(pairs, separator) +
           (pairs == 1 ? QStringLiteral(" pair") : QStringLiteral(" pairs"));
}

QString PairAbsentText(int first, int second) {
    return Hex(first) + QLatin1Char(' ') + Hex(second) + QStringLiteral(" does not occur");
}
