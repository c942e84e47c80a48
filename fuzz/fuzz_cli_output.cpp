// What the headless command line prints for any file names and any counts: CSV and TSV
// fields read back as the text they encode, JSON strings and whole JSON reports are valid
// JSON that reads back as the names and counts, and the statistics stay in their ranges
// (entropy 0..8 bits, mean 0..255, the mode the lowest of the most frequent values).

#include "core/report.h"
#include "core/byte_stats.h"
#include "core/text_format.h"
#include "fuzz_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>

namespace {

std::string CsvBack(const std::string& field) {
    if (field.empty() || field.front() != '"') return field;
    FUZZ_CHECK(field.size() >= 2 && field.back() == '"');
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        text += field[i];
        if (field[i] == '"') {
            FUZZ_CHECK(field[i + 1] == '"');  // inner quotes are doubled
            ++i;
        }
    }
    return text;
}

std::string TsvBack(const std::string& field) {
    FUZZ_CHECK(field.find_first_of("\t\r\n") == std::string::npos);
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        FUZZ_CHECK(i + 1 < field.size());
        const char escaped = field[++i];
        FUZZ_CHECK(escaped == '\\' || escaped == 't' || escaped == 'r' || escaped == 'n');
        text += escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped == 'n' ? '\n' : '\\';
    }
    return text;
}

void CheckStats(const ByteHistogram& counts) {
    const ByteStats stats = ComputeByteStats(counts);
    std::int64_t size = 0;
    int distinct = 0;
    for (const std::int64_t c : counts) size += c, distinct += c > 0;
    FUZZ_CHECK(stats.size == size && stats.distinct == distinct);
    if (size == 0) {
        FUZZ_CHECK(!stats.modeValue && !stats.mean && !stats.chiSquare && stats.entropy == 0.0);
        return;
    }
    const auto most = std::max_element(counts.begin(), counts.end());  // the first of the largest
    FUZZ_CHECK(stats.modeValue && *stats.modeValue == most - counts.begin() && stats.modeCount == *most);
    FUZZ_CHECK(std::isfinite(stats.entropy) && stats.entropy >= -1e-9 && stats.entropy <= 8.0 + 1e-9);
    FUZZ_CHECK(stats.mean && *stats.mean >= 0.0 && *stats.mean <= 255.0);
    FUZZ_CHECK(stats.chiSquare && std::isfinite(*stats.chiSquare) && *stats.chiSquare >= 0.0);
    if (distinct == 1) FUZZ_CHECK(stats.entropy == 0.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<FileReport> reports(input.ConsumeIntegralInRange<int>(1, 3));
    for (FileReport& report : reports) {
        report.path = input.ConsumeRandomLengthString(64);
        const int used = input.ConsumeIntegralInRange<int>(0, 256);
        for (int i = 0; i < used; ++i)
            report.counts[input.ConsumeIntegral<std::uint8_t>()] = input.ConsumeIntegralInRange<std::int64_t>(0, 1LL << 40);
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    FUZZ_CHECK(CsvBack(CsvField(text)) == text);
    FUZZ_CHECK(TsvBack(TsvField(text)) == text);
    QJsonParseError error{};
    const QJsonDocument one = QJsonDocument::fromJson(QByteArray::fromStdString("[" + JsonString(text) + "]"), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError);
    FUZZ_CHECK(one.array().at(0).toString() == PathToText(text));

    for (const FileReport& report : reports) CheckStats(report.counts);
    const std::string json = FormatReport(reports, true, true, OutputFormat::Json);
    const QJsonDocument whole = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && whole.isArray());
    FUZZ_CHECK(whole.array().size() == static_cast<qsizetype>(reports.size()));
    // JSON Lines: the array's objects, one to a line, each a document of its own.
    const QList<QByteArray> lines =
        QByteArray::fromStdString(FormatReport(reports, true, true, OutputFormat::Jsonl)).split('\n');
    FUZZ_CHECK(lines.size() == static_cast<qsizetype>(reports.size()) + 1 && lines.back().isEmpty());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QJsonDocument line = QJsonDocument::fromJson(lines[i], &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && line.object() == whole.array().at(i).toObject());
    }
    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Tsv}) {
        const std::string table = FormatReport(reports, true, true, format);
        FUZZ_CHECK(!table.empty() && table.back() == '\n');
    }
    return 0;
}
