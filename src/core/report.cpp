/*
 * Turns per-file byte histograms into CSV, TSV or JSON text. Columns escapes single fields and
 * joins already-escaped fields into one line, and the Append helpers fill one file's counts rows,
 * stats row or JSON object, recomputing the stats with ComputeByteStats each time. The public row
 * and object functions wrap those helpers so that a caller can write one file at a time, and
 * FormatReport puts the same pieces together for a whole list.
 */
#include "core/report.h"

#include "core/byte_stats.h"
#include "core/text_format.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>

namespace {

// The first column's header and text, present only when the rows need telling apart.
struct Columns {
    bool withFile;
    OutputFormat format;

    [[nodiscard]] std::string Field(const std::string& text) const {
        return format == OutputFormat::Tsv ? TsvField(text) : CsvField(text);
    }
    [[nodiscard]] char Separator() const { return format == OutputFormat::Tsv ? '\t' : ','; }
    // Fields must already be escaped by Field; they are joined by the separator and closed with a
    // newline, so the CSV fields 0, 00, an empty field and 5 give 0,00,,5.
    [[nodiscard]] std::string Row(const std::vector<std::string>& fields) const {
        std::string row;
        for (const std::string& field : fields) {
            if (!row.empty()) row += Separator();
            row += field;
        }
        return row + '\n';
    }
};

std::string Hex2(int value) { return HexUpper(static_cast<std::uint64_t>(value)).toStdString(); }

// An absent statistic prints as `none`: an empty field in the tables, null in JSON.
std::string Optional(const std::optional<double>& value, const char* none) {
    return value ? FixedSix(*value) : std::string(none);
}

std::string OptionalInt(const std::optional<int>& value, const char* none) {
    return value ? std::to_string(*value) : std::string(none);
}

const std::vector<std::string> CountsHeader = {"value", "hex", "char", "count"};
const std::vector<std::string> StatsHeader = {"file", "size", "entropy", "mode_value", "mode_count", "distinct",
                                              "chi_square", "mean"};

void AppendCountsRows(std::string& text, const FileReport& report, const Columns& columns) {
    // Every byte value gets a row, a zero count included, so each file adds exactly 256 rows.
    for (int value = 0; value < 256; ++value) {
        std::vector<std::string> row = {std::to_string(value), Hex2(value),
                                        columns.Field(ByteCharText(static_cast<std::uint8_t>(value))),
                                        std::to_string(report.counts[value])};
        if (columns.withFile) row.insert(row.begin(), columns.Field(report.path));
        text += columns.Row(row);
    }
}

void AppendStatsRow(std::string& text, const FileReport& report, const Columns& columns) {
    const ByteStats s = ComputeByteStats(report.counts);
    text += columns.Row({columns.Field(report.path), std::to_string(s.size), FixedSix(s.entropy),
                         OptionalInt(s.modeValue, ""), std::to_string(s.modeCount), std::to_string(s.distinct),
                         Optional(s.chiSquare, ""), Optional(s.mean, "")});
}

// One file's object; `indent` lays it out as the JSON array does, without it on one line.
void AppendJsonFile(std::string& text, const FileReport& report, bool counts, bool stats, bool indent) {
    // Indented, each member after the file starts on a new line and so does each count object; on
    // one line, members are split by a comma and a space and the count objects follow one another.
    const char* const fieldBreak = indent ? ",\n   " : ", ";
    const char* const itemBreak = indent ? "\n    " : "";
    text += indent ? "  {" : "{";
    text += JsonFileMembers(report.path);
    if (counts) {
        text += fieldBreak;
        text += "\"counts\": [";
        for (int value = 0; value < 256; ++value) {
            if (value > 0) text += indent ? "," : ", ";
            text += itemBreak;
            text += "{\"value\": " + std::to_string(value) + ", \"hex\": \"" + Hex2(value) +
                    "\", \"char\": " + JsonString(ByteCharText(static_cast<std::uint8_t>(value))) +
                    ", \"count\": " + std::to_string(report.counts[value]) + "}";
        }
        text += "]";
    }
    if (stats) {
        const ByteStats s = ComputeByteStats(report.counts);
        text += fieldBreak;
        text += "\"stats\": {\"size\": " + std::to_string(s.size) + ", \"entropy\": " + FixedSix(s.entropy) +
                ", \"mode_value\": " + OptionalInt(s.modeValue, "null") +
                ", \"mode_count\": " + std::to_string(s.modeCount) + ", \"distinct\": " + std::to_string(s.distinct) +
                ", \"chi_square\": " + Optional(s.chiSquare, "null") + ", \"mean\": " + Optional(s.mean, "null") + "}";
    }
    text += "}";
}

}  // namespace

