/*
 * Tests the command-line parser: ParseArguments turns a list of argument strings into CliOptions
 * or an error message, WantsCommandLine and DesktopArgument choose between a headless run and a
 * file for the desktop window, and ParseByteNumber and ParseRangeText read offsets and ranges.
 * Each test is table-driven: a local Case array holds inputs with their expected results, and a
 * loop runs every case under SCOPED_TRACE so that a failure names its case. Accepted command lines
 * are checked field by field through a lambda, while refusals are compared by the exact error
 * text, or by its start where the pattern parser adds its own words.
 */
#include "cli/cli_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Valid command lines only; a case whose parse fails stops here, and its `why` text shows in the
// failure.
TEST(ParseArguments, AcceptedCommandLines) {
    struct Case {
        Args args;
        // A std::function lets each case inspect just the fields it is about; it runs only after
        // the parse has been asserted Ok.
        std::function<void(const CliOptions&)> check;
        const char* why;
    };
    const Case cases[] = {
        {{"--counts", "a.bin"},
         [](const CliOptions& o) {
             EXPECT_TRUE(o.counts);
             EXPECT_FALSE(o.stats);
             EXPECT_EQ(o.format, OutputFormat::Csv);
             EXPECT_FALSE(o.excluded.no00);  // unlike the window, nothing is left out by default
             EXPECT_EQ(o.files, Args{"a.bin"});
         },
         "defaults"},
        {{"a.bin", "--stats", "b.bin", "--format=JSON"},
         [](const CliOptions& o) {
             EXPECT_TRUE(o.stats);
             // "JSON" in capitals still selects Json, so format values are matched without regard
             // to letter case.
             EXPECT_EQ(o.format, OutputFormat::Json);
             // Files keep their command-line order; the option between them is taken out of the
             // list.
             EXPECT_EQ(o.files, (Args{"a.bin", "b.bin"}));
         },
         "options between files, --name=value, any letter case"},
        {{"--counts", "--exclude", "ff,00", "x"},
         [](const CliOptions& o) {
             // "ff,00" lists the entries out of order and in lower case; only those two flags are
             // set, and no01 and no80 stay false.
             EXPECT_TRUE(o.excluded.no00);
             EXPECT_FALSE(o.excluded.no01);
             EXPECT_FALSE(o.excluded.no80);
             EXPECT_TRUE(o.excluded.noFF);
         },
         "an unordered subset of the exclusions"},
        {{"--counts", "--exclude=", "x"}, [](const CliOptions& o) { EXPECT_FALSE(o.excluded.no00); },
         "an empty list leaves out nothing"},
        {{"--counts", "--", "-name", "--stats"},
         [](const CliOptions& o) {
             // "--stats" comes after "--", so it counts as a file name and the stats flag stays
             // off.
             EXPECT_FALSE(o.stats);
             EXPECT_EQ(o.files, (Args{"-name", "--stats"}));
         },
         "after -- everything is a file"},
        {{"--export-pattern", "p.png", "--pane", "120X60", "--cell", "60", "--palette", "gray", "--page", "0x2",
          "--legend", "f"},
         [](const CliOptions& o) {
             // "120X60" uses a capital X, and "0x2" for --page is read as hex, giving page 2.
             EXPECT_EQ(o.patternPath, "p.png");
             EXPECT_EQ(o.paneWidth, 120);
             EXPECT_EQ(o.paneHeight, 60);
             EXPECT_EQ(o.cellSize, 60);
             // The palette name "gray" maps to item 4 in this numbering.
             EXPECT_EQ(o.paletteItem, 4);
             EXPECT_EQ(o.page, 2);
             EXPECT_TRUE(o.legend);
         },
         "every pattern option"},
        {{"--export-pattern", "p.png", "f"},
         [](const CliOptions& o) {
             // With no --pane, --cell or --palette, the defaults are 1860 by 960, cell size 0 and
             // palette item 1, which the case's text calls auto and RYG.
             EXPECT_EQ(o.paneWidth, 1860);
             EXPECT_EQ(o.paneHeight, 960);
             EXPECT_EQ(o.cellSize, 0);
             EXPECT_EQ(o.paletteItem, 1);
             // page and offset are empty optionals here, which the case's text calls the first
             // page.
             EXPECT_FALSE(o.page);
             EXPECT_FALSE(o.offset);
         },
         "pattern defaults: 1860x960, auto, RYG, first page"},
        {{"--export-pattern", "-out.png", "--offset", "0", "f"},
         [](const CliOptions& o) {
             // "-out.png" starts with a dash but is still taken as the value, because
             // --export-pattern always consumes the next argument.
             EXPECT_EQ(o.patternPath, "-out.png");
             // An offset of 0 is present, not empty: the optional holds 0, unlike the defaults
             // case above.
             EXPECT_EQ(o.offset, 0);
         },
         "a value may start with a dash"},
        {{"--pane", "7680x60", "--export-pattern", "p.png", "f"},
         [](const CliOptions& o) { EXPECT_EQ(o.paneWidth, 7680); }, "largest pane side"},
        {{"--entropy", "--edges", "--block", "0x1000", "--export-entropy=e.png", "--plot", "200X7680", "--format",
          "jsonl", "f"},
         [](const CliOptions& o) {
             EXPECT_TRUE(o.entropy && o.edges);
             // "0x1000" is hex, so the block size is 4096.
             EXPECT_EQ(o.blockSize, 4096);
             EXPECT_EQ(o.entropyPlotPath, "e.png");
             EXPECT_EQ(o.plotWidth, 200);
             // "200X7680" sets both ends of the allowed plot range at once: 200 is the smallest
             // side and 7680 the largest.
             EXPECT_EQ(o.plotHeight, 7680);
             EXPECT_EQ(o.format, OutputFormat::Jsonl);
         },
         "every entropy option, smallest and largest plot sides"},
        {{"--entropy", "--block", "16", "--export-entropy", "e.png", "f"},
         [](const CliOptions& o) {
             // 16 is the smallest block; without --plot the export uses 1024 by 300.
             EXPECT_EQ(o.blockSize, 16);
             EXPECT_EQ(o.plotWidth, 1024);
             EXPECT_EQ(o.plotHeight, 300);
         },
         "smallest block, default plot"},
        {{"--entropy", "--block", "1073741824", "f"}, [](const CliOptions& o) { EXPECT_EQ(o.blockSize, 1 << 30); },
         "largest block"},
        {{"--export-pattern", "p", "--color", "Class", "f"},
         [](const CliOptions& o) { EXPECT_EQ(o.colouring, CellColouring::Class); }, "colour by class, either spelling"},
        {{"--stats", "-r", "--files-from", "-", "-0", "--jobs", "256", "--no-progress", "d"},
         [](const CliOptions& o) {
             // --jobs 256 is the upper bound; 257 appears among the refusals below.
             EXPECT_TRUE(o.recursive && o.nulSeparated);
             EXPECT_EQ(o.filesFrom, "-");
             EXPECT_EQ(o.jobs, 256);
             EXPECT_EQ(o.progress, Progress::Off);
         },
         "every option for many files"},
        {{"--stats", "--files-from", "list"}, [](const CliOptions& o) { EXPECT_TRUE(o.files.empty()); },
         "a list alone names the files"},
        {{"--export-histogram", "-", "-"},
         [](const CliOptions& o) {
             // A single "-" is both the histogram's output and the input file; this passes because
             // no table also writes to standard output.
             EXPECT_EQ(o.histogramPath, "-");
             EXPECT_EQ(o.files, std::vector<std::string>{"-"});
         },
         "standard input counted, its histogram to standard output"},
    };
    // ASSERT_TRUE returns from the whole test, so one refused case also skips every later case and
    // the map checks below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ParseResult result = ParseArguments(c.args);
        ASSERT_TRUE(result.Ok()) << result.error;
        c.check(result.options);
    }
    // The map: its own options, --plot and --range shared with the others, the colour its own default.
    const ParseResult map = ParseArguments({"--export-map", "m.png", "--plot", "640x480", "--layout", "LINEAR",
                                            "--colour", "class", "--range", "0x10:0x20", "f"});
    ASSERT_TRUE(map.Ok()) << map.error;
    EXPECT_EQ(map.options.mapPath, "m.png");
    EXPECT_EQ(map.options.mapLayout, MapLayout::Linear);
    EXPECT_EQ(map.options.colouring, CellColouring::Class);
    // "0x10:0x20" is read as hex at both ends, giving the range 16 to 32.
    EXPECT_EQ(map.options.range, (ByteRange{0x10, 0x20}));
    // --plot is shared with the map, so the 640x480 value lands in the same plotWidth field.
    EXPECT_EQ(map.options.plotWidth, 640);
    const ParseResult plain = ParseArguments({"--export-map", "m.png", "f"});
    ASSERT_TRUE(plain.Ok()) << plain.error;
    EXPECT_EQ(plain.options.mapLayout, MapLayout::Hilbert);
    EXPECT_EQ(plain.options.colouring, CellColouring::Value);  // the map takes entropy then
    // --help and --version need neither an action nor a file.
    const ParseResult version = ParseArguments({"--version", "--legend"});
    ASSERT_TRUE(version.Ok()) << version.error;
    EXPECT_TRUE(version.options.version);
}

