/*
 * Holds the Strings view's page logic, apart from any widget. A filter is built once per query and
 * tests each run that the streaming pass reports. FindStringPage counts every match but keeps only
 * those whose index falls on the requested page. The note and page-count helpers turn those counts
 * into the text under the list. The control's cancel flag and counters are handed to the pass, so
 * stopping and progress both go through it.
 */
#include "strings/string_page.h"

#include "core/text_format.h"

#include <algorithm>
#include <cctype>

StringFilter::StringFilter(const QString& text, bool regularExpression) : regex(regularExpression) {
    // Empty text leaves the needle empty and valid true, so Matches accepts every run in either
    // mode.
    if (text.isEmpty()) return;
    if (!regex) {
        // Lowered once here, so each comparison in Matches has to lower only the run's side.
        needle = text.toLatin1().toLower().toStdString();
        return;
    }
    expression = QRegularExpression(text);
    valid = expression.isValid();
    if (!valid) problem = expression.errorString();
}

bool StringFilter::Matches(std::string_view text) const {
    if (regex) {
        if (!valid) return false;
        // An empty pattern passes every run without running the expression.
        if (expression.pattern().isEmpty()) return true;
        return expression.match(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))).hasMatch();
    }
    if (needle.empty()) return true;
    // Each run character is lowered and compared against the already-lowered needle, so a run
    // holding "ABC" matches a filter of "abc" or "Abc".
    const auto lower = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), lower) != text.end();
}

StringPage FindStringPage(const std::string& path, const StringQuery& query, WorkControl& control) {
    StringPage page;
    const StringFilter filter(query.filter, query.regularExpression);
    if (!filter.Valid()) return page;
    StringsOptions options;
    options.rules.minLength = query.minLength;
    options.rules.ascii = query.ascii;
    options.rules.utf16le = query.utf16le;
    options.cancel = &control.cancel;
    options.sizeFound = &control.total;
    options.bytesDone = &control.done;
    // A negative page counts as page 0; page 2 starts at match index 200,000.
    page.first = std::max<std::int64_t>(query.page, 0) * StringPageRows;
    const StringsResult result = FindStringsFile(path, options, [&](const StringRun& run) {
        if (!filter.Matches(run.text)) return;
        // Every match is counted, on the page or not, so matches ends as the file's total and
        // gives the page count.
        const std::int64_t index = page.matches++;
        // For example, page 1 keeps only indices 100,000 to 199,999.
        if (index < page.first || index >= page.first + StringPageRows) return;
        // Only the text is cut to StringRowTextCap; run.length keeps the full length, for the
        // tooltip and the byte range.
        const std::size_t kept = std::min(run.text.size(), static_cast<std::size_t>(StringRowTextCap));
        page.runs.push_back({run.offset, run.length, run.encoding, std::string(run.text.substr(0, kept))});
    });
    page.status = result.status;
    return page;
}

std::int64_t StringPageCount(std::int64_t matches) {
    // Ceiling division with a floor of 1: 0 matches gives 1 page, 100,000 gives 1, 100,001 gives
    // 2.
    return std::max<std::int64_t>(1, matches / StringPageRows + (matches % StringPageRows != 0 ? 1 : 0));
}

QString StringPageNote(const StringPage& page, const QString& separator) {
    return StringPageNote(page.first, static_cast<std::int64_t>(page.runs.size()), page.matches, separator);
}

QString StringPageNote(std::int64_t first, std::int64_t rows, std::int64_t matches, const QString& separator) {
    // One page or less needs no range, only the count.
    if (matches <= StringPageRows)
        return GroupThousands(matches, separator) + (matches == 1 ? QStringLiteral(" run") : QStringLiteral(" runs"));
    return QStringLiteral("Runs %1 to %2 of %3 (page %4 of %5)")
        .arg(GroupThousands(rows == 0 ? first : first + 1, separator), GroupThousands(first + rows, separator),
             GroupThousands(matches, separator), GroupThousands(first / StringPageRows + 1, separator),
             GroupThousands(StringPageCount(matches), separator));
}

ByteRange StringBytes(const HeldString& run) {
    // StringRunBytes turns the character count into bytes for the encoding; the end lies one past
    // the run's last byte.
    return {run.offset, run.offset + StringRunBytes(run.length, run.encoding)};
}
