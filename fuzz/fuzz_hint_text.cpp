// The pattern view's hover read-out for any cell of any file: the five CR LF lines name
// the very offset (hex and decimal), the byte number one above it, the value with its
// character, and the column and row, whatever the separator.

#include "core/text_format.h"
#include "fuzz_check.h"
#include "pattern/hint_text.h"

#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // A cell's offset lies below the file size, itself at most the largest off_t.
    const auto offset = input.ConsumeIntegralInRange<std::int64_t>(0, INT64_MAX - 1);
    const auto value = input.ConsumeIntegral<std::uint8_t>();
    const int col = input.ConsumeIntegralInRange<int>(1, INT32_MAX);
    const int row = input.ConsumeIntegralInRange<int>(1, INT32_MAX);
    const char16_t separatorChar = input.ConsumeIntegral<char16_t>();
    const QString separator = QChar(separatorChar).isDigit() || QChar(separatorChar).isSurrogate() ||
                                      separatorChar == u'\r' || separatorChar == u'\n'
                                  ? QStringLiteral(",")
                                  : QString(QChar(separatorChar));

    const QString text = HintText(offset, value, col, row, separator);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    FUZZ_CHECK(lines.size() == 5);
    bool ok = false;
    FUZZ_CHECK(lines[0].startsWith(QStringLiteral("Offset (hex): ")) && lines[0].endsWith(QLatin1Char('h')));
    FUZZ_CHECK(lines[0].mid(14).chopped(1).toLongLong(&ok, 16) == offset && ok);
    FUZZ_CHECK(lines[1] == QStringLiteral("Offset (dec): ") + QString::number(offset) + QLatin1Char('d'));
    FUZZ_CHECK(lines[2] == QStringLiteral("Byte No.    : ") + GroupThousands(offset + 1, separator));
    FUZZ_CHECK(lines[3].startsWith(QStringLiteral("Value: ") + HexUpper(value) + QStringLiteral("h - ") + Pad3(value) +
                                   QStringLiteral("d - \"")));
    FUZZ_CHECK(lines[3].size() == 23 && lines[3].endsWith(QLatin1Char('"')));
    FUZZ_CHECK(lines[4] == QStringLiteral("Col: ") + QString::number(col) + QStringLiteral(" - Row: ") +
                               QString::number(row));
    return 0;
}