// Each case must produce exactly this message; the whole string is compared, not only a prefix.
TEST(ParseArguments, Refusals) {
    struct Case {
        Args args;
        const char* error;
    };
    const Case cases[] = {
        {{"--bogus", "f"}, "unknown option '--bogus'"},
        {{"--counts", "-", "-"}, "standard input (-) can be read only once"},
        {{"--stats", "--files-from", "-", "-"}, "standard input (-) can be read only once"},
        {{"--export-pattern", "p.png", "-"},
         "--export-pattern, --export-entropy and --export-map need a file of known size, not standard input (-)"},
        {{"--export-entropy", "e.png", "-"},
         "--export-pattern, --export-entropy and --export-map need a file of known size, not standard input (-)"},
        {{"--export-histogram", "-", "--export-pattern", "-", "f"},
         "only one --export-... option can write to standard output (-)"},
        {{"--counts", "--export-histogram", "-", "f"},
         "an --export-... option writing to standard output (-) cannot be combined with a table"},
        {{"--entropy", "--export-entropy", "-", "f"},
         "an --export-... option writing to standard output (-) cannot be combined with a table"},
        {{"--counts=yes", "f"}, "option '--counts' takes no value"},
        {{"f", "--format"}, "option '--format' needs a value"},
        {{"--counts", "--format", "xml", "f"}, "--format: 'xml' is not csv, tsv, json or jsonl"},
        {{"--counts", "--jobs", "0", "f"}, "--jobs: '0' is not a number from 1 to 256"},
        {{"--counts", "--jobs", "257", "f"}, "--jobs: '257' is not a number from 1 to 256"},
        {{"--counts", "--jobs", "two", "f"}, "--jobs: 'two' is not a number from 1 to 256"},
        {{"--counts", "-0", "f"}, "-0 only applies to --files-from"},
        {{"--counts", "--null", "f"}, "--null only applies to --files-from"},
        {{"--counts", "--files-from", ""}, "--files-from needs a file name (or - for standard input)"},
        {{"--export-pattern", "p", "-r", "f"}, "the --export-... options take exactly one FILE"},
        {{"--entropy", "--block", "0", "f"},
         "--block: '0' is not a block size from 16 to 1073741824 bytes (decimal or 0x hex)"},
        {{"--entropy", "--block", "15", "f"},
         "--block: '15' is not a block size from 16 to 1073741824 bytes (decimal or 0x hex)"},
        {{"--entropy", "--block", "1073741825", "f"},
         "--block: '1073741825' is not a block size from 16 to 1073741824 bytes (decimal or 0x hex)"},
        {{"--entropy", "--block", "abc", "f"},
         "--block: 'abc' is not a block size from 16 to 1073741824 bytes (decimal or 0x hex)"},
        {{"--counts", "--block", "4096", "f"}, "--block only applies to --entropy and --export-entropy"},
        {{"--counts", "--edges", "f"}, "--edges only applies to --entropy"},
        {{"--entropy", "--exclude", "00", "f"}, "--exclude does not apply to --entropy"},
        {{"--entropy", "--stats", "f"}, "--entropy cannot be combined with --counts or --stats"},
        {{"--export-entropy", "e.png", "--plot", "0x0", "f"}, "--plot: '0x0' is not WIDTHxHEIGHT, each from 200 to 7680"},
        {{"--export-entropy", "e.png", "--plot", "100x50", "f"},
         "--plot: '100x50' is not WIDTHxHEIGHT, each from 200 to 7680"},
        {{"--export-entropy", "e.png", "--plot", "WxH", "f"}, "--plot: 'WxH' is not WIDTHxHEIGHT, each from 200 to 7680"},
        {{"--export-entropy", "e.png", "--plot", "7681x300", "f"},
         "--plot: '7681x300' is not WIDTHxHEIGHT, each from 200 to 7680"},
        {{"--entropy", "--plot", "400x300", "f"}, "--plot only applies to --export-entropy, --export-map and --export-digram"},
        {{"--export-pattern", "p", "--colour", "rainbow", "f"}, "--colour: 'rainbow' is not value, class or entropy"},
        {{"--counts", "--colour", "class", "f"}, "--colour only applies to --export-pattern"},
        {{"--export-entropy", "e", "a", "b"}, "the --export-... options take exactly one FILE"},
        {{"--export-entropy", "x.png", "--export-pattern", "x.png", "f"}, "two --export-... options name the same file"},
        {{"--export-histogram", "h", "--files-from", "list"},
         "the --export-... options take exactly one FILE"},
        {{"--counts", "--exclude", "00,7F", "f"}, "--exclude: '7F' is not one of 00, 01, 80, FF"},
        {{"--counts", "--exclude", "00,", "f"}, "--exclude: '' is not one of 00, 01, 80, FF"},
        {{"--export-pattern", "p", "--pane", "100x60", "f"},
         "--pane: '100x60' is not WIDTHxHEIGHT, each a multiple of 60 from 60 to 7680"},
        {{"--export-pattern", "p", "--pane", "0x60", "f"},
         "--pane: '0x60' is not WIDTHxHEIGHT, each a multiple of 60 from 60 to 7680"},
        {{"--export-pattern", "p", "--pane", "7740x60", "f"},
         "--pane: '7740x60' is not WIDTHxHEIGHT, each a multiple of 60 from 60 to 7680"},
        {{"--export-pattern", "p", "--pane", "1860", "f"},
         "--pane: '1860' is not WIDTHxHEIGHT, each a multiple of 60 from 60 to 7680"},
        {{"--export-pattern", "p", "--cell", "7", "f"},
         "--cell: '7' is not auto, 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 or 60"},
        {{"--export-pattern", "p", "--palette", "Blue", "f"},
         "--palette: 'Blue' is not RGB, RYG, Green, Cyan or Gray"},
        {{"--export-pattern", "p", "--page", "0", "f"}, "--page: '0' is not a page number from 1 on"},
        {{"--export-pattern", "p", "--offset", "-1", "f"}, "--offset: '-1' is not a byte offset (decimal or 0x hex)"},
        {{"--export-pattern", "p", "--page", "2", "--offset", "0", "f"}, "--page and --offset cannot be combined"},
        {{"--export-histogram", "", "f"}, "--export-histogram needs a file name"},
        {{"--exclude", "00", "f"}, "nothing to do: give --counts, --stats, --entropy or an --export-... option"},
        {{"--counts"}, "no FILE given"},
        {{"--counts", "--"}, "no FILE given"},
        {{"--export-histogram", "h.png", "a", "b"}, "the --export-... options take exactly one FILE"},
        {{"--export-histogram", "x.png", "--export-pattern", "x.png", "f"},
         "two --export-... options name the same file"},
        {{"--counts", "--legend", "f"}, "--legend only applies to --export-pattern"},
        {{"--counts", "--page", "2", "f"}, "--page only applies to --export-pattern"},
        {{"--export-pattern", "p", "--exclude", "00", "f"},
         "--exclude only applies to --counts, --stats, --export-histogram, --digram and --export-digram"},
        {{"--export-histogram", "h", "--format", "json", "f"}, "--format only applies to --counts, --stats and --entropy"},
        {{"--help", "--bogus"}, "unknown option '--bogus'"},
        {{"--export-map", "m.png", "-"},
         "--export-pattern, --export-entropy and --export-map need a file of known size, not standard input (-)"},
        {{"--export-map", "m.png", "--layout", "spiral", "f"}, "--layout: 'spiral' is not hilbert or linear"},
        {{"--export-entropy", "e.png", "--layout", "linear", "f"}, "--layout only applies to --export-map"},
        {{"--export-map", "m.png", "--colour", "value", "f"},
         "--colour: 'value' does not apply to --export-map (entropy or class)"},
        {{"--export-map", "m.png", "--export-histogram", "h.png", "--range", "0:10", "f"},
         "--range does not apply to --export-histogram"},
        {{"--export-map", "m.png", "a", "b"}, "the --export-... options take exactly one FILE"},
        {{"--export-map", "same.png", "--export-entropy", "same.png", "f"}, "two --export-... options name the same file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Only the error text is checked; Ok() is not called separately in this loop.
        EXPECT_EQ(ParseArguments(c.args).error, c.error);
    }
    // A refused pattern of 64 KiB comes back as its start, not as a line of 64 KiB.
    const std::string hex(65536, 'A');
    // The pattern is 65537 hex digits; the message quotes its first 64 characters and "...",
    // followed by the pattern parser's own wording.
    EXPECT_EQ(ParseArguments({"--find", hex + "4", "f"}).error,
              "--find: '" + hex.substr(0, 64) + "...': The pattern is longer than 1 KiB.");
    EXPECT_EQ(ParseArguments({"--find-text", std::string(4000, 'x'), "f"}).error,
              "--find-text: '" + std::string(64, 'x') + "...': The pattern is longer than 1 KiB.");
    // A lone 0xFF byte is not valid UTF-8; it is short enough to be quoted in full, with no "...".
    EXPECT_EQ(ParseArguments({"--find-utf16", "\xFF", "f"}).error, "--find-utf16: '\xFF': The text is not valid UTF-8.");
}

// Headless when the first argument is an option, or when a recognised option of this program
// appears before "--". Unknown dash words after a file, such as "-v", "-x" or "--counts=1", leave
// the desktop window with the first file. A leading "-" gives no desktop file even when "a.bin"
// follows.
TEST(WantsCommandLine, ALeadingOptionOrAnOwnOptionBeforeTheSeparator) {
    struct Case {
        Args args;
        // Whether WantsCommandLine should report a headless run for these arguments.
        bool headless;
        // The file the desktop window should open; an empty string means none.
        const char* desktopFile;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"data.bin"}, false, "data.bin"},
        {{"data.bin", "second"}, false, "data.bin"},
        {{"--", "-name"}, false, "-name"},
        {{"--"}, false, ""},
        {{"a.bin", "--", "--counts"}, false, "a.bin"},
        {{"--counts", "a.bin"}, true, ""},
        {{"--bogus"}, true, ""},
        {{"-v", "a.bin"}, true, ""},
        {{"a.bin", "-v"}, false, "a.bin"},
        {{"a.bin", "-x", "--whatever"}, false, "a.bin"},
        {{"a.bin", "--counts"}, true, ""},
        {{"a.bin", "-V"}, true, ""},
        {{"a.bin", "--format=json"}, true, ""},
        {{"a.bin", "--counts=1"}, false, "a.bin"},
        {{"-"}, false, ""},
        {{"-", "--stats"}, true, ""},
        {{"-", "a.bin"}, false, ""},
        {{""}, false, ""},
    };
    // DesktopArgument is checked only in the desktop cases; headless cases never open a window.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(WantsCommandLine(c.args), c.headless);
        if (!c.headless) {
            EXPECT_EQ(DesktopArgument(c.args), c.desktopFile);
        }
    }
}

