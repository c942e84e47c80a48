/*
 * Checks the report formatters: ByteCharText for single byte values, the CSV, TSV and JSON field
 * escapers, the JSON file-name members, FixedSix, and FormatReport in CSV, TSV, JSON and JSON
 * Lines. Reports are read back through ReadCsv, ReadTsv or QJsonDocument rather than compared as
 * text, so the tests check what a reader gets. FormatReport's first flag adds the 256 count rows
 * and the second adds the statistics, as the row counts in each test show.
 */
#include "core/report.h"

#include "support/table_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Each value maps to its Windows-1252 character written as UTF-8. C0 controls, DEL and the five
// code points the code page leaves undefined map to an empty text, while 0xA0 gives a real
// no-break space.
TEST(ByteCharText, Windows1252AsUtf8ControlsEmpty) {
    struct Case {
        int value;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {0x00, "", "NUL"},
        {0x09, "", "tab"},
        {0x0A, "", "line feed"},
        {0x1F, "", "last C0 control"},
        {0x20, " ", "blank"},
        {0x22, "\"", "quote"},
        {0x2C, ",", "comma"},
        {0x41, "A", "ASCII"},
        {0x5C, "\\", "backslash"},
        {0x7F, "", "DEL"},
        {0x80, "\xE2\x82\xAC", "euro sign"},
        {0x81, "", "undefined in the code page"},
        {0x8D, "", "undefined"},
        {0x8F, "", "undefined"},
        {0x90, "", "undefined"},
        {0x9D, "", "undefined"},
        {0x8A, "\xC5\xA0", "S caron"},
        {0x9F, "\xC5\xB8", "Y diaeresis"},
        {0xA0, "\xC2\xA0", "no-break space is a character"},
        {0xE4, "\xC3\xA4", "a umlaut"},
        {0xFF, "\xC3\xBF", "y diaeresis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ByteCharText(static_cast<std::uint8_t>(c.value)), c.expected);
    }
}

TEST(FieldEscapes, CsvTsvJson) {
    struct Case {
        std::string raw, csv, tsv, json;
    };
    const Case cases[] = {
        {"plain.bin", "plain.bin", "plain.bin", "\"plain.bin\""},
        {"a,b", "\"a,b\"", "a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"tab\there", "tab\there", "tab\\there", "\"tab\\u0009here\""},
        {"line\nbreak", "\"line\nbreak\"", "line\\nbreak", "\"line\\u000abreak\""},
        {"back\\slash", "back\\slash", "back\\\\slash", "\"back\\\\slash\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(CsvField(c.raw), c.csv);
        EXPECT_EQ(TsvField(c.raw), c.tsv);
        EXPECT_EQ(JsonString(c.raw), c.json);
    }
}

TEST(JsonString, InvalidUtf8StaysAValidDocument) {
    // 0xE9 alone is not valid UTF-8 and 0x01 is a control, yet the array must still parse, keeping
    // the text on both sides and the control after escaping.
    const std::string text = std::string("[").append(JsonString("caf\xE9\x01.bin")).append("]");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_TRUE(document.array().at(0).toString().startsWith(QStringLiteral("caf")));
    EXPECT_TRUE(document.array().at(0).toString().endsWith(QStringLiteral("\x01.bin")));
}

// A name that is not UTF-8 (a Latin-1 name from an old archive) keeps its exact bytes in
// base64 beside the text, so a script can open the file it names.
TEST(JsonFileMembers, NamesThatAreNotUtf8KeepTheirBytes) {
    struct Case {
        std::string path;
        bool withBytes;
    };
    // A valid two-byte é needs no bytes member, while a lone 0xE9, an overlong NUL, an encoded
    // surrogate and a cut-off sequence each do.
    const Case cases[] = {{"plain.bin", false},
                          {"caf\xC3\xA9.bin", false},
                          {"caf\xE9.bin", true},
                          {"\xC0\x80", true},          // overlong NUL
                          {"\xED\xA0\x80.bin", true},  // a surrogate
                          {"cut\xC3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // JsonFileMembers gives bare members, so braces are added to parse them as an object.
        const std::string text = "{" + JsonFileMembers(c.path) + "}";
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
        EXPECT_TRUE(object.contains(QStringLiteral("file")));
        EXPECT_EQ(object.contains(QStringLiteral("file_bytes")), c.withBytes);
        if (c.withBytes)
            EXPECT_EQ(QByteArray::fromBase64(object.value(QStringLiteral("file_bytes")).toString().toLatin1()).toStdString(),
                      c.path);
    }
    // The whole report carries it too.
    const std::string report = FormatReport({FileReport{"\xE4rger.bin", {}}}, true, false, OutputFormat::Jsonl);
    // The exact member text is matched, so the spacing after the colon is part of what JSON Lines
    // output must keep.
    EXPECT_NE(report.find("\"file_bytes\": \"5HJnZXIuYmlu\""), std::string::npos) << report;
}

TEST(FixedSix, DotWhateverTheLocaleAndNoExponent) {
    // Rounds to six decimals: 3.1808334 gives 3.180833.
    EXPECT_EQ(FixedSix(3.1808334), "3.180833");
    EXPECT_EQ(FixedSix(0.0), "0.000000");
    // 1e18 is written out in full rather than as an exponent.
    EXPECT_EQ(FixedSix(1e18), "1000000000000000000.000000");
}

// Values not listed keep the count that the empty initializer gives them, which the tests read as
// zero.
FileReport Report(const std::string& path, std::initializer_list<std::pair<int, std::int64_t>> entries) {
    FileReport report{path, {}};
    for (const auto& [value, count] : entries) report.counts[value] = count;
    return report;
}

TEST(FormatReport, CsvCountsReadBack) {
    // 5,000,000,000 is past 2^32, so the count must be kept and printed as a 64-bit number.
    const FileReport report = Report("one.bin", {{0x2C, 3}, {0x22, 2}, {0xFF, 5'000'000'000}});
    const Table rows = ReadCsv(FormatReport({report}, true, false, OutputFormat::Csv));
    // One header row plus one row for each byte value from 0 to 255.
    ASSERT_EQ(rows.size(), 257u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"value", "hex", "char", "count"}));
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        // Two upper-case hex digits plus the terminator fill hex exactly.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", value);
        const std::vector<std::string> expected = {std::to_string(value), hex,
                                                   ByteCharText(static_cast<std::uint8_t>(value)),
                                                   std::to_string(report.counts[value])};
        EXPECT_EQ(rows[value + 1], expected);
    }
    EXPECT_EQ(rows[0x2C + 1][2], ",");   // quoted, so the row still has four fields
    EXPECT_EQ(rows[0x22 + 1][2], "\"");
    EXPECT_EQ(rows[0xFF + 1][3], "5000000000");
}

TEST(FormatReport, SeveralFilesGetAFileColumn) {
    const std::vector<FileReport> reports = {Report("a,1.bin", {{1, 1}}), Report("b.bin", {{2, 2}})};
    const Table rows = ReadCsv(FormatReport(reports, true, false, OutputFormat::Csv));
    // One header row, then 256 rows for each file. Rows 1 to 256 hold a,1.bin, so its value 1 is
    // row 2; b.bin starts at row 257, so its value 2 is row 259. The comma in a,1.bin must still
    // read back as one field.
    ASSERT_EQ(rows.size(), 1u + 2 * 256);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"file", "value", "hex", "char", "count"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"a,1.bin", "1", "01", "", "1"}));
    EXPECT_EQ(rows[256 + 3], (std::vector<std::string>{"b.bin", "2", "02", "", "2"}));
}

