#pragma once
// The Strings view's logic, no widget: which runs it lists (minimum length, encodings, a
// filter of a substring or a regular expression) and one page of them, found on the streaming
// pass whatever the file's size. A page holds at most StringPageRows runs, so memory stays
// flat; the count of every run that matches tells how many pages there are.

#include "core/work_control.h"
#include "engine/string_runs.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int64_t StringPageRows = 100'000;
// Text a listed run keeps: a row shows no more, and a page stays under 100 MB however long
// its runs are.
constexpr std::int64_t StringRowTextCap = 1024;

// A substring (letters A-Z in either case) or a regular expression that a run's text must
// hold; empty: every run.
class StringFilter {
public:
    StringFilter() = default;
    StringFilter(const QString& text, bool regularExpression);
    // False for a regular expression that does not compile.
    [[nodiscard]] bool Valid() const { return valid; }
    [[nodiscard]] QString Problem() const { return problem; }
    [[nodiscard]] bool Matches(std::string_view text) const;

private:
    std::string needle;  // lower case
    bool regex = false;
    bool valid = true;
    QString problem;
    QRegularExpression expression;
};

struct StringQuery {
    std::int64_t minLength = DefaultStringMinLength;
    bool ascii = true;
    bool utf16le = true;
    QString filter;
    bool regularExpression = false;
    std::int64_t page = 0;  // from 0
    friend bool operator==(const StringQuery&, const StringQuery&) = default;
};

struct StringPage {
    std::vector<HeldString> runs;  // the page's, in offset order
    std::int64_t first = 0;        // index among the matching runs of runs[0]
    std::int64_t matches = 0;      // every matching run of the file
    StreamStatus status = StreamStatus::Ok;
};

// The page query.page of the runs of `path` that query asks for. A filter that does not
// compile finds nothing (the view says why before it asks). `control` stops it and is told
// the file's size (total) and the bytes read (done).
[[nodiscard]] StringPage FindStringPage(const std::string& path, const StringQuery& query,
                                        WorkControl& control);

// The pages `matches` runs fill (at least 1).
[[nodiscard]] std::int64_t StringPageCount(std::int64_t matches);
// The note under the list: "12 runs", "Runs 1 to 100,000 of 1,234,567 (page 1 of 13)".
[[nodiscard]] QString StringPageNote(const StringPage& page, const QString& separator);
// The same for `rows` runs shown from index `first` of `matches` (the rows may live elsewhere).
[[nodiscard]] QString StringPageNote(std::int64_t first, std::int64_t rows, std::int64_t matches, const QString& separator);
// The bytes a run covers, for the selection and the ring.
[[nodiscard]] ByteRange StringBytes(const HeldString& run);
