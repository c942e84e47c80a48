// The number and path texts every caption, label and read-out is made of, over arbitrary
// numbers, separators and paths: the digits always read back as the number, groups are of
// three, padding and hex digits as promised, and a path splits into folder and name exactly.

#include "core/text_format.h"
#include "fuzz_check.h"

#include <QString>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

QString Decimal(std::int64_t value) { return QString::number(value); }

void CheckGrouping(std::int64_t value, const QString& separator) {
    const QString text = GroupThousands(value, separator);
    const bool negative = value < 0;
    FUZZ_CHECK(text.startsWith(QLatin1Char('-')) == negative);
    if (separator.isEmpty()) {
        FUZZ_CHECK(text == Decimal(value));
        return;
    }
    // 1 to 3 digits, then groups of exactly three, one separator before each.
    const QStringList groups = (negative ? text.mid(1) : text).split(separator);
    FUZZ_CHECK(!groups.front().isEmpty() && groups.front().size() <= 3);
    for (qsizetype i = 1; i < groups.size(); ++i) FUZZ_CHECK(groups[i].size() == 3);
    const QString digits = groups.join(QString());
    FUZZ_CHECK((negative ? QLatin1Char('-') + digits : digits) == Decimal(value));
}

void CheckPad3(std::int64_t value) {
    const QString text = Pad3(value);
    const QString body = value < 0 ? text.mid(1) : text;
    FUZZ_CHECK(body.size() >= 3);
    for (const QChar c : body) FUZZ_CHECK(c.isDigit());
    bool ok = false;
    FUZZ_CHECK(text.toLongLong(&ok) == value && ok);
}

void CheckHex(std::uint64_t value, int minDigits) {
    const QString text = HexUpper(value, minDigits);
    FUZZ_CHECK(text.size() >= minDigits && text.size() >= 1);
    FUZZ_CHECK(text == text.toUpper());
    bool ok = false;
    FUZZ_CHECK(text.toULongLong(&ok, 16) == value && ok);
}

void CheckFixedTwo(double seconds, const QString& point) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", seconds);
    QString wanted = QString::fromLatin1(expected);
    wanted.replace(QLatin1Char('.'), point);
    FUZZ_CHECK(FixedTwo(seconds, point) == wanted);
}

void CheckPathParts(const std::string& path) {
    const std::string_view folder = FolderPart(path);
    const std::string_view name = FileNamePart(path);
    FUZZ_CHECK(std::string(folder) + std::string(name) == path);
    FUZZ_CHECK(name.find('/') == std::string_view::npos);
    FUZZ_CHECK(folder.empty() || folder.back() == '/');
    (void)PathToText(path);  // any bytes, valid UTF-8 or not, give some text
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto value = input.ConsumeIntegral<std::int64_t>();
    const auto unsignedValue = input.ConsumeIntegral<std::uint64_t>();
    const int minDigits = input.ConsumeIntegralInRange<int>(0, 24);
    const double seconds = input.ConsumeFloatingPoint<double>();
    // Separators as locales give them: one character that is not a digit (or nothing).
    const char16_t separatorChar = input.ConsumeIntegral<char16_t>();
    QString separator;
    if (separatorChar != 0 && separatorChar != u'-' && !QChar(separatorChar).isDigit() &&
        !QChar(separatorChar).isSurrogate())
        separator = QString(QChar(separatorChar));
    const std::string path = input.ConsumeRemainingBytesAsString();

    CheckGrouping(value, separator);
    CheckGrouping(static_cast<std::int64_t>(unsignedValue % 100000), separator);
    CheckPad3(value);
    CheckPad3(value % 2000);
    CheckHex(unsignedValue, minDigits);
    CheckHex(unsignedValue & 0xFF, 2);
    CheckFixedTwo(seconds, separator.isEmpty() ? QStringLiteral(".") : separator);
    CheckPathParts(path);
    return 0;
}