TEST(FormatReport, TsvCountsThenStatsAfterAnEmptyLine) {
    const std::string text = FormatReport({Report("t\tab.bin", {{0x41, 4}})}, true, true, OutputFormat::Tsv);
    const Table rows = ReadTsv(text);
    // 257 count lines, one empty separator line, then the stats header and one stats row.
    ASSERT_EQ(rows.size(), 257u + 1 + 2);
    EXPECT_EQ(rows[0x41 + 1], (std::vector<std::string>{"65", "41", "A", "4"}));
    EXPECT_EQ(rows[257], std::vector<std::string>{""});
    EXPECT_EQ(rows[258], (std::vector<std::string>{"file", "size", "entropy", "mode_value", "mode_count", "distinct",
                                                   "chi_square", "mean"}));
    // Chi-square against an even spread: each value expects 4/256 = 1/64, so (4 − 1/64)² × 64 for
    // the A's plus 255 × 1/64 for the absent values gives 1020.
    EXPECT_EQ(rows[259], (std::vector<std::string>{"t\tab.bin", "4", "0.000000", "65", "4", "1", "1020.000000",
                                                   "65.000000"}));
}

TEST(FormatReport, StatsOfAnEmptyFileLeaveUndefinedFiguresEmpty) {
    const Table rows = ReadCsv(FormatReport({Report("empty", {})}, false, true, OutputFormat::Csv));
    ASSERT_EQ(rows.size(), 2u);
    // With zero bytes the entropy and counts print as 0, while mode_value, chi_square and mean
    // have no value and are left empty.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"empty", "0", "0.000000", "", "0", "0", "", ""}));
}

