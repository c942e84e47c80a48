#include "cli/cli_args.h"

#include "core/offset_text.h"
#include "pattern/page_geometry.h"
#include "pattern/palettes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view StandardStream = "-";

enum class Takes { Nothing, Value };

struct OptionName {
    std::string_view name;
    Takes takes;
};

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
    {"--color", Takes::Value},
});

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

// Positive decimal that fits an int; nothing else.
std::optional<int> ParseSmall(std::string_view text) {
    int value = 0;
    if (text.empty() || text.size() > 6 || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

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
    excluded = Exclusions{};
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = Lower(std::string_view(text).substr(start, comma - start));
        if (item == "00") excluded.no00 = true;
        else if (item == "01") excluded.no01 = true;
        else if (item == "80") excluded.no80 = true;
        else if (item == "ff") excluded.noFF = true;
        else {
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
    const std::size_t x = Lower(text).find('x');
    if (x == std::string::npos) return false;
    const auto w = ParseSmall(std::string_view(text).substr(0, x));
    const auto h = ParseSmall(std::string_view(text).substr(x + 1));
    if (!w || !h || !usable(*w) || !usable(*h)) return false;
    width = *w;
    height = *h;
    return true;
}

// Each pane side a multiple of the unit every cell size divides, so cells never overhang.
bool PaneSideUsable(int side) { return side >= PaneUnit && side <= MaxPaneSide && side % PaneUnit == 0; }
bool PlotSideUsable(int side) { return side >= MinPlotSide && side <= MaxPlotSide; }

std::optional<CellColouring> ColouringOf(const std::string& text) {
    const std::string lower = Lower(text);
    if (lower == "value") return CellColouring::Value;
    if (lower == "class") return CellColouring::Class;
    if (lower == "entropy") return CellColouring::Entropy;
    return std::nullopt;
}

std::optional<int> CellSizeOf(const std::string& text) {
    if (Lower(text) == "auto") return 0;
    const auto size = ParseSmall(text);
    if (size && std::find(CellSizes.begin(), CellSizes.end(), *size) != CellSizes.end()) return size;
    return std::nullopt;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args(args) {}

    ParseResult Run() {
        bool optionsEnded = false;
        for (std::size_t i = 0; i < args.size() && result.Ok(); ++i) {
            const std::string& arg = args[i];
            if (optionsEnded || arg.empty() || arg.front() != '-' || arg == StandardStream) {
                result.options.files.push_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else {
                TakeOption(arg, i);
            }
        }
        if (result.Ok() && !result.options.help && !result.options.version) CheckCombination();
        return result;
    }

private:
    void TakeOption(const std::string& arg, std::size_t& i) {
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const auto known = std::find_if(KnownOptions.begin(), KnownOptions.end(),
                                        [&](const OptionName& o) { return o.name == name; });
        if (known == KnownOptions.end()) return Fail("unknown option " + Quoted(name));
        if (known->takes == Takes::Nothing) {
            if (equals != std::string::npos) return Fail("option " + Quoted(name) + " takes no value");
            return TakeFlag(name);
        }
        if (equals != std::string::npos) return TakeValue(name, arg.substr(equals + 1));
        if (i + 1 >= args.size()) return Fail("option " + Quoted(name) + " needs a value");
        TakeValue(name, args[++i]);
    }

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
        else if (name == "--progress") o.progress = Progress::On;
        else if (name == "--no-progress") o.progress = Progress::Off;
    }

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
            if (!ParseSize(value, o.plotWidth, o.plotHeight, PlotSideUsable))
                return Fail("--plot: " + Quoted(value) + " is not WIDTHxHEIGHT, each from 200 to 7680");
            seenPlot = true;
        } else if (name == "--colour" || name == "--color") {
            const auto colouring = ColouringOf(value);
            if (!colouring) return Fail(name + ": " + Quoted(value) + " is not value, class or entropy");
            o.colouring = *colouring;
            seenPatternOption = name;
        } else if (name == "--pane") {
            if (!ParseSize(value, o.paneWidth, o.paneHeight, PaneSideUsable))
                return Fail("--pane: " + Quoted(value) + " is not WIDTHxHEIGHT, each a multiple of 60 from 60 to 7680");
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
        } else if (name == "--offset") {
            const auto offset = ParseByteNumber(value);
            if (!offset) return Fail("--offset: " + Quoted(value) + " is not a byte offset (decimal or 0x hex)");
            o.offset = offset;
            seenPatternOption = name;
        }
    }

    void CheckCombination() {
        const CliOptions& o = result.options;
        const bool histogram = !o.histogramPath.empty();
        const bool pattern = !o.patternPath.empty();
        const bool plot = !o.entropyPlotPath.empty();
        if (!o.counts && !o.stats && !o.entropy && !histogram && !pattern && !plot)
            return Fail("nothing to do: give --counts, --stats, --entropy or an --export-... option");
        if (!seenNul.empty() && o.filesFrom.empty()) return Fail(seenNul + " only applies to --files-from");
        if (o.files.empty() && o.filesFrom.empty()) return Fail("no FILE given");
        if (o.entropy && (o.counts || o.stats)) return Fail("--entropy cannot be combined with --counts or --stats");
        if (o.entropy && seenExclude) return Fail("--exclude does not apply to --entropy");
        if (o.edges && !o.entropy) return Fail("--edges only applies to --entropy");
        if (seenBlock && !o.entropy && !plot) return Fail("--block only applies to --entropy and --export-entropy");
        if (seenPlot && !plot) return Fail("--plot only applies to --export-entropy");
        if ((histogram || pattern || plot) && (o.files.size() != 1 || !o.filesFrom.empty() || o.recursive))
            return Fail("the --export-... options take exactly one FILE");
        if (CheckStandardStreams()) return;
        if ((histogram && (o.histogramPath == o.patternPath || o.histogramPath == o.entropyPlotPath)) ||
            (pattern && o.patternPath == o.entropyPlotPath))
            return Fail("two --export-... options name the same file");
        if (!pattern && !seenPatternOption.empty())
            return Fail(seenPatternOption + " only applies to --export-pattern");
        if (o.page && o.offset) return Fail("--page and --offset cannot be combined");
        if (seenExclude && !o.counts && !o.stats && !histogram)
            return Fail("--exclude only applies to --counts, --stats and --export-histogram");
        if (seenFormat && !o.counts && !o.stats && !o.entropy)
            return Fail("--format only applies to --counts, --stats and --entropy");
    }

    // "-" as an input is standard input, read once; as an output, standard output, which
    // holds one thing. True when it failed.
    bool CheckStandardStreams() {
        const CliOptions& o = result.options;
        const auto inputs = std::count(o.files.begin(), o.files.end(), StandardStream) +
                            (o.filesFrom == StandardStream ? 1 : 0);
        if (inputs > 1) return Fail("standard input (-) can be read only once"), true;
        if (inputs == 1 && o.filesFrom != StandardStream && (!o.patternPath.empty() || !o.entropyPlotPath.empty()))
            return Fail("--export-pattern and --export-entropy need a file of known size, not standard input (-)"), true;
        const int outputs = (o.histogramPath == StandardStream ? 1 : 0) + (o.patternPath == StandardStream ? 1 : 0) +
                            (o.entropyPlotPath == StandardStream ? 1 : 0);
        if (outputs > 1) return Fail("only one --export-... option can write to standard output (-)"), true;
        if (outputs == 1 && (o.counts || o.stats || o.entropy))
            return Fail("an --export-... option writing to standard output (-) cannot be combined with a table"), true;
        return false;
    }

    void Fail(std::string message) {
        if (result.Ok()) result.error = std::move(message);
    }

    const std::vector<std::string>& args;
    ParseResult result;
    std::string seenPatternOption;
    std::string seenNul;
    bool seenBlock = false;
    bool seenPlot = false;
    bool seenExclude = false;
    bool seenFormat = false;
};

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) { return Parser(args).Run(); }

bool IsCommandLineOption(const std::string& arg) {
    const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    return std::any_of(KnownOptions.begin(), KnownOptions.end(), [&](const OptionName& o) {
        return o.name == name && (equals == std::string::npos || o.takes == Takes::Value);
    });
}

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

std::string DesktopArgument(const std::vector<std::string>& args) {
    if (args.empty()) return {};
    if (args.front() == "--") return args.size() > 1 ? args[1] : std::string{};
    if (args.front() == "-") return {};  // no file is called "-" here: it names none
    return args.front();
}

std::optional<std::int64_t> ParseByteNumber(const std::string& text) {
    constexpr OffsetGrammar ByteNumberForms{.hexPrefix = true};  // 123 or 0x7B, and nothing too large
    return ParseOffsetText(std::string_view(text), ByteNumberForms);
}