// Accepts plain decimal, or hex with a 0x or 0X prefix, up to INT64_MAX. Signs, spaces, an empty
// string, a bare "0x" and trailing letters give nullopt, and so does 2^63 in either form.
TEST(ParseByteNumber, DecimalAndHex) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"1000", 1000},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x100000000", std::int64_t{1} << 32},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"0x8000000000000000", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1a", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseByteNumber(c.text), c.expected);
    }
}

}  // namespace

namespace {

// START:END or START+LENGTH, each side a byte number with an optional K, M or G suffix in powers
// of 1024. For "1K+4K", 1024 plus 4096 gives the end 5120. The end must be greater than the start
// and fit in 63 bits: 1+9223372036854775806 reaches exactly INT64_MAX and passes, while one more
// fails.
TEST(ParseRangeText, StartEndOrStartLength) {
    struct Case {
        const char* text;
        // nullopt for text that must be refused.
        std::optional<ByteRange> expected;
    };
    const Case cases[] = {
        {"0:16", ByteRange{0, 16}},
        {"16+16", ByteRange{16, 32}},
        {"0x10:0x20", ByteRange{16, 32}},
        {"1K+4K", ByteRange{1024, 5120}},
        {"1M:2M", ByteRange{1 << 20, 2 << 20}},
        {"0:1G", ByteRange{0, std::int64_t{1} << 30}},
        {"0:9223372036854775807", ByteRange{0, INT64_MAX}},
        {"1+9223372036854775806", ByteRange{1, INT64_MAX}},
        {"1+9223372036854775807", std::nullopt},  // the end is beyond 63 bits
        {"16:16", std::nullopt},                  // empty
        {"16+0", std::nullopt},
        {"32:16", std::nullopt},                  // inverted
        {"16", std::nullopt},
        {":16", std::nullopt},
        {"0:", std::nullopt},
        {"0:16:32", std::nullopt},
        {"-1:16", std::nullopt},
        {"0x:16", std::nullopt},
        {"1T:2T", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseRangeText(c.text), c.expected);
    }
}

TEST(ParseArguments, FindHexdumpAndCarve) {
    {
        const ParseResult parsed = ParseArguments({"--find", "7F 45 ?? 46", "-r", "dir", "--format", "jsonl"});
        ASSERT_TRUE(parsed.Ok()) << parsed.error;
        EXPECT_EQ(parsed.options.findKind, FindKind::Hex);
        EXPECT_EQ(parsed.options.pattern.Size(), 4u);
        EXPECT_TRUE(parsed.options.pattern.IsWild(2));
    }
    {
        // Two characters in UTF-16 give a 4-byte pattern. "4K+1M" is 4096 plus 1048576, which the
        // expected end spells out.
        const ParseResult parsed = ParseArguments({"--find-utf16=Ab", "-i", "--range", "4K+1M", "f"});
        ASSERT_TRUE(parsed.Ok()) << parsed.error;
        EXPECT_EQ(parsed.options.findKind, FindKind::Utf16);
        EXPECT_EQ(parsed.options.pattern.Size(), 4u);
        EXPECT_TRUE(parsed.options.ignoreCase);
        EXPECT_EQ(parsed.options.range, (ByteRange{4096, 4096 + (1 << 20)}));
    }
    {
        // --carve consumes two values, the range and the output path, so "f" is left as the only
        // file.
        const ParseResult parsed = ParseArguments({"--carve", "0x10+16", "out.bin", "f"});
        ASSERT_TRUE(parsed.Ok()) << parsed.error;
        // "0x10+16" starts at hex 16 and runs 16 bytes, so the range ends at 32.
        EXPECT_EQ(parsed.options.carveRange, (ByteRange{16, 32}));
        EXPECT_EQ(parsed.options.carvePath, "out.bin");
        EXPECT_EQ(parsed.options.files, std::vector<std::string>{"f"});
    }
    {
        // Both options follow the file, and --range uses the --name=value form.
        const ParseResult parsed = ParseArguments({"f", "--hexdump", "--range=0:64"});
        ASSERT_TRUE(parsed.Ok()) << parsed.error;
        EXPECT_TRUE(parsed.options.hexdump);
    }
    // --range is accepted with the tables over several files and with --entropy, unlike
    // --export-histogram below.
    EXPECT_TRUE(ParseArguments({"--counts", "--stats", "--range", "0:1", "a", "b"}).Ok());
    EXPECT_TRUE(ParseArguments({"--entropy", "--range", "0:1", "a"}).Ok());

    struct Case {
        Args args;
        const char* error;
    };
    const Case cases[] = {
        {{"--find", "7F 4", "f"}, "--find: '7F 4': "},
        {{"--find", "", "f"}, "--find: '': "},
        {{"--find-text", "", "f"}, "--find-text: '': "},
        {{"--find", "00", "--find-text", "a", "f"}, "only one --find, --find-text or --find-utf16 per run"},
        {{"--find", "00", "--counts", "f"}, "--find..., --hexdump and --carve each run alone"},
        {{"--hexdump", "--carve", "0:1", "o", "f"}, "--find..., --hexdump and --carve each run alone"},
        {{"--find", "00", "-i", "f"}, "-i only applies to --find-text and --find-utf16"},
        {{"--counts", "--ignore-case", "f"}, "--ignore-case only applies to --find-text and --find-utf16"},
        {{"--find", "00"}, "no FILE given"},
        {{"--hexdump", "a", "b"}, "--hexdump takes exactly one FILE"},
        {{"--carve", "0:1", "o", "-r", "d"}, "--carve takes exactly one FILE"},
        {{"--carve", "0:1", "o", "--range", "0:1", "f"}, "--carve takes its own range, not --range"},
        {{"--carve", "0:1"}, "option '--carve' needs two values"},
        {{"--carve", "1:0", "o", "f"}, "--carve: '1:0' is not START:END or START+LENGTH (decimal, 0x hex, K, M or G), not empty"},
        {{"--hexdump", "--format", "csv", "f"}, "--format does not apply to --hexdump and --carve"},
        {{"--hexdump", "--exclude", "00", "f"}, "--exclude only applies to --counts, --stats, --export-histogram, --digram and --export-digram"},
        {{"--find", "00", "--block", "1024", "f"}, "--block, --plot and --edges only apply to --entropy"},
        {{"--counts", "--range", "5:5", "f"},
         "--range: '5:5' is not START:END or START+LENGTH (decimal, 0x hex, K, M or G), not empty"},
        {{"--counts", "--range", "9:2", "f"},
         "--range: '9:2' is not START:END or START+LENGTH (decimal, 0x hex, K, M or G), not empty"},
        {{"--export-histogram", "h.png", "--range", "0:1", "f"}, "--range does not apply to --export-histogram"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A bad pattern is named with the words of the find bar; the start is the command line's.
        EXPECT_EQ(ParseArguments(c.args).error.substr(0, std::string_view(c.error).size()), c.error);
        // The arguments are parsed a second time to confirm the run is refused as a whole, not
        // just that the message begins as expected.
        EXPECT_FALSE(ParseArguments(c.args).Ok());
    }
}

}  // namespace
