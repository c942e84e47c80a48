#include "main/readout_text.h"

#include "core/text_format.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int LastValue = 255;

// Tab and the line breaks would break the label's three-line layout, 30 and 31 are
// record and unit separators, and the ampersand is read as a mnemonic marker by labels:
// for these the read-out puts a blank between the quotes instead.
bool ShownAsBlank(int value) {
    return value == 9 || value == 10 || value == 13 || value == 30 || value == 31 || value == 38;
}

const QString LineBreak = QStringLiteral("\r\n");

}  // namespace

int ValueAtX(int x) {
    const double value = std::trunc(x / 2.0) - 1.0;
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(LastValue)));
}

QString ValueLine(int value) {
    const auto byte = static_cast<std::uint8_t>(value);
    const QChar shown = ShownAsBlank(value) ? QLatin1Char(' ') : Cp1252Char(byte);
    return Pad3(value) + QStringLiteral("d - ") + HexUpper(byte, 2) + QStringLiteral("h - \"") + shown +
           QLatin1Char('"');
}

QString ReadoutText(int x, int y, const ByteHistogram& counts, const QString& separator) {
    const int value = ValueAtX(x);
    return QStringLiteral("X:") + Pad3(x) + QStringLiteral(" / Y:") + Pad3(y) + LineBreak + ValueLine(value) +
           LineBreak + QStringLiteral("Count: ") + GroupThousands(counts[static_cast<std::size_t>(value)], separator);
}
