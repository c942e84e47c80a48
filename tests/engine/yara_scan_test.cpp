// The analyst's YARA rules: exact offsets and lengths of the matching strings (across the
// chunks the file is handed over in too), rules that fail to compile named by file and line,
// a sparse file of several GiB scanned in flat memory, a rule that runs too long, and cancel.

#include "engine/yara_scan.h"

#include "support/odd_files.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

YaraRules Compiled(FixtureDir& dir, const QByteArray& source) {
    YaraRules rules;
    EXPECT_TRUE(rules.Compile({dir.Write(QStringLiteral("rules.yar"), source)}));
    for (const std::string& error : rules.Errors()) ADD_FAILURE() << error;
    return rules;
}

std::vector<SignatureHit> Scan(const std::string& path, const YaraRules& rules, ByteRange range = {},
                               int timeoutSeconds = 60) {
    std::vector<SignatureHit> hits;
    SearchControl control;
    const YaraScanResult result =
        ScanWithYara(path, rules, range, timeoutSeconds, [&](const SignatureHit& hit) { hits.push_back(hit); }, control);
    EXPECT_EQ(result.status, SearchStatus::Ok);
    EXPECT_EQ(result.note, "");
    EXPECT_EQ(result.hits, static_cast<std::int64_t>(hits.size()));
    return hits;
}

struct Expected {
    std::int64_t offset;
    const char* type;
    std::int64_t size;
    const char* description;
};

void ExpectHits(const std::vector<SignatureHit>& hits, const std::vector<Expected>& expected) {
    ASSERT_EQ(hits.size(), expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hits[i].offset, expected[i].offset);
        EXPECT_EQ(hits[i].type, expected[i].type);
        EXPECT_EQ(hits[i].size, expected[i].size);
        EXPECT_EQ(hits[i].description, expected[i].description);
        EXPECT_FALSE(hits[i].parent);
    }
}

const QByteArray Rules = R"(
rule greeting : text demo {
    strings:
        $hello = "hello"
        $world = /wor[a-z]+d/
    condition:
        $hello and $world
}
rule absent {
    strings:
        $a = "not in the file"
    condition:
        $a
}
rule large {
    condition:
        filesize > 1000
}
)";

// Strings at odd places of a 3 MiB file: one across the first chunk's end (1 MiB), one wholly
// inside the part of the next chunk that the first is handed with, one in the last bytes.
TEST(ScanWithYara, EveryMatchingStringAtItsOffsetWithItsLength) {
    FixtureDir dir;
    const YaraRules rules = Compiled(dir, Rules);
    QByteArray bytes(static_cast<qsizetype>(3 * MiB), '.');
    const auto put = [&](std::int64_t at, const char* text) { bytes.replace(static_cast<qsizetype>(at), qstrlen(text), text); };
    put(100, "hello");
    put(3000, "worlllld");
    put(MiB - 2, "hello");
    put(MiB + 1000, "world");
    put(3 * MiB - 5, "hello");
    const std::string path = dir.Write(QStringLiteral("data"), bytes);

    ExpectHits(Scan(path, rules), {
        {0, "yara:large", 3 * MiB, "by its condition alone"},
        {100, "yara:greeting", 5, "tags text, demo; string $hello"},
        {3000, "yara:greeting", 8, "tags text, demo; string $world"},
        {MiB - 2, "yara:greeting", 5, "tags text, demo; string $hello"},
        {MiB + 1000, "yara:greeting", 5, "tags text, demo; string $world"},
        {3 * MiB - 5, "yara:greeting", 5, "tags text, demo; string $hello"},
    });
    // A range keeps the file's offsets and sees only its own bytes.
    ExpectHits(Scan(path, rules, {50, 3100}), {
        {50, "yara:large", 3050, "by its condition alone"},
        {100, "yara:greeting", 5, "tags text, demo; string $hello"},
        {3000, "yara:greeting", 8, "tags text, demo; string $world"},
    });
    ExpectHits(Scan(path, rules, {200, 3100}), {{200, "yara:large", 2900, "by its condition alone"}});
    ExpectHits(Scan(dir.Write(QStringLiteral("small"), "hello world"), rules),
               {{0, "yara:greeting", 5, "tags text, demo; string $hello"},
                {6, "yara:greeting", 5, "tags text, demo; string $world"}});
}

TEST(ScanWithYara, RulesFromSeveralFilesAndNoRulesAtAll) {
    FixtureDir dir;
    YaraRules rules;
    ASSERT_TRUE(rules.Compile({dir.Write(QStringLiteral("a.yar"), "rule a { strings: $x = \"abc\" condition: $x }"),
                               dir.Write(QStringLiteral("b.yar"), "rule b { condition: a and filesize < 10 }")}));
    ExpectHits(Scan(dir.Write(QStringLiteral("data"), "xxabc"), rules),
               {{0, "yara:b", 5, "by its condition alone"}, {2, "yara:a", 3, "string $x"}});
    EXPECT_TRUE(Scan(dir.Write(QStringLiteral("data"), "xxabc"), YaraRules()).empty());
}

