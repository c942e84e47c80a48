// The main window's read-out over any mouse position and any counts: the value under the
// mouse is the bar's own value (0..255, two columns each), and the three CR LF lines say
// exactly the position, that value and its count, whatever the separator.

#include "core/text_format.h"
#include "fuzz_check.h"
#include "main/readout_text.h"

#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int x = input.ConsumeIntegral<int>();
    const int y = input.ConsumeIntegral<int>();
    ByteHistogram counts{};
    for (std::int64_t& c : counts) c = input.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX);
    const char16_t separatorChar = input.ConsumeIntegral<char16_t>();
    const QString separator = QChar(separatorChar).isDigit() || QChar(separatorChar).isSurrogate() ||
                                      separatorChar == u'\r' || separatorChar == u'\n'
                                  ? QStringLiteral(",")
                                  : QString(QChar(separatorChar));

    const int value = ValueAtX(x);
    FUZZ_CHECK(value >= 0 && value <= 255);
    // Bar k stands in paint-box column 2k + 3; both of its columns read k.
    if (x >= 4 && x <= 511) FUZZ_CHECK(value == x / 2 - 1);
    if (x < 4) FUZZ_CHECK(value == 0);
    if (x > 511) FUZZ_CHECK(value == 255);
    if (x < INT32_MAX) FUZZ_CHECK(ValueAtX(x + 1) >= value);

    const QString text = ReadoutText(x, y, counts, separator);
    FUZZ_CHECK(text.count(QStringLiteral("\r\n")) == 2 && !text.endsWith(QStringLiteral("\r\n")));
    const qsizetype first = text.indexOf(QStringLiteral("\r\n"));
    const qsizetype second = text.indexOf(QStringLiteral("\r\n"), first + 2);
    FUZZ_CHECK(text.left(first) == QStringLiteral("X:") + Pad3(x) + QStringLiteral(" / Y:") + Pad3(y));
    FUZZ_CHECK(text.mid(first + 2, second - first - 2) == ValueLine(value));
    FUZZ_CHECK(text.mid(second + 2) == QStringLiteral("Count: ") + GroupThousands(counts[value], separator));

    const QString line = ValueLine(value);
    FUZZ_CHECK(line.startsWith(Pad3(value) + QStringLiteral("d - ") + HexUpper(value, 2) + QStringLiteral("h - \"")));
    FUZZ_CHECK(line.size() == 16 && line.endsWith(QLatin1Char('"')));
    return 0;
}
