#include "pattern/page_jump.h"

#include "core/text_format.h"

#include <limits>

namespace {

constexpr std::int64_t LargestOffset = std::numeric_limits<std::int64_t>::max();

// The value of an ASCII digit in `base` (10 or 16), or -1. QChar::isDigit would also take
// other scripts' digits, which no offset is written in.
int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Digits only, at least one; saturates at LargestOffset instead of wrapping.
std::optional<std::int64_t> ParseDigits(QStringView digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0) return std::nullopt;
        value = value > (LargestOffset - digit) / base ? LargestOffset : value * base + digit;
    }
    return value;
}

QString Quoted(const QString& text) {
    constexpr qsizetype Longest = 40;  // a pasted page of text must not make a page-sized box
    const QString shown = text.trimmed();
    return QLatin1Char('"') + (shown.size() > Longest ? shown.left(Longest) + QStringLiteral("...") : shown) +
           QLatin1Char('"');
}

}  // namespace

std::optional<std::int64_t> ParseOffset(const QString& text) {
    const QString t = text.trimmed();
    const QStringView v(t);
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return ParseDigits(v.mid(2), 16);
    if (v.endsWith(QLatin1Char('h'), Qt::CaseInsensitive)) return ParseDigits(v.chopped(1), 16);
    if (v.endsWith(QLatin1Char('d'), Qt::CaseInsensitive)) return ParseDigits(v.chopped(1), 10);
    return ParseDigits(v, 10);
}

std::optional<std::int64_t> LastPageStart(std::int64_t fileSize, std::int64_t pageStep) {
    if (pageStep <= 0 || fileSize <= 0) return std::nullopt;
    const std::int64_t lastByte = fileSize - 1;
    return lastByte - lastByte % pageStep;
}

std::int64_t PageHolding(std::int64_t offset, std::int64_t pageStep) {
    if (pageStep <= 0 || offset <= 0) return 0;
    return offset - offset % pageStep;
}

OffsetEntry CheckOffsetEntry(const QString& text, std::int64_t fileSize) {
    const std::optional<std::int64_t> offset = ParseOffset(text);
    if (!offset) return {OffsetCheck::NotANumber, 0};
    if (*offset >= fileSize) return {OffsetCheck::BeyondEnd, 0};
    return {OffsetCheck::Ok, *offset};
}

QString OffsetEntryError(OffsetCheck check, const QString& text, std::int64_t fileSize,
                         const QString& groupSeparator) {
    const QString crLf = QStringLiteral("\r\n");
    switch (check) {
        case OffsetCheck::Ok:
            return {};
        case OffsetCheck::NotANumber:
            return Quoted(text) + QStringLiteral(" is not an offset.") + crLf +
                   QStringLiteral("Type a decimal number such as 756, or a hexadecimal one such as 0x2F4 or 2F4h.");
        case OffsetCheck::BeyondEnd:
            return QStringLiteral("Offset ") + Quoted(text) + QStringLiteral(" lies beyond the end of the file.") +
                   crLf +
                   (fileSize <= 0 ? QStringLiteral("The file is empty.")
                                  : QStringLiteral("The file has ") + GroupThousands(fileSize, groupSeparator) +
                                        QStringLiteral(" bytes, at offsets 0 to ") +
                                        GroupThousands(fileSize - 1, groupSeparator) + QLatin1Char('.'));
    }
    return {};
}

QString OffsetClipText(std::int64_t offset) {
    return QStringLiteral("0x") + HexUpper(static_cast<std::uint64_t>(offset));
}

QString PagePictureName(const QString& fileName, std::int64_t pageStart) {
    const QString stem = fileName.isEmpty() ? QStringLiteral("page") : fileName;
    return stem + QLatin1Char('_') + OffsetClipText(pageStart) + QStringLiteral(".png");
}

QString SavePageError(const QString& path, const QString& reason) {
    const QString crLf = QStringLiteral("\r\n");
    QString text = QStringLiteral("The page could not be saved as") + crLf + path;
    if (!reason.isEmpty()) text += crLf + reason;
    return text;
}
