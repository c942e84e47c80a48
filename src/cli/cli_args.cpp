/*
 * Turns the argument list into CliOptions and one error line, and decides whether a run belongs to
 * the command line at all. Parser::Run walks the arguments once: plain words, a lone '-' and
 * everything after '--' become files, and each option is looked up in KnownOptions and handed by
 * arity to TakeFlag, TakeValue or TakeTwoValues, which check and store its value. The first
 * failure is kept and ends the walk. CheckCombination then refuses options that do not go
 * together, using the seen... fields for options whose stored value cannot show they were given.
 */
#include "cli/cli_args.h"

#include "core/offset_text.h"
#include "core/std_streams.h"
#include "pattern/page_geometry.h"
#include "viewkit/palettes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>

namespace {

// A lone dash is a file, not an option: as an input it is standard input, as an output standard
// output, and CheckStandardStreams counts it.
constexpr std::string_view StandardStream = "-";

// How many following arguments an option consumes; in KnownOptions only --carve takes two.
enum class Takes { Nothing, Value, TwoValues };

struct OptionName {
    std::string_view name;
    Takes takes;
};

// Every accepted spelling with its arity, searched linearly by TakeOption and IsCommandLineOption.
// A spelling absent here is an unknown option even if TakeFlag or TakeValue handle it; one listed
// here with no branch there is accepted and has no effect.
constexpr auto KnownOptions = std::to_array<OptionName>({
    {"--help", Takes::Nothing},      {"-h", Takes::Nothing},
    {"--version", Takes::Nothing},   {"-V", Takes::Nothing},
    {"--counts", Takes::Nothing},    {"--stats", Takes::Nothing},
    {"--legend", Takes::Nothing},    {"--format", Takes::Value},
    {"--exclude", Takes::Value},     {"--export-histogram", Takes::Value},
    {"--export-pattern", Takes::Value}, {"--pane", Takes::Value},
    {"--cell", Takes::Value},        {"--palette", Takes::Value},
    {"--page", Takes::Value},        {"--offset", Takes::Value},
    {"--recursive", Takes::Nothing}, {"-r", Takes::Nothing},
    {"--files-from", Takes::Value},  {"--null", Takes::Nothing},
    {"-0", Takes::Nothing},          {"--jobs", Takes::Value},
    {"--progress", Takes::Nothing},  {"--no-progress", Takes::Nothing},
    {"--entropy", Takes::Nothing},   {"--edges", Takes::Nothing},
    {"--block", Takes::Value},       {"--export-entropy", Takes::Value},
    {"--plot", Takes::Value},        {"--colour", Takes::Value},
    {"--color", Takes::Value},       {"--range", Takes::Value},
    {"--find", Takes::Value},        {"--find-text", Takes::Value},
    {"--find-utf16", Takes::Value},  {"--ignore-case", Takes::Nothing},
    {"-i", Takes::Nothing},          {"--hexdump", Takes::Nothing},
    {"--carve", Takes::TwoValues},   {"--signatures", Takes::Nothing},
    {"--yara", Takes::Value},        {"--yara-timeout", Takes::Value},
    {"--carve-signatures", Takes::Value}, {"--carve-nested", Takes::Nothing},
    {"--export-map", Takes::Value},  {"--layout", Takes::Value},
    {"--digram", Takes::Nothing},    {"--export-digram", Takes::Value},
    {"--scale", Takes::Value},
    {"--strings", Takes::Nothing},   {"--min-length", Takes::Value},
    {"--encoding", Takes::Value},
});

// The cast to unsigned char keeps bytes above 0x7F out of tolower's negative, undefined range.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// 'text' for a message; an option or value holding a control character is written with C
// escapes, as names are, so the message stays one line.
std::string Quoted(std::string_view text) {
    // When QuotedName escapes something its form is returned as it stands; otherwise the text is
    // wrapped in single quotes, so "--x" becomes '--x'.
    if (std::string escaped = QuotedName(text); escaped != text) return escaped;
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

// A pattern as a message quotes it: its start and "..." when it is long, so a refused pattern
// of kilobytes does not come back as one line of kilobytes.
std::string PatternStart(std::string_view text) {
    // Text of up to 67 bytes is kept whole, since cutting to 64 and adding "..." would not shorten
    // it. For longer text the cut backs over UTF-8 continuation bytes (10xxxxxx): if byte 64
    // continues a character whose lead byte is 63, the cut becomes 63 and that whole character is
    // dropped.
    constexpr std::size_t Shown = 64;
    if (text.size() <= Shown + 3) return std::string(text);
    std::size_t cut = Shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return std::string(text.substr(0, cut)) + "...";
}

// Positive decimal that fits an int; nothing else.
std::optional<int> ParseSmall(std::string_view text) {
    // At most six digits bounds the value at 999999, so from_chars can never overflow int. "0" is
    // accepted, so each caller sets its own lower bound.
    int value = 0;
    // Requiring a leading digit refuses "+5", "-5" and " 5", which from_chars or a later check
    // would otherwise treat differently.
    if (text.empty() || text.size() > 6 || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12x" is refused rather than read as 12.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Compared lower-cased, so "CSV" and "Json" are accepted.
std::optional<OutputFormat> FormatOf(const std::string& text) {
    const std::string lower = Lower(text);
    if (lower == "csv") return OutputFormat::Csv;
    if (lower == "tsv") return OutputFormat::Tsv;
    if (lower == "json") return OutputFormat::Json;
    if (lower == "jsonl") return OutputFormat::Jsonl;
    return std::nullopt;
}

// "00,01,80,FF" or any subset, in any order and letter case; "" leaves out nothing.
bool ParseExclusions(const std::string& text, Exclusions& excluded, std::string& bad) {
    // Reset first, so a later --exclude replaces an earlier one instead of adding to it.
    excluded = Exclusions{};
    std::size_t start = 0;
    // Empty text skips the loop and excludes nothing. Otherwise start may reach text.size(), so a
    // trailing comma yields an empty item that fails: "00," stops at "" with bad set to it.
    while (start <= text.size() && !text.empty()) {
        // npos from find becomes text.size(), so the last item runs to the end; moving start one
        // past it ends the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = Lower(std::string_view(text).substr(start, comma - start));
        if (item == "00") excluded.no00 = true;
        else if (item == "01") excluded.no01 = true;
        else if (item == "80") excluded.no80 = true;
        else if (item == "ff") excluded.noFF = true;
        else {
            // The offending item is reported in the letter case it was typed, though it was
            // matched lower-cased.
            bad = text.substr(start, comma - start);
            return false;
        }
        start = comma + 1;
    }
    return true;
}

// "WxH" (or "WXH"), each side a small decimal that `usable` accepts.
template <typename Usable>
bool ParseSize(const std::string& text, int& width, int& height, Usable usable) {
    // Lower-casing keeps the length, so the index of the first 'x' in the copy splits the
    // original: "1860X960" splits at 4 into 1860 and 960, while "60x" leaves an empty height that
    // ParseSmall refuses.
    const std::size_t x = Lower(text).find('x');
    if (x == std::string::npos) return false;
    const auto w = ParseSmall(std::string_view(text).substr(0, x));
    const auto h = ParseSmall(std::string_view(text).substr(x + 1));
    if (!w || !h || !usable(*w) || !usable(*h)) return false;
    // Width and height are written only once both sides pass.
    width = *w;
    height = *h;
    return true;
}

// Each pane side a multiple of the unit every cell size divides, so cells never overhang.
bool PaneSideUsable(int side) { return side >= PaneUnit && side <= MaxPaneSide && side % PaneUnit == 0; }
// Plot sides need only fall in the range; unlike pane sides they need not be a multiple of
// anything.
bool PlotSideUsable(int side) { return side >= MinPlotSide && side <= MaxPlotSide; }

std::optional<CellColouring> ColouringOf(const std::string& text) {
    const std::string lower = Lower(text);
    if (lower == "value") return CellColouring::Value;
    if (lower == "class") return CellColouring::Class;
    if (lower == "entropy") return CellColouring::Entropy;
    return std::nullopt;
}

// "auto" becomes 0, the cellSize value the help lists as the default auto; any other size must
// appear in CellSizes after ParseSmall bounds it.
std::optional<int> CellSizeOf(const std::string& text) {
    if (Lower(text) == "auto") return 0;
    const auto size = ParseSmall(text);
    if (size && std::find(CellSizes.begin(), CellSizes.end(), *size) != CellSizes.end()) return size;
    return std::nullopt;
}

// Shared by the --range and --carve messages, so both describe the forms ParseRangeText accepts.
constexpr const char* RangeForms = "START:END or START+LENGTH (decimal, 0x hex, K, M or G), not empty";

// One pass over one argument list: it keeps a reference to args, so it must not outlive them, and
// ParseArguments makes a fresh one per call.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args(args) {}

    ParseResult Run() {
        bool optionsEnded = false;
        // The loop also tests result.Ok(), so nothing after the first failing option is read.
        for (std::size_t i = 0; i < args.size() && result.Ok(); ++i) {
            const std::string& arg = args[i];
            // Empty words, words without a leading dash and the lone dash go to files in the order
            // given, as does every word once "--" has been seen.
            if (optionsEnded || arg.empty() || arg.front() != '-' || arg == StandardStream) {
                result.options.files.push_back(arg);
            } else if (arg == "--") {
                // Only the first "--" is swallowed; a later one is a file name.
                optionsEnded = true;
            } else {
                TakeOption(arg, i);
            }
        }
        // Help and version skip the combination checks, so "--help --legend" shows the help
        // instead of refusing --legend.
        if (result.Ok() && !result.options.help && !result.options.version) CheckCombination();
        return result;
    }

private:
    void TakeOption(const std::string& arg, std::size_t& i) {
        // Only words starting "--" may carry "=value", split at the first '=', so
        // "--find-text=a=b" has the value "a=b". A short option such as "-i=x" keeps the whole
        // word as its name and is unknown.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const auto known = std::find_if(KnownOptions.begin(), KnownOptions.end(),
                                        [&](const OptionName& o) { return o.name == name; });
        if (known == KnownOptions.end()) return Fail("unknown option " + Quoted(name));
        if (known->takes == Takes::Nothing) {
            if (equals != std::string::npos) return Fail("option " + Quoted(name) + " takes no value");
            return TakeFlag(name);
        }
        std::string value;
        // A value after '=' may be empty ("--format=") and is then checked like any other.
        if (equals != std::string::npos) value = arg.substr(equals + 1);
        else if (i + 1 >= args.size()) return Fail("option " + Quoted(name) + " needs a value");
        else value = args[++i];
        // The first value of --carve comes from '=' or the next argument, but the output name
        // always from the argument after it.
        if (known->takes == Takes::TwoValues) {
            // --carve START:END OUT: the second value is always the next argument.
            if (i + 1 >= args.size()) return Fail("option " + Quoted(name) + " needs two values");
            // Advancing i here as well keeps the output name from being read as a file or option.
            return TakeTwoValues(name, value, args[++i]);
        }
        TakeValue(name, value);
    }

    // The range is parsed and stored before the output name is checked; either failure ends the
    // parse.
    void TakeTwoValues(const std::string& name, const std::string& range, const std::string& path) {
        CliOptions& o = result.options;
        if (name == "--carve") {
            o.carveRange = ParseRangeText(range);
            if (!o.carveRange) return Fail("--carve: " + Quoted(range) + " is not " + RangeForms);
            if (path.empty()) return Fail("--carve needs a file name after the range");
            o.carvePath = path;
        }
    }

    // The comma expressions also record the spelling typed, so a later message names "-i" or
    // "--ignore-case" as given. Repeating a flag changes nothing; of --progress and --no-progress
    // the last wins.
    void TakeFlag(const std::string& name) {
        CliOptions& o = result.options;
        if (name == "--help" || name == "-h") o.help = true;
        else if (name == "--version" || name == "-V") o.version = true;
        else if (name == "--counts") o.counts = true;
        else if (name == "--stats") o.stats = true;
        else if (name == "--legend") o.legend = true, seenPatternOption = name;
        else if (name == "--recursive" || name == "-r") o.recursive = true;
        else if (name == "--null" || name == "-0") o.nulSeparated = true, seenNul = name;
        else if (name == "--entropy") o.entropy = true;
        else if (name == "--edges") o.edges = true;
        else if (name == "--carve-nested") o.carveNested = true;
        else if (name == "--progress") o.progress = Progress::On;
        else if (name == "--no-progress") o.progress = Progress::Off;
        else if (name == "--ignore-case" || name == "-i") o.ignoreCase = true, seenIgnoreCase = name;
        else if (name == "--hexdump") o.hexdump = true;
        else if (name == "--signatures") o.signatures = true;
        else if (name == "--digram") o.digram = true;
        else if (name == "--strings") o.strings = true;
    }

    // A repeated option overwrites its earlier value, except that --find and its kin may appear
    // only once and each --yara adds a rule file. Each seen... field is set only after its value
    // passes.
    void TakeValue(const std::string& name, const std::string& value) {
        CliOptions& o = result.options;
        if (name == "--format") {
            const auto format = FormatOf(value);
            if (!format) return Fail("--format: " + Quoted(value) + " is not csv, tsv, json or jsonl");
            o.format = *format;
            seenFormat = true;
        } else if (name == "--exclude") {
            std::string bad;
            if (!ParseExclusions(value, o.excluded, bad))
                return Fail("--exclude: " + Quoted(bad) + " is not one of 00, 01, 80, FF");
            seenExclude = true;
        } else if (name == "--export-histogram" || name == "--export-pattern" || name == "--export-entropy") {
            // The three export names share this check; the conditional picks which member receives
            // the path.
            if (value.empty()) return Fail(name + " needs a file name");
            (name == "--export-histogram" ? o.histogramPath
             : name == "--export-pattern" ? o.patternPath
                                          : o.entropyPlotPath) = value;
        } else if (name == "--block") {
            const auto block = ParseByteNumber(value);
            if (!block || *block < MinEntropyBlock || *block > MaxEntropyBlock)
                return Fail("--block: " + Quoted(value) + " is not a block size from 16 to 1073741824 bytes (decimal or 0x hex)");
            o.blockSize = *block;
            seenBlock = true;
        } else if (name == "--plot") {
            // On a refused size ParseSize leaves plotWidth and plotHeight as they were.
            if (!ParseSize(value, o.plotWidth, o.plotHeight, PlotSideUsable))
                return Fail("--plot: " + Quoted(value) + " is not WIDTHxHEIGHT, each from 200 to 7680");
            seenPlot = true;
        } else if (name == "--colour" || name == "--color") {
            const auto colouring = ColouringOf(value);
            if (!colouring) return Fail(name + ": " + Quoted(value) + " is not value, class or entropy");
            o.colouring = *colouring;
            // The spelling is kept; CheckMap later decides whether --colour belongs to
            // --export-map or counts as a pattern option.
            seenColour = name;
        } else if (name == "--export-map") {
            if (value.empty()) return Fail(name + " needs a file name");
            o.mapPath = value;
        } else if (name == "--layout") {
            const std::string lower = Lower(value);
            if (lower != "hilbert" && lower != "linear") return Fail("--layout: " + Quoted(value) + " is not hilbert or linear");
            // The value was lower-cased before both comparisons, so "Linear" selects the linear
            // layout.
            o.mapLayout = lower == "linear" ? MapLayout::Linear : MapLayout::Hilbert;
            seenLayout = true;
        } else if (name == "--pane") {
            if (!ParseSize(value, o.paneWidth, o.paneHeight, PaneSideUsable))
                return Fail("--pane: " + Quoted(value) + " is not WIDTHxHEIGHT, each a multiple of 60 from 60 to 7680");
            // seenPatternOption keeps only the last pattern option given, the one named if
            // --export-pattern turns out to be absent.
            seenPatternOption = name;
        } else if (name == "--cell") {
            const auto cell = CellSizeOf(value);
            if (!cell) return Fail("--cell: " + Quoted(value) + " is not " + CellSizeChoices());
            o.cellSize = *cell;
            seenPatternOption = name;
        } else if (name == "--palette") {
            const auto item = PaletteItemOf(value);
            if (!item) return Fail("--palette: " + Quoted(value) + " is not " + PaletteChoices());
            o.paletteItem = *item;
            seenPatternOption = name;
        } else if (name == "--page") {
            // Page numbers count from 1, so 0 is refused here, not left to the page planner.
            const auto page = ParseByteNumber(value);
            if (!page || *page < 1) return Fail("--page: " + Quoted(value) + " is not a page number from 1 on");
            o.page = page;
            seenPatternOption = name;
        } else if (name == "--files-from") {
            if (value.empty()) return Fail("--files-from needs a file name (or - for standard input)");
            o.filesFrom = value;
        } else if (name == "--jobs") {
            const auto jobs = ParseSmall(value);
            if (!jobs || *jobs < 1 || *jobs > MaxJobs)
                return Fail("--jobs: " + Quoted(value) + " is not a number from 1 to " + std::to_string(MaxJobs));
            o.jobs = *jobs;
        } else if (name == "--range") {
            o.range = ParseRangeText(value);
            if (!o.range) return Fail("--range: " + Quoted(value) + " is not " + RangeForms);
        } else if (name == "--find" || name == "--find-text" || name == "--find-utf16") {
            // Any second find option fails, even the same one repeated.
            if (o.findKind != FindKind::None) return Fail("only one --find, --find-text or --find-utf16 per run");
            o.findKind = name == "--find" ? FindKind::Hex : name == "--find-text" ? FindKind::Text : FindKind::Utf16;
            o.findText = value;
            findOption = name;
        } else if (name == "--yara" || name == "--carve-signatures") {
            if (value.empty()) return Fail(name + " needs a " + (name == "--yara" ? "rule file" : "folder") + " name");
            // Rule files accumulate; a second --carve-signatures replaces the first folder.
            if (name == "--yara") o.yaraFiles.push_back(value);
            else o.carveSignaturesDir = value;
        } else if (name == "--yara-timeout") {
            // 0 passes ParseSmall and is kept as the message's "no limit"; only the upper bound is
            // checked.
            const auto seconds = ParseSmall(value);
            if (!seconds || *seconds > MaxYaraTimeout)
                return Fail("--yara-timeout: " + Quoted(value) + " is not a number of seconds from 0 (no limit) to " +
                            std::to_string(MaxYaraTimeout));
            o.yaraTimeout = *seconds;
            seenYaraTimeout = true;
        } else if (name == "--export-digram") {
            if (value.empty()) return Fail(name + " needs a file name");
            o.digramPath = value;
        } else if (name == "--scale") {
            const std::string lower = Lower(value);
            if (lower != "log" && lower != "linear") return Fail("--scale: " + Quoted(value) + " is not log or linear");
            o.digramView.scale = lower == "log" ? PairScale::Log : PairScale::Linear;
            seenScale = true;
        } else if (name == "--min-length") {
            const auto length = ParseByteNumber(value);
            if (!length || *length < 1 || *length > MaxStringMinLength)
                return Fail("--min-length: " + Quoted(value) + " is not a number of characters from 1 to " +
                            std::to_string(MaxStringMinLength));
            o.minLength = *length;
            seenStringsOption = name;
        } else if (name == "--encoding") {
            const std::string lower = Lower(value);
            if (lower != "ascii" && lower != "utf16le" && lower != "all")
                return Fail("--encoding: " + Quoted(value) + " is not ascii, utf16le or all");
            // "ascii" sets only the ASCII flag, "utf16le" only the UTF-16 one, "all" both.
            o.stringsAscii = lower != "utf16le";
            o.stringsUtf16 = lower != "ascii";
            seenStringsOption = name;
        } else if (name == "--offset") {
            const auto offset = ParseByteNumber(value);
            if (!offset) return Fail("--offset: " + Quoted(value) + " is not a byte offset (decimal or 0x hex)");
            o.offset = offset;
            seenPatternOption = name;
        }
    }

    // The order of checks matters: a run with --strings, a signature option, a digram option or a
    // byte task is handed to that task's checker and returns, so its messages come first; only
    // plain tables and --export-... runs reach the later checks. Fail keeps the first message, and
    // each check returns as soon as it fails.
    void CheckCombination() {
        CliOptions& o = result.options;
        const bool histogram = !o.histogramPath.empty();
        const bool pattern = !o.patternPath.empty();
        const bool plot = !o.entropyPlotPath.empty();
        const bool map = !o.mapPath.empty();
        const bool find = o.findKind != FindKind::None;
        const bool carve = o.carveRange.has_value();
        // The exports, find and carve are passed in as "another task"; CheckStrings adds the rest.
        if (o.strings) return CheckStrings(histogram || pattern || plot || map || find || carve);
        // Options owned by a task whose checker did not run are refused in the order they are
        // tested.
        if (!seenStringsOption.empty()) return Fail(seenStringsOption + " only applies to --strings");
        if (o.signatures || !o.yaraFiles.empty() || !o.carveSignaturesDir.empty()) return CheckSignatureTask();
        if (seenYaraTimeout) return Fail("--yara-timeout only applies to --yara");
        if (o.carveNested) return Fail("--carve-nested only applies to --carve-signatures");
        if (o.digram || !o.digramPath.empty()) return CheckDigram(find || o.hexdump || carve);
        if (seenScale) return Fail("--scale only applies to --export-digram");
        // CheckMap runs even without --export-map: it then makes --colour a pattern option and
        // refuses --layout.
        if (CheckMap(map)) return;
        if (find || o.hexdump || carve) {
            // Standard streams are checked before the rest, so "-" with --hexdump gets the
            // standard-input message.
            if (CheckStandardStreams()) return;
            return CheckByteTask(find, carve);
        }
        if (!seenIgnoreCase.empty()) return Fail(seenIgnoreCase + " only applies to --find-text and --find-utf16");
        // Of the options that reach this point, only these produce output; without one the run
        // would do nothing.
        if (!o.counts && !o.stats && !o.entropy && !histogram && !pattern && !plot && !map)
            return Fail("nothing to do: give --counts, --stats, --entropy or an --export-... option");
        if (!seenNul.empty() && o.filesFrom.empty()) return Fail(seenNul + " only applies to --files-from");
        if (o.files.empty() && o.filesFrom.empty()) return Fail("no FILE given");
        if (o.entropy && (o.counts || o.stats)) return Fail("--entropy cannot be combined with --counts or --stats");
        if (o.entropy && seenExclude) return Fail("--exclude does not apply to --entropy");
        if (o.edges && !o.entropy) return Fail("--edges only applies to --entropy");
        if (seenBlock && !o.entropy && !plot) return Fail("--block only applies to --entropy and --export-entropy");
        if (seenPlot && !plot && !map)
            return Fail("--plot only applies to --export-entropy, --export-map and --export-digram");
        // Exports take their one file from the list itself; --files-from or --recursive could
        // yield any number.
        if ((histogram || pattern || plot || map) && (o.files.size() != 1 || !o.filesFrom.empty() || o.recursive))
            return Fail("the --export-... options take exactly one FILE");
        if (CheckStandardStreams()) return;
        // Each pair is compared only when its first path is set, so two unset (empty) paths never
        // count as the same file.
        if ((histogram && (o.histogramPath == o.patternPath || o.histogramPath == o.entropyPlotPath)) ||
            (pattern && o.patternPath == o.entropyPlotPath))
            return Fail("two --export-... options name the same file");
        if (!pattern && !seenPatternOption.empty())
            return Fail(seenPatternOption + " only applies to --export-pattern");
        // Both pick where the page starts, so only one may be given.
        if (o.page && o.offset) return Fail("--page and --offset cannot be combined");
        if (seenExclude && !o.counts && !o.stats && !histogram)
            return Fail("--exclude only applies to --counts, --stats, --export-histogram, --digram and --export-digram");
        if (seenFormat && !o.counts && !o.stats && !o.entropy)
            return Fail("--format only applies to --counts, --stats and --entropy");
        if (o.range && histogram) return Fail("--range does not apply to --export-histogram");
    }

    // --export-map and the options only it takes: --layout, and --colour entropy or class
    // (--colour is otherwise the pattern's). True when it failed.
    bool CheckMap(bool map) {
        // Returns bool so CheckCombination can stop on failure; each "Fail(...), true" records the
        // message and reports it in one expression.
        CliOptions& o = result.options;
        // Without a map, --colour is the pattern's option and is refused later unless
        // --export-pattern is given.
        if (!seenColour.empty() && !map) seenPatternOption = seenColour;
        if (!map) {
            if (seenLayout) return Fail("--layout only applies to --export-map"), true;
            return false;
        }
        // 'value' is refused only when --colour was typed, not when the colouring keeps its stored
        // value.
        if (!seenColour.empty() && o.colouring == CellColouring::Value)
            return Fail(seenColour + ": 'value' does not apply to --export-map (entropy or class)"), true;
        if (o.findKind != FindKind::None || o.hexdump || o.carveRange)
            return Fail("--find..., --hexdump and --carve each run alone"), true;
        // mapPath is set here, so an unset other path, being empty, never matches it.
        if (o.mapPath == o.histogramPath || o.mapPath == o.patternPath || o.mapPath == o.entropyPlotPath)
            return Fail("two --export-... options name the same file"), true;
        return false;
    }

    // --find..., --hexdump and --carve: each alone, over the bytes of the files.
    void CheckByteTask(bool find, bool carve) {
        CliOptions& o = result.options;
        // Tables and picture exports cannot share a run with a byte task.
        const bool other = o.counts || o.stats || o.entropy || !o.histogramPath.empty() || !o.patternPath.empty() ||
                           !o.entropyPlotPath.empty();
        // int{} turns each flag into 0 or 1, so two byte tasks together, e.g. --hexdump with
        // --carve, are refused.
        if (other || int{find} + int{o.hexdump} + int{carve} > 1)
            return Fail("--find..., --hexdump and --carve each run alone");
        if (!seenIgnoreCase.empty() && o.findKind != FindKind::Text && o.findKind != FindKind::Utf16)
            return Fail(seenIgnoreCase + " only applies to --find-text and --find-utf16");
        if (!seenNul.empty() && o.filesFrom.empty()) return Fail(seenNul + " only applies to --files-from");
        if (o.files.empty() && o.filesFrom.empty()) return Fail("no FILE given");
        if (!seenPatternOption.empty()) return Fail(seenPatternOption + " only applies to --export-pattern");
        if (seenExclude) return Fail("--exclude only applies to --counts, --stats, --export-histogram, --digram and --export-digram");
        if (seenBlock || seenPlot || o.edges) return Fail("--block, --plot and --edges only apply to --entropy");
        // --find may cover many files; --hexdump and --carve read exactly one.
        if (!find && (o.files.size() != 1 || !o.filesFrom.empty() || o.recursive))
            return Fail(std::string(carve ? "--carve" : "--hexdump") + " takes exactly one FILE");
        if (!find && seenFormat) return Fail("--format does not apply to --hexdump and --carve");
        if (carve && o.range) return Fail("--carve takes its own range, not --range");
        if (!find) return;
        // The pattern is built now, so a bad pattern is a usage error before any file is opened.
        // The case flag is passed inverted, as case-sensitive; the hex form takes none.
        const PatternParse parsed = o.findKind == FindKind::Hex    ? ParseHexPattern(o.findText)
                                    : o.findKind == FindKind::Text ? TextPattern(o.findText, !o.ignoreCase)
                                                                   : Utf16Pattern(o.findText, !o.ignoreCase);
        if (!parsed.Ok())
            return Fail(findOption + ": " + Quoted(PatternStart(o.findText)) + ": " + PatternProblemText(parsed.problem));
        o.pattern = parsed.pattern;
    }

    // --signatures, --yara and --carve-signatures: one scan of each file, alone. The rules
    // alone list only their matches; --carve-signatures alone carves the built-in hits.
    void CheckSignatureTask() {
        CliOptions& o = result.options;
        const bool other = o.counts || o.stats || o.entropy || !o.histogramPath.empty() || !o.patternPath.empty() ||
                           !o.entropyPlotPath.empty() || !o.mapPath.empty() || o.findKind != FindKind::None ||
                           o.hexdump || o.carveRange || o.digram || !o.digramPath.empty();
        if (other) return Fail("--signatures, --yara and --carve-signatures run alone");
        // --carve-signatures without --yara switches on the built-in scan, whose hits it carves;
        // this changes the options before the remaining checks.
        if (o.yaraFiles.empty() && !o.carveSignaturesDir.empty()) o.signatures = true;
        if (seenYaraTimeout && o.yaraFiles.empty()) return Fail("--yara-timeout only applies to --yara");
        if (o.carveNested && o.carveSignaturesDir.empty()) return Fail("--carve-nested only applies to --carve-signatures");
        if (!seenIgnoreCase.empty()) return Fail(seenIgnoreCase + " only applies to --find-text and --find-utf16");
        if (!seenNul.empty() && o.filesFrom.empty()) return Fail(seenNul + " only applies to --files-from");
        if (o.files.empty() && o.filesFrom.empty()) return Fail("no FILE given");
        if (!seenPatternOption.empty()) return Fail(seenPatternOption + " only applies to --export-pattern");
        if (seenExclude)
            return Fail("--exclude only applies to --counts, --stats, --export-histogram, --digram and --export-digram");
        if (seenBlock || seenPlot || o.edges) return Fail("--block, --plot and --edges only apply to --entropy");
        // A "-" among the files and --files-from - each count as one reading of standard input.
        const auto inputs = std::count(o.files.begin(), o.files.end(), StandardStream) + (o.filesFrom == StandardStream ? 1 : 0);
        if (inputs > 1) return Fail("standard input (-) can be read only once");
        // The built-in scan reads standard input once, into a temporary file; the rules, the
        // carving and a range would need the file itself.
        if (std::count(o.files.begin(), o.files.end(), StandardStream) > 0 &&
            (!o.yaraFiles.empty() || !o.carveSignaturesDir.empty() || o.range))
            return Fail("--yara, --carve-signatures and --range need a file, not standard input (-)");
        // Two files could hold a hit at one offset of one type, and carved files are never replaced.
        if (!o.carveSignaturesDir.empty() && (o.files.size() != 1 || !o.filesFrom.empty() || o.recursive))
            return Fail("--carve-signatures takes exactly one FILE");
    }

    // --strings: a table over any number of files, alone.
    void CheckStrings(bool otherTask) {
        // It passes or fails only through Fail; the last check's result is ignored because nothing
        // follows it.
        const CliOptions& o = result.options;
        const bool other = otherTask || o.counts || o.stats || o.entropy || o.hexdump || o.signatures ||
                           !o.yaraFiles.empty() || !o.carveSignaturesDir.empty() || o.digram || !o.digramPath.empty();
        if (other) return Fail("--strings runs alone");
        if (!seenIgnoreCase.empty()) return Fail(seenIgnoreCase + " only applies to --find-text and --find-utf16");
        if (!seenNul.empty() && o.filesFrom.empty()) return Fail(seenNul + " only applies to --files-from");
        if (o.files.empty() && o.filesFrom.empty()) return Fail("no FILE given");
        // --colour is tested separately because CheckMap never runs for --strings, so it was not
        // moved into seenPatternOption.
        if (!seenColour.empty()) return Fail(seenColour + " only applies to --export-pattern and --export-map");
        if (!seenPatternOption.empty()) return Fail(seenPatternOption + " only applies to --export-pattern");
        if (seenExclude)
            return Fail("--exclude only applies to --counts, --stats, --export-histogram, --digram and --export-digram");
        if (seenBlock || seenPlot || o.edges) return Fail("--block, --plot and --edges only apply to --entropy");
        if (seenScale) return Fail("--scale only applies to --export-digram");
        if (seenLayout) return Fail("--layout only applies to --export-map");
        if (seenYaraTimeout) return Fail("--yara-timeout only applies to --yara");
        (void)CheckStandardStreams();
    }

    // --digram (a table over any number of files) and --export-digram (a picture of one),
    // each alone: the pairs of the files' bytes, with or without the four values.
    void CheckDigram(bool byteTask) {
        CliOptions& o = result.options;
        const bool picture = !o.digramPath.empty();
        const bool other = o.counts || o.stats || o.entropy || !o.histogramPath.empty() || !o.patternPath.empty() ||
                           !o.entropyPlotPath.empty() || !o.mapPath.empty() || byteTask;
        // The table and the picture exclude each other as well as every other task.
        if (other || (o.digram && picture)) return Fail("--digram and --export-digram each run alone");
        if (!seenIgnoreCase.empty()) return Fail(seenIgnoreCase + " only applies to --find-text and --find-utf16");
        if (!seenNul.empty() && o.filesFrom.empty()) return Fail(seenNul + " only applies to --files-from");
        if (o.files.empty() && o.filesFrom.empty()) return Fail("no FILE given");
        if (!seenPatternOption.empty()) return Fail(seenPatternOption + " only applies to --export-pattern");
        // --plot is left to the next checks, since it sizes the digram picture.
        if (seenBlock || o.edges) return Fail("--block and --edges only apply to --entropy");
        if (!picture && seenPlot) return Fail("--plot only applies to --export-entropy, --export-map and --export-digram");
        if (!picture && seenScale) return Fail("--scale only applies to --export-digram");
        if (picture && (o.files.size() != 1 || !o.filesFrom.empty() || o.recursive))
            return Fail("--export-digram takes exactly one FILE");
        if (picture && seenFormat) return Fail("--format does not apply to --export-digram");
        if (CheckStandardStreams()) return;
        // Reached only when every check passed: --plot's size becomes the digram picture's,
        // replacing its own size.
        if (seenPlot) {
            o.digramWidth = o.plotWidth;
            o.digramHeight = o.plotHeight;
        }
    }

    // "-" as an input is standard input, read once; as an output, standard output, which
    // holds one thing. True when it failed.
    bool CheckStandardStreams() {
        // Returns true on failure so callers can stop.
        const CliOptions& o = result.options;
        const auto inputs = std::count(o.files.begin(), o.files.end(), StandardStream) +
                            (o.filesFrom == StandardStream ? 1 : 0);
        if (inputs > 1) return Fail("standard input (-) can be read only once"), true;
        // inputs == 1 with filesFrom not "-" means the dash is among the files: these tasks need
        // the file itself, which standard input is not.
        if (inputs == 1 && o.filesFrom != StandardStream && (o.range || o.hexdump || o.carveRange))
            return Fail("--range, --hexdump and --carve need a file, not standard input (-)"), true;
        if (inputs == 1 && o.filesFrom != StandardStream &&
            (!o.patternPath.empty() || !o.entropyPlotPath.empty() || !o.mapPath.empty()))
            return Fail("--export-pattern, --export-entropy and --export-map need a file of known size, not standard input (-)"), true;
        // Each --export-... path of "-" writes to standard output, which can hold only one
        // picture.
        const int outputs = (o.histogramPath == StandardStream ? 1 : 0) + (o.patternPath == StandardStream ? 1 : 0) +
                            (o.entropyPlotPath == StandardStream ? 1 : 0) + (o.mapPath == StandardStream ? 1 : 0);
        if (outputs > 1) return Fail("only one --export-... option can write to standard output (-)"), true;
        // A table also goes to standard output, so it cannot share it with a picture.
        if (outputs == 1 && (o.counts || o.stats || o.entropy))
            return Fail("an --export-... option writing to standard output (-) cannot be combined with a table"), true;
        return false;
    }

    // Only the first message is kept; later calls leave it unchanged, so checks may go on after a
    // failure without replacing it.
    void Fail(std::string message) {
        if (result.Ok()) result.error = std::move(message);
    }

    // Borrowed from the caller of ParseArguments and read, never changed.
    const std::vector<std::string>& args;
    ParseResult result;
    // The last pattern option typed, by its spelling; empty when none was given.
    std::string seenPatternOption;
    // "--null" or "-0" as typed, for the message refusing it without --files-from.
    std::string seenNul;
    // These record options whose stored value cannot show that they were given at all.
    bool seenBlock = false;
    bool seenPlot = false;
    bool seenExclude = false;
    bool seenFormat = false;
    bool seenYaraTimeout = false;
    bool seenScale = false;
    // The spelling of --ignore-case or -i as typed; empty when not given.
    std::string seenIgnoreCase;
    // The find option as typed, to head a message about a bad pattern.
    std::string findOption;
    // "--colour" or "--color" as typed; empty when neither was given.
    std::string seenColour;
    bool seenLayout = false;
    // The last of --min-length and --encoding typed, refused without --strings.
    std::string seenStringsOption;
};

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) { return Parser(args).Run(); }

// True for a known name, and for "name=value" only when that option takes one value: "--counts=1"
// and "--carve=0:9" are not recognised here, though the parser reads "--carve=0:9 out". Unlike
// TakeOption, an unknown word just returns false.
bool IsCommandLineOption(const std::string& arg) {
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    return std::any_of(KnownOptions.begin(), KnownOptions.end(), [&](const OptionName& o) {
        return o.name == name && (equals == std::string::npos || o.takes == Takes::Value);
    });
}

// An empty list or a leading "--" means the desktop program. A first word of a dash and more, even
// an unknown option, selects the command line so it can refuse it; otherwise a known option before
// any "--" does: "a.bin --counts" runs headless, "a.bin -- --counts" does not.
bool WantsCommandLine(const std::vector<std::string>& args) {
    if (args.empty() || args.front() == "--") return false;
    const std::string& first = args.front();
    if (first.size() > 1 && first.front() == '-') return true;
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (IsCommandLineOption(arg)) return true;
    }
    return false;
}

