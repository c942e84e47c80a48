// --strings: the rows in each format with the text quoted safely, the options and refusals,
// and a table of real files (a program, a gzip file, text with every kind of line end, a
// UTF-16LE file made by iconv, random bytes) whose (offset, text) pairs must equal those of
// strings(1) itself: `strings -a -t d -n N` and `strings -a -t d -n N -e l`.

#include "cli/cli.h"
#include "cli/cli_run.h"
#include "cli/cli_strings.h"
#include "support/temp_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <utility>

namespace {

TEST(StringsTable, ARunPerRowInEachFormatWithTheTextQuoted) {
    FixtureDir dir;
    const std::string path =
        dir.Write(QStringLiteral("t.bin"), QByteArray("\x01say \"a,b\"\x02" "C:\\\tx\x00" "W\x00i\x00" "d\x00" "e\x00", 25));
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "offset,encoding,length,text\n1,ascii,9,\"say \"\"a,b\"\"\"\n11,ascii,5,C:\\\tx\n"
             "15,utf16le,5,xWide\n"},
        {{"--format", "tsv"},
         "offset\tencoding\tlength\ttext\n1\tascii\t9\tsay \"a,b\"\n11\tascii\t5\tC:\\\\\\tx\n15\tutf16le\t5\txWide\n"},
        {{"--format", "jsonl", "--encoding", "ascii", "--min-length", "6"},
         "{\"file\": \"" + path + "\", \"offset\": 1, \"encoding\": \"ascii\", \"length\": 9, \"text\": \"say \\\"a,b\\\"\"}\n"},
        {{"--format", "json", "--encoding", "UTF16LE"},
         "[\n  {\"file\": \"" + path + "\", \"offset\": 15, \"encoding\": \"utf16le\", \"length\": 5, \"text\": \"xWide\"}\n]\n"},
        {{"--range", "12:23"}, "offset,encoding,length,text\n12,ascii,4,:\\\tx\n15,utf16le,4,xWid\n"},
        {{"--min-length", "10"}, "offset,encoding,length,text\n"},
        {{"--format", "json", "--min-length", "10"}, "[\n]\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--strings"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        const CliRun run = RunCli(args);
        SCOPED_TRACE(testing::PrintToString(c.options));
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        EXPECT_EQ(run.out, c.expected);
    }
    EXPECT_EQ(StringsTextField("a\t\"b\\", OutputFormat::Json), "\"a\\t\\\"b\\\\\"");
}

TEST(StringsTable, SeveralFilesRefusalsAndFailures) {
    FixtureDir dir;
    const std::string a = dir.Write(QStringLiteral("a"), "abcd");
    const std::string absent = dir.PathOf(QStringLiteral("absent"));
    const CliRun run = RunCli({"--strings", a, absent});
    EXPECT_EQ(run.status, ExitFileError);
    EXPECT_EQ(run.out, "file,offset,encoding,length,text\n" + a + ",0,ascii,4,abcd\n");
    EXPECT_NE(run.err.find(absent), std::string::npos) << run.err;

    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--strings", "--min-length", "0", a}, "--min-length: '0' is not a number of characters from 1 to 1048576"},
        {{"--strings", "--encoding", "utf8", a}, "--encoding: 'utf8' is not ascii, utf16le or all"},
        {{"--counts", "--min-length", "5", a}, "--min-length only applies to --strings"},
        {{"--strings", "--counts", a}, "--strings runs alone"},
        {{"--strings", "--find", "41", a}, "--strings runs alone"},
        {{"--strings", "--range", "0:4", "-"}, "--range, --hexdump and --carve need a file, not standard input (-)"},
        {{"--strings"}, "no FILE given"},
    };
    for (const Case& c : cases) {
        const CliRun refused = RunCli(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find(c.error), std::string::npos) << refused.err;
    }
}

using Pairs = std::vector<std::pair<std::int64_t, std::string>>;

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[1 << 16];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

std::string ShellQuoted(const std::string& path) { return "'" + path + "'"; }

// strings -t d writes each run as its offset, right-aligned, a blank and the text; the text
// holds no line break. Texts beyond the cap are cut to compare with the table's.
Pairs StringsOfTool(const std::string& path, int min, bool wide) {
    std::istringstream lines(Shell("strings -a -t d -n " + std::to_string(min) + (wide ? " -e l " : " ") + ShellQuoted(path)));
    Pairs pairs;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t digits = line.find_first_not_of(' ');
        const std::size_t blank = line.find(' ', digits);
        pairs.emplace_back(std::stoll(line.substr(digits, blank - digits)), line.substr(blank + 1, 4096));
    }
    return pairs;
}

// The table's pairs for one encoding, from TSV (whose text has \t and \\ escaped).
Pairs StringsOfTable(const std::string& path, int min, bool wide) {
    const CliRun run = RunCli({"--strings", "--format", "tsv", "--min-length", std::to_string(min), "--encoding",
                               wide ? "utf16le" : "ascii", path});
    EXPECT_EQ(run.status, ExitSuccess) << run.err;
    std::istringstream lines(run.out);
    Pairs pairs;
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        const std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        std::string text;
        for (std::size_t i = c + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) text += line[++i] == 't' ? '\t' : line[i];
            else text += line[i];
        }
        pairs.emplace_back(std::stoll(line.substr(0, a)), text);
    }
    return pairs;
}

// Text with every line end strings treats apart, tabs, and long lines.
QByteArray MixedText() {
    QByteArray text;
    for (int i = 0; i < 3000; ++i) {
        text += "line " + QByteArray::number(i) + "\tof text,\r\n";
        if (i % 7 == 0) text += "\f\vform feed " + QByteArray(i % 300, 'x') + "\n";
        if (i % 11 == 0) text += "\x7f\xc3\xa9t\xc3\xa9 \xe2\x82\xac\n";
    }
    return text;
}

TEST(StringsTable, RealFilesGiveWhatStringsGives) {
    if (Shell("strings --version").find("GNU") == std::string::npos) GTEST_SKIP() << "no GNU strings here";
    FixtureDir dir;
    const std::string text = dir.Write(QStringLiteral("text.txt"), MixedText());
    const std::string gzip = dir.PathOf(QStringLiteral("ls.gz"));
    Shell("gzip -9 -c /bin/ls > " + ShellQuoted(gzip));
    const std::string wide = dir.PathOf(QStringLiteral("wide.bin"));
    // An odd byte first, so the UTF-16LE text lies at odd offsets.
    Shell("(printf 'Z'; iconv -f UTF-8 -t UTF-16LE " + ShellQuoted(text) + "; printf '\\001'; iconv -f UTF-8 -t UTF-16LE " +
          ShellQuoted(text) + ") > " + ShellQuoted(wide));
    const std::string random = dir.Write(QStringLiteral("random.bin"), Scrambled(3 << 20, 99));
    const std::string files[] = {"/bin/ls", "/bin/bash", gzip, text, wide, random};
    for (const std::string& file : files) {
        std::size_t runs = 0;
        for (const int min : {4, 1, 9}) {
            for (const bool utf16 : {false, true}) {
                SCOPED_TRACE(testing::Message() << file << " -n " << min << (utf16 ? " -e l" : ""));
                const Pairs expected = StringsOfTool(file, min, utf16);
                runs += expected.size();
                EXPECT_EQ(StringsOfTable(file, min, utf16), expected);
            }
        }
        EXPECT_GT(runs, 1000u) << file;
    }
}

}  // namespace