TEST(FormatReport, JsonReadBack) {
    // The quote and backslash both in the file name and in the char fields test JSON escaping.
    const std::vector<FileReport> reports = {Report("x\"y.bin", {{0x22, 7}, {0x5C, 1}}), Report("empty", {})};
    const std::string text = FormatReport(reports, true, true, OutputFormat::Json);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray files = document.array();
    ASSERT_EQ(files.size(), 2);

    const QJsonObject first = files.at(0).toObject();
    EXPECT_EQ(first["file"].toString(), QStringLiteral("x\"y.bin"));
    const QJsonArray counts = first["counts"].toArray();
    ASSERT_EQ(counts.size(), 256);
    const QJsonObject quote = counts.at(0x22).toObject();
    EXPECT_EQ(quote["value"].toInt(), 0x22);
    EXPECT_EQ(quote["hex"].toString(), QStringLiteral("22"));
    EXPECT_EQ(quote["char"].toString(), QStringLiteral("\""));
    EXPECT_EQ(quote["count"].toInteger(), 7);
    EXPECT_EQ(counts.at(0x5C).toObject()["char"].toString(), QStringLiteral("\\"));
    EXPECT_EQ(counts.at(0x80).toObject()["char"].toString(), QString(QChar(0x20AC)));
    const QJsonObject stats = first["stats"].toObject();
    // Size is 7 + 1 = 8, and the mean is (7 × 34 + 92) / 8 = 41.25.
    EXPECT_EQ(stats["size"].toInteger(), 8);
    EXPECT_EQ(stats["mode_value"].toInt(), 0x22);
    EXPECT_EQ(stats["distinct"].toInt(), 2);
    EXPECT_NEAR(stats["mean"].toDouble(), (7.0 * 0x22 + 0x5C) / 8.0, 1e-6);

    const QJsonObject empty = files.at(1).toObject()["stats"].toObject();
    // Where CSV leaves a figure empty, JSON writes null.
    EXPECT_TRUE(empty["mean"].isNull());
    EXPECT_TRUE(empty["chi_square"].isNull());
    EXPECT_TRUE(empty["mode_value"].isNull());
}

TEST(FormatReport, JsonWithoutCountsHasNoCountsKey) {
    const std::string text = FormatReport({Report("a", {{1, 1}})}, false, true, OutputFormat::Json);
    const QJsonObject file = QJsonDocument::fromJson(QByteArray::fromStdString(text)).array().at(0).toObject();
    EXPECT_FALSE(file.contains(QStringLiteral("counts")));
    EXPECT_TRUE(file.contains(QStringLiteral("stats")));
}

}  // namespace
