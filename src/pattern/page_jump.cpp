/*
 * Turns text typed into the go-to question into a file offset and checks it against the file size.
 * It also builds the texts around offsets: the refusal message, the clipboard form, the suggested
 * picture name and the save-failure message. ParseOffset feeds CheckOffsetEntry, whose OffsetCheck
 * result picks the message OffsetEntryError writes. The clipboard form also names page pictures,
 * so both share one hexadecimal text.
 */
#include "pattern/page_jump.h"

#include "core/offset_text.h"
#include "core/text_format.h"

#include <QLocale>

namespace {

// What the go-to question takes: decimal or hexadecimal, in the forms the program prints too
// (the read-out's, and decimal grouped by thousands).
constexpr OffsetGrammar TypedOffsetForms{.hexPrefix = true,
                                         .hexSuffix = true,
                                         .decimalSuffix = true,
                                         .blanksAround = true,
                                         .thousandsCommas = true,
                                         .saturate = true};

// Trims the text and keeps at most 40 of its characters: a 41-character entry shows as its first
// 40 followed by three dots, all inside double quotes.
QString Quoted(const QString& text) {
    constexpr qsizetype Longest = 40;  // a pasted page of text must not make a page-sized box
    const QString shown = text.trimmed();
    return QLatin1Char('"') + (shown.size() > Longest ? shown.left(Longest) + QStringLiteral("...") : shown) +
           QLatin1Char('"');
}

}  // namespace

std::optional<std::int64_t> ParseOffset(const QString& text) {
    // The byte number is grouped by the locale's separator; read it as the comma it stands for.
    const QString separator = QLocale().groupSeparator();
    // A one-character separator other than a comma, a dot or a blank becomes a comma, so digits
    // grouped as the locale prints them still parse; any other separator leaves the text as typed.
    if (separator.size() == 1 && separator != QStringLiteral(",") && !separator.at(0).isSpace() &&
        separator != QStringLiteral("."))
        return ParseOffsetText(QString(text).replace(separator, QStringLiteral(",")), TypedOffsetForms);
    return ParseOffsetText(text, TypedOffsetForms);
}

OffsetEntry CheckOffsetEntry(const QString& text, std::int64_t fileSize) {
    const std::optional<std::int64_t> offset = ParseOffset(text);
    if (!offset) return {OffsetCheck::NotANumber, 0};
    // Offsets from fileSize up are refused, so for an empty file even 0 lies beyond the end; a
    // number too large for 64 bits lands here too, since TypedOffsetForms saturates it.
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

QString OffsetClipText(std::int64_t offset) { return HexOffsetText(offset, 2); }

QString PagePictureName(const QString& fileName, std::int64_t pageStart) {
    const QString stem = fileName.isEmpty() ? QStringLiteral("page") : fileName;
    return stem + QLatin1Char('_') + OffsetClipText(pageStart) + QStringLiteral(".png");
}

QString SavePageError(const QString& path, const QString& reason) {
    const QString crLf = QStringLiteral("\r\n");
    QString text = QStringLiteral("The page could not be saved as") + crLf + path;
    // The reason line is added only when one is given, so an empty reason gives a two-line
    // message.
    if (!reason.isEmpty()) text += crLf + reason;
    return text;
}