std::string ByteCharText(std::uint8_t value) {
    static constexpr std::array<std::uint8_t, 5> Undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    // Cp1252Char turns the five undefined values into C1 controls, so they are dropped here like
    // the other control characters; any other value comes back as UTF-8, 41h as A and E9h as a
    // two-byte sequence.
    if (value < 0x20 || value == 0x7F) return {};
    for (const std::uint8_t u : Undefined)
        if (value == u) return {};
    return QString(Cp1252Char(value)).toUtf8().toStdString();
}

std::string CsvField(const std::string& text) {
    // A field is left bare unless it holds a comma, quote, CR or LF; a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string TsvField(const std::string& text) {
    std::string escaped;
    // TSV has no quoting: each special character is replaced on its own, a tab by a backslash and
    // t, so a field can never split a row.
    for (const char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        case '\n': escaped += "\\n"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string JsonString(const std::string& raw) {
    const std::string utf8 = PathToText(raw).toUtf8().toStdString();
    std::string literal = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte < 0x20) {
            static constexpr char Digits[] = "0123456789abcdef";
            literal += "\\u00";
            literal += Digits[byte >> 4];
            literal += Digits[byte & 0xF];
        } else {
            literal += c;
        }
    }
    return literal + '"';
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t point = 0, least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte sets how many continuation bytes follow, the bits it contributes and the
        // least code point that length may carry; a stray continuation byte, or F8h and above,
        // ends the check.
        if ((lead & 0xE0) == 0xC0) extra = 1, point = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0) extra = 2, point = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0) extra = 3, point = lead & 0x07, least = 0x10000;
        else return false;
        // All `extra` bytes after the lead must exist: a lone C3h at the end gives 0 + 1 >= 1 and
        // fails.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // C0h 80h decodes to 0, below its least of 80h, and is rejected as overlong; F4h 90h 80h
        // 80h gives 110000h, past the limit.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string JsonFileMembers(const std::string& path) {
    std::string members = "\"file\": " + JsonString(path);
    if (!IsValidUtf8(path))
        members += ", \"file_bytes\": \"" + QByteArray::fromStdString(path).toBase64().toStdString() + "\"";
    return members;
}

std::string FixedSix(double value) {
    std::array<char, 64> buffer{};
    // to_chars ignores the locale, so the point is always '.'; 3.1808329 gives 3.180833.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, 6);
    if (ec != std::errc{}) return "0.000000";
    return std::string(buffer.data(), end);
}

std::string CountsHeaderRow(OutputFormat format, bool withFile) {
    std::vector<std::string> header = CountsHeader;
    if (withFile) header.insert(header.begin(), "file");
    return Columns{withFile, format}.Row(header);
}

std::string CountsRows(const FileReport& report, OutputFormat format, bool withFile) {
    std::string text;
    AppendCountsRows(text, report, Columns{withFile, format});
    return text;
}

// Row does not read withFile; the stats header starts with file whatever the number of files.
std::string StatsHeaderRow(OutputFormat format) { return Columns{true, format}.Row(StatsHeader); }

std::string StatsRow(const FileReport& report, OutputFormat format) {
    std::string text;
    AppendStatsRow(text, report, Columns{true, format});
    return text;
}

std::string JsonFileObject(const FileReport& report, bool counts, bool stats, bool indented) {
    std::string text;
    AppendJsonFile(text, report, counts, stats, indented);
    return text;
}

std::string FormatReport(const std::vector<FileReport>& reports, bool counts, bool stats, OutputFormat format) {
    std::string text;
    if (format == OutputFormat::Json || format == OutputFormat::Jsonl) {
        const bool array = format == OutputFormat::Json;
        // JSON wraps the objects in brackets, each object after a newline and every one but the
        // first after a comma; an empty list gives [ and ] on two lines. JSON Lines writes each
        // one-line object with its newline, and nothing for an empty list.
        if (array) text += "[";
        for (std::size_t i = 0; i < reports.size(); ++i) {
            if (array) text += i == 0 ? "\n" : ",\n";
            text += JsonFileObject(reports[i], counts, stats, array);
            if (!array) text += '\n';
        }
        return array ? text + "\n]\n" : text;
    }
    // A single file's counts need no file column; the stats rows carry one either way.
    const bool withFile = reports.size() > 1;
    if (counts) {
        text += CountsHeaderRow(format, withFile);
        for (const FileReport& report : reports) text += CountsRows(report, format, withFile);
    }
    if (counts && stats) text += '\n';
    if (stats) {
        text += StatsHeaderRow(format);
        for (const FileReport& report : reports) text += StatsRow(report, format);
    }
    return text;
}
