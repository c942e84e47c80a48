// The analyst's YARA rules: exact offsets and lengths of the matching strings (across the
// chunks the file is handed over in too), rules that fail to compile named by file and line,
// includes checked as rule files are, a sparse file of several GiB scanned in flat memory,
// modules that read the whole file over the chunks, matches beyond what is kept, a rule that
// runs too long, and cancel.

#include "engine/yara_scan.h"

#include "support/odd_files.h"
#include "support/temp_files.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <cmath>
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
    const std::string huge = odd.Sparse("huge.yar", (std::int64_t{64} << 20) + 1);
    const struct {
        std::vector<std::string> paths;
        std::string start;  // of the first error
    } cases[] = {
        {{syntax}, syntax + ":3: "},
        {{good, unknown}, unknown + ":3: "},
        {{good, twice}, twice + ":1: "},
        {{gone, good}, gone + ": "},
        {{fifo}, fifo + ": "},
        {{huge}, huge + ": is larger than 64 MiB"},
        // libyara gives an error at the end of the file no line: it is the last line.
        {{dir.Write(QStringLiteral("open.yar"), "rule open {\n  condition:\n    true\n")}, dir.PathOf(QStringLiteral("open.yar")) + ":3: "},
        {{dir.Write(QStringLiteral("open2.yar"), "rule a { condition: true }\n\nrule b {")}, dir.PathOf(QStringLiteral("open2.yar")) + ":3: "},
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

// Includes go through the checks of a rule file: an include of a FIFO is refused at once
// (never opened to wait for a writer), named by the file and line of the include; a relative
// name is found beside the file that includes it, and its own errors name it and its line.
TEST(YaraRules, IncludesAreCheckedAsRuleFilesAreAndFoundBesideTheirFile) {
    OddFiles odd;
    const std::string fifo = odd.Fifo("fifo.yar");
    const std::string folder = odd.SubFolder("sub");
    odd.Write(QStringLiteral("sub/inner.yar"), "rule inner { strings: $i = \"inner\" condition: $i }\n");
    odd.Write(QStringLiteral("sub/broken.yar"), "rule fine { condition: true }\n\nrule broken { condition: $none }\n");
    odd.Write(QStringLiteral("sub/nested.yar"), "include \"inner.yar\"\n");
    const struct {
        QByteArray source;
        std::string error;  // empty: it compiles
    } cases[] = {
        {"\ninclude \"fifo.yar\"\nrule a { condition: true }\n",
         odd.PathOf(QStringLiteral("rules.yar")) + ":2: include " + fifo + ": is not a regular file"},
        {"include \"sub\"\n", odd.PathOf(QStringLiteral("rules.yar")) + ":1: include " + folder + ": is a directory"},
        {"include \"gone.yar\"\n",
         odd.PathOf(QStringLiteral("rules.yar")) + ":1: include " + odd.PathOf(QStringLiteral("gone.yar")) +
             ": No such file or directory"},
        {"include \"sub/broken.yar\"\n", "sub/broken.yar:3: undefined string \"$none\""},
        {"include \"sub/nested.yar\"\nrule outer { condition: inner }\n", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.source.toStdString());
        YaraRules rules;
        const bool compiled = rules.Compile({odd.Write(QStringLiteral("rules.yar"), test.source)});
        EXPECT_EQ(compiled, test.error.empty());
        if (test.error.empty()) continue;
        ASSERT_FALSE(rules.Errors().empty());
        EXPECT_EQ(rules.Errors()[0], test.error);
    }
}

// A text of the rules that libyara quotes in a message is cut to its start: thousands of
// bytes of one name never come back as one line.
TEST(YaraRules, ALongTextOfTheRulesIsNotEchoedWhole) {
    FixtureDir dir;
    const QByteArray name(6000, 'A');
    YaraRules refused;
    EXPECT_FALSE(refused.Compile({dir.Write(QStringLiteral("module.yar"), "import \"" + name + "\"\nrule a { condition: true }\n")}));
    YaraRules warned;
    EXPECT_TRUE(warned.Compile({dir.Write(QStringLiteral("literal.yar"), "rule b { condition: \"" + name + "\" }\n")}));
    for (const std::vector<std::string>* messages : {&refused.Errors(), &warned.Warnings()}) {
        ASSERT_EQ(messages->size(), 1u);
        const std::string& message = messages->front();
        EXPECT_LT(message.size(), dir.PathOf(QStringLiteral("module.yar")).size() + 160) << message;
        EXPECT_EQ(message.substr(message.size() - 3), "...") << message;
        EXPECT_NE(message.find("AAAAAAAAAA"), std::string::npos) << message;
    }
}

// The hash and math modules read the whole file over the chunks it is handed in; a last
// chunk that lay inside the one before made them give up on sizes of k MiB plus up to 64 KiB.
TEST(ScanWithYara, ModulesReadTheWholeFileWhateverItsSize) {
    FixtureDir dir;
    const std::int64_t sizes[] = {1, 4096, MiB, MiB + 1, MiB + 1000, MiB + 65536, MiB + 65537, 2 * MiB + 1, 3 * MiB + 65535};
    for (const std::int64_t size : sizes) {
        SCOPED_TRACE(size);
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        std::array<std::int64_t, 256> counts{};
        for (std::int64_t i = 0; i < size; ++i) {
            const auto value = static_cast<std::uint8_t>((i * 7 + i / 251) & 0x3F);
            bytes[static_cast<qsizetype>(i)] = static_cast<char>(value);
            ++counts[value];
        }
        double entropy = 0;
        for (const std::int64_t count : counts)
            if (count > 0) entropy -= static_cast<double>(count) / size * std::log2(static_cast<double>(count) / size);
        const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
        const QByteArray source = "import \"hash\"\nimport \"math\"\n"
                                  "rule digest { condition: hash.md5(0, filesize) == \"" + md5 + "\" }\n"
                                  "rule spread { condition: math.entropy(0, filesize) > " + QByteArray::number(entropy - 0.0001, 'f', 6) +
                                  " and math.entropy(0, filesize) < " + QByteArray::number(entropy + 0.0001, 'f', 6) + " }\n";
        const YaraRules rules = Compiled(dir, source);
        ExpectHits(Scan(dir.Write(QStringLiteral("data"), bytes), rules),
                   {{0, "yara:digest", size, "by its condition alone"}, {0, "yara:spread", size, "by its condition alone"}});
    }
}

// One string that matches at every byte: libyara stops keeping its matches at a million and
// says so; the list then says the matches past those are not known.
TEST(ScanWithYara, AStringPastLibyarasLimitIsNoted) {
    FixtureDir dir;
    const YaraRules rules = Compiled(dir, "rule zero { strings: $z = { 00 } condition: $z }");
    const std::string path = dir.Write(QStringLiteral("zeros"), QByteArray(static_cast<qsizetype>(MiB + MiB / 2), '\0'));
    SearchControl control;
    std::int64_t told = 0;
    std::int64_t last = -1;
    const YaraScanResult result = ScanWithYara(path, rules, {}, 0, [&](const SignatureHit& hit) {
        ++told;
        last = hit.offset;
    }, control);
    EXPECT_EQ(result.status, SearchStatus::Ok);
    EXPECT_EQ(result.hits, 1'000'000);
    EXPECT_EQ(told, 1'000'000);
    EXPECT_EQ(last, 999'999);
    EXPECT_EQ(result.notKept, 0);
    EXPECT_EQ(result.note, "string $z of rule zero matched more than 1,000,000 times, all libyara keeps of a string; "
                           "later matches are not known");
}

// Eight one-byte strings on 4 MiB of zeros: eight million matches, of which the first million
// by offset are kept (each 24 bytes) and the rest only counted, with a note. libyara's own
// eight million matches take seconds, so the test is slow.
TEST(ScanWithYaraSlow, MatchesPastTheCapAreCountedNotKept) {
    FixtureDir dir;
    QByteArray source = "rule many {\n strings:\n";
    for (int i = 0; i < 8; ++i) source += "  $s" + QByteArray::number(i) + " = { 00 }\n";
    source += " condition:\n  any of them\n}\n";
    const YaraRules rules = Compiled(dir, source);
    const std::string path = dir.Write(QStringLiteral("zeros"), QByteArray(static_cast<qsizetype>(4 * MiB), '\0'));
    SearchControl control;
    YaraMatches matches(MaxYaraMatches);
    const YaraScanResult result = ScanWithYara(path, rules, {}, 0, matches, control);
    EXPECT_EQ(result.status, SearchStatus::Ok);
    EXPECT_EQ(matches.Count(), MaxYaraMatches);
    EXPECT_EQ(result.hits, MaxYaraMatches);
    EXPECT_EQ(result.notKept, 8'000'000 - MaxYaraMatches);
    // The first by offset: each of the eight strings at each of the first 125,000 bytes.
    EXPECT_EQ(matches.Offset(0), 0);
    EXPECT_EQ(matches.Hit(7).description, "string $s7");
    EXPECT_EQ(matches.Offset(MaxYaraMatches - 1), MaxYaraMatches / 8 - 1);
    EXPECT_EQ(result.note.rfind("strings $s", 0), 0u) << result.note;
    EXPECT_NE(result.note.find(" of rule many and 5 more strings matched more than 1,000,000 times"), std::string::npos)
        << result.note;
    EXPECT_EQ(NotKeptNote(result), "the YARA rules matched 8,000,000 times; the first 1,000,000 are listed, 7,000,000 more are not");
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
    // No rule timeout: a busy machine may take minutes over 4 GiB, and that is no failure.
    ExpectHits(Scan(path, rules, {}, 0), {{at, "yara:marker", 7, "string $m"}});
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
