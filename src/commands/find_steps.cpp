/*
 * Turns the find state's text into a pattern of the chosen kind, picks where a step search begins,
 * words the notes that searches end with, and applies a hit to the shared Document. The functions
 * keep no state of their own. A caller parses first, searches from StartOfFind's position, then
 * hands the result to FindNextNote or FindAllNote and, on a hit, to GoToHit.
 */
#include "commands/find_steps.h"

#include "core/text_format.h"
#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"

#include <QLocale>

#include <string>

namespace {

QString GroupedHits(std::int64_t n) { return GroupThousands(n, QLocale().groupSeparator()); }

}  // namespace

PatternParse ParseFindPattern(const QString& text, PatternKind kind) {
    // Every kind is parsed from the UTF-8 form of the text.
    const std::string utf8 = text.toStdString();
    switch (kind) {
    case PatternKind::Text: return TextPattern(utf8, false);
    case PatternKind::TextMatchCase: return TextPattern(utf8, true);
    case PatternKind::Utf16Text: return Utf16Pattern(utf8, false);
    case PatternKind::Utf16MatchCase: return Utf16Pattern(utf8, true);
    // HexBytes breaks out of the switch, so the hex parse below is also where a value outside the
    // listed cases ends up, and the function always returns.
    case PatternKind::HexBytes: break;
    }
    return ParseHexPattern(utf8);
}

FindStart StartOfFind(std::optional<std::int64_t> focus, std::int64_t size, bool backward) {
    // Example: a focus of 100 in a 500-byte file gives {100, false}; with no focus, backward gives
    // {500, true} and forward gives {0, true}.
    if (focus) return {*focus, false};
    return {backward ? size : 0, true};
}

QString SearchProblemText(SearchStatus status) {
    switch (status) {
    case SearchStatus::CantOpen: return QStringLiteral("The file cannot be opened.");
    case SearchStatus::ReadFailed: return QStringLiteral("The file cannot be read to its end.");
    case SearchStatus::NoMemory: return QStringLiteral("There is not enough memory to search.");
    case SearchStatus::Cancelled: return QStringLiteral("Search cancelled.");
    // Ok gets an empty text, as does a status outside the cases.
    case SearchStatus::Ok: break;
    }
    return {};
}

QString FindNextNote(const PatternHit& hit, bool backward) {
    // The status is checked first, so a failed or cancelled search is never reported as "Not
    // found."
    if (hit.status != SearchStatus::Ok) return SearchProblemText(hit.status);
    if (!hit.offset) return QStringLiteral("Not found.");
    if (hit.wrapped)
        return backward ? QStringLiteral("Passed the start: found again from the end.")
                        : QStringLiteral("Passed the end: found again from the start.");
    // The offset is written in upper-case hex: a hit at 4096 reads "Found at 1000h."
    return QStringLiteral("Found at %1h.").arg(HexUpper(static_cast<std::uint64_t>(*hit.offset), 1));
}

QString FindAllNote(const HitCount& count, std::int64_t listed) {
    if (count.status != SearchStatus::Ok) return SearchProblemText(count.status);
    if (count.hits == 0) return QStringLiteral("Not found.");
    // `listed` is how many hits were marked. Example: 1234567 hits with 1000 listed reads
    // "1,234,567 hits; the first 1,000 are listed and marked." where the locale groups with
    // commas.
    if (count.hits > listed)
        return QStringLiteral("%1 hits; the first %2 are listed and marked.").arg(GroupedHits(count.hits), GroupedHits(listed));
    return QStringLiteral("%1 hits.").arg(GroupedHits(count.hits));
}

void GoToHit(std::int64_t offset, std::int64_t length) {
    Document& document = Document::Shared();
    document.SetFocus(offset, true);
    // The range is end-exclusive: a 4-byte hit at 16 selects and rings [16, 20).
    document.Select({offset, offset + length});
    ViewEvents::Shared().MarkFound({offset, offset + length});
    emit ViewRequests::Shared().FocusPageWanted(offset);
}