// "-- -name" yields "-name"; a lone "--" or a first "-" yields nothing; otherwise the first word,
// with the rest left out.
std::string DesktopArgument(const std::vector<std::string>& args) {
    if (args.empty()) return {};
    if (args.front() == "--") return args.size() > 1 ? args[1] : std::string{};
    if (args.front() == "-") return {};  // no file is called "-" here: it names none
    return args.front();
}

std::optional<ByteRange> ParseRangeText(const std::string& text) {
    // Hex with 0x and K, M or G suffixes are allowed here, unlike ParseByteNumber.
    constexpr OffsetGrammar Grammar{.hexPrefix = true, .sizeSuffix = true};
    // The split is at the first ':' or '+', so "16:48" and "0x10+32" both give bytes 16 to 48.
    const std::size_t split = text.find_first_of(":+");
    if (split == std::string::npos) return std::nullopt;
    const std::string_view whole(text);
    const auto start = ParseOffsetText(whole.substr(0, split), Grammar);
    const auto second = ParseOffsetText(whole.substr(split + 1), Grammar);
    if (!start || !second) return std::nullopt;
    // Tested before adding, so a START+LENGTH whose end would pass the int64_t maximum is refused
    // instead of wrapping.
    if (text[split] == '+' && *second > std::numeric_limits<std::int64_t>::max() - *start) return std::nullopt;
    const ByteRange range{*start, text[split] == '+' ? *start + *second : *second};
    // A range that ByteRange calls empty is refused, as RangeForms says.
    if (range.Empty()) return std::nullopt;
    return range;
}

std::optional<std::int64_t> ParseByteNumber(const std::string& text) {
    // No size suffix here, so "4K" is refused as a page, offset, block or length.
    constexpr OffsetGrammar ByteNumberForms{.hexPrefix = true};  // 123 or 0x7B, and nothing too large
    return ParseOffsetText(std::string_view(text), ByteNumberForms);
}