// What fails to compile says where; nothing compiled is kept.
TEST(YaraRules, AFileThatDoesNotCompileIsNamedWithTheLine) {
    FixtureDir dir;
    OddFiles odd;
    const std::string good = dir.Write(QStringLiteral("good.yar"), "rule fine { condition: true }");
    const std::string syntax = dir.Write(QStringLiteral("syntax.yar"), "rule broken {\n  strings:\n    $a = \"x\" )\n  condition:\n    $a\n}\n");
    const std::string unknown = dir.Write(QStringLiteral("unknown.yar"), "\n\nrule odd { condition: $missing }\n");
    const std::string twice = dir.Write(QStringLiteral("twice.yar"), "rule fine { condition: false }\n");
    const std::string gone = dir.PathOf(QStringLiteral("gone.yar"));
    const std::string fifo = odd.Fifo();
    const struct {
        std::vector<std::string> paths;
        std::string start;  // of the first error
    } cases[] = {
        {{syntax}, syntax + ":3: "},
        {{good, unknown}, unknown + ":3: "},
        {{good, twice}, twice + ":1: "},
        {{gone, good}, gone + ": "},
        {{fifo}, fifo + ": "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.start);
        YaraRules rules;
        ASSERT_TRUE(rules.Compile({good}));
        EXPECT_FALSE(rules.Compile(test.paths));
        EXPECT_TRUE(rules.Empty());
        ASSERT_FALSE(rules.Errors().empty());
        EXPECT_EQ(rules.Errors()[0].rfind(test.start, 0), 0u) << rules.Errors()[0];
        EXPECT_GT(rules.Errors()[0].size(), test.start.size());
    }
}

// A marker a few bytes before the end of a sparse file of over 4 GiB, past every 32-bit offset: found
// at its exact offset, with the memory of the process grown by no more than a few chunks.
TEST(ScanWithYaraSlow, AHugeSparseFileInFlatMemory) {
    FixtureDir dir;
    const YaraRules rules = Compiled(dir, "rule marker { strings: $m = \"QUARVEL\" condition: $m }");
    OddFiles files;
    const std::int64_t size = (std::int64_t{4} << 30) + 64 * MiB;
    const std::int64_t at = size - 4096 + 7;
    std::vector<std::pair<std::int64_t, std::uint8_t>> marks;
    for (const char c : std::string("QUARVEL")) marks.emplace_back(at + static_cast<std::int64_t>(marks.size()), c);
    const std::string path = files.Sparse("huge", size, marks);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    ExpectHits(Scan(path, rules), {{at, "yara:marker", 7, "string $m"}});
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
}

// A condition that would take hours is stopped at the time allowed, with a note and no match.
TEST(ScanWithYara, ARuleThatRunsTooLongIsStoppedWithANote) {
    FixtureDir dir;
    const YaraRules rules = Compiled(dir, R"(
rule endless {
    condition:
        for all i in (0..filesize) : ( for all j in (0..filesize) : ( uint8(i) + uint8(j) >= 0 ) )
})");
    const std::string path = dir.Write(QStringLiteral("data"), QByteArray(256 << 10, 'x'));
    SearchControl control;
    std::int64_t hits = 0;
    const YaraScanResult result = ScanWithYara(path, rules, {}, 1, [&](const SignatureHit&) { ++hits; }, control);
    EXPECT_EQ(result.status, SearchStatus::Ok);
    EXPECT_NE(result.note.find("1 s"), std::string::npos) << result.note;
    EXPECT_EQ(hits, 0);
}

TEST(ScanWithYara, AMissingFileCannotBeOpenedAndCancelStops) {
    FixtureDir dir;
    const YaraRules rules = Compiled(dir, "rule everything { condition: true }");
    SearchControl control;
    EXPECT_EQ(ScanWithYara(dir.PathOf(QStringLiteral("gone")), rules, {}, 60, {}, control).status, SearchStatus::CantOpen);
    control.cancel = true;
    std::int64_t hits = 0;
    const std::string path = dir.Write(QStringLiteral("data"), QByteArray(static_cast<qsizetype>(3 * MiB), 'x'));
    EXPECT_EQ(ScanWithYara(path, rules, {}, 60, [&](const SignatureHit&) { ++hits; }, control).status,
              SearchStatus::Cancelled);
    EXPECT_EQ(hits, 0);
}

}  // namespace
