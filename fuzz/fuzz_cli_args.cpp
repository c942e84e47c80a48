// The command-line parser over any argument list (NUL-separated in the input): it never
// fails to answer, and what it accepts is usable as it stands: one thing to do and a file
// for it, a pane made of whole 60-pixel units, a cell size the list offers, a palette that
// exists, a page from 1 on; every argument that is no option ends up a file, in order;
// numbers read back as the text they came from; standard input (-) read at most once and
// by a mode that streams (never by one that needs a size or goes back); no two outputs one
// spelling, nor two standard output (-); two outputs that lead to one file, however spelled,
// refused before the run; every message one line.

#include "cli/cli_args.h"
#include "cli/cli_outputs.h"
#include "fuzz_check.h"
#include "pattern/page_geometry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace {

// The digits of a number the parser accepted, as they were typed: prefix and leading
// zeros gone, lower case.
std::string Canonical(std::string text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A message on standard error is one line: no control character, whatever the arguments held.
bool OneLine(const std::string& message) {
    return std::none_of(message.begin(), message.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// A name in the working folder however it is spelled ("a", "./a", ".//a", "././a"): the name
// alone; empty for anything else (another folder, a name that is no file's).
std::string NameHere(std::string path) {
    while (path.rfind("./", 0) == 0) {
        path.erase(0, 2);
        path.erase(0, std::min(path.find_first_not_of('/'), path.size()));
    }
    if (path.empty() || path == "." || path == ".." || path == "-" || path.find('/') != std::string::npos) return {};
    return path;
}

// How many of the next arguments an option takes as its values: 0, 1, or 2 (--carve), as
// the parser's own complaint about an option left without them says.
int ValuesTaken(const std::string& option) {
    if (option.find('=') != std::string::npos) return 0;
    if (ParseArguments({option}).error.find("needs a value") == std::string::npos) return 0;
    return ParseArguments({option, "0:1"}).error.find("needs two values") == std::string::npos ? 1 : 2;
}

void CheckByteNumber(const std::string& text) {
    const auto value = ParseByteNumber(text);
    if (!value) return;
    FUZZ_CHECK(*value >= 0);
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char digits[32];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *value, hex ? 16 : 10);
    FUZZ_CHECK(ec == std::errc{});
    FUZZ_CHECK(Canonical(text) == std::string(digits, end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; start <= input.size() && args.size() < 16;) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        args.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    const ParseResult parsed = ParseArguments(args);
    const CliOptions& o = parsed.options;
    if (parsed.Ok()) {
        const bool byteTask = o.findKind != FindKind::None || o.hexdump || o.carveRange.has_value();
        const bool scan = o.signatures || !o.yaraFiles.empty() || !o.carveSignaturesDir.empty();
        const bool pictures = !o.histogramPath.empty() || !o.patternPath.empty() || !o.entropyPlotPath.empty() ||
                              !o.mapPath.empty() || !o.digramPath.empty();
        const bool action = o.counts || o.stats || o.entropy || o.digram || o.strings || pictures || byteTask || scan;
        FUZZ_CHECK(o.help || o.version || (action && (!o.files.empty() || !o.filesFrom.empty())));
        FUZZ_CHECK(o.blockSize == 0 || (o.blockSize >= MinEntropyBlock && o.blockSize <= MaxEntropyBlock));
        FUZZ_CHECK(o.plotWidth >= MinPlotSide && o.plotWidth <= MaxPlotSide);
        FUZZ_CHECK(o.plotHeight >= MinPlotSide && o.plotHeight <= MaxPlotSide);
        FUZZ_CHECK(o.jobs >= 0 && o.jobs <= MaxJobs);
        FUZZ_CHECK(o.minLength >= 1 && o.minLength <= MaxStringMinLength);
        FUZZ_CHECK(o.stringsAscii || o.stringsUtf16);
        FUZZ_CHECK(o.help || o.version || !o.edges || o.entropy);
        FUZZ_CHECK(o.paneWidth >= 60 && o.paneWidth <= MaxPaneSide && o.paneWidth % PaneUnit == 0);
        FUZZ_CHECK(o.paneHeight >= 60 && o.paneHeight <= MaxPaneSide && o.paneHeight % PaneUnit == 0);
        FUZZ_CHECK(o.cellSize == 0 || std::find(CellSizes.begin(), CellSizes.end(), o.cellSize) != CellSizes.end());
        FUZZ_CHECK(o.paletteItem >= 0 && o.paletteItem <= 4);
        FUZZ_CHECK(!o.page || *o.page >= 1);
        FUZZ_CHECK(!o.offset || *o.offset >= 0);
        // A range is never empty or inverted; a find has a pattern of bytes it can search for.
        FUZZ_CHECK(!o.range || (o.range->start >= 0 && o.range->start < o.range->end));
        FUZZ_CHECK(!o.carveRange || (o.carveRange->start >= 0 && o.carveRange->start < o.carveRange->end));
        if (!o.help && !o.version) {
            FUZZ_CHECK(!(o.page && o.offset));
            // The byte tasks run alone; --hexdump and --carve over exactly one file.
            FUZZ_CHECK(int{o.findKind != FindKind::None} + int{o.hexdump} + int{o.carveRange.has_value()} <= 1);
            if (byteTask) FUZZ_CHECK(!(o.counts || o.stats || o.entropy || !o.histogramPath.empty()));
            if (o.findKind != FindKind::None)
                FUZZ_CHECK(!o.pattern.Empty() && o.pattern.Size() <= MaxPatternBytes);
            if (o.hexdump || o.carveRange) FUZZ_CHECK(o.files.size() == 1 && o.filesFrom.empty() && !o.recursive);
            if (o.carveRange) FUZZ_CHECK(!o.carvePath.empty() && !o.range);
            if (o.ignoreCase) FUZZ_CHECK(o.findKind == FindKind::Text || o.findKind == FindKind::Utf16);
            // Files come from arguments that are no option (an option's value is not one), in
            // order, and everything after "--" is a file.
            // A "--" that is an option's value ("--export-map --") ends nothing.
            std::vector<std::string> plain, afterEnd;
            bool ended = false;
            int values = 0;
            for (const std::string& arg : args) {
                if (ended) afterEnd.push_back(arg);
                if (!ended && values > 0) --values;
                else if (ended || arg.empty() || arg.front() != '-' || arg == "-") plain.push_back(arg);
                else if (arg == "--") ended = true;
                else values = ValuesTaken(arg);
            }
            std::size_t matched = 0;
            for (const std::string& arg : plain)
                if (matched < o.files.size() && o.files[matched] == arg) ++matched;
            FUZZ_CHECK(matched == o.files.size());
            // Standard input read once, by a mode that streams; two outputs never one
            // spelling, at most one of them standard output, and then no table beside it.
            const auto stdinUses = std::count(o.files.begin(), o.files.end(), "-") + (o.filesFrom == "-" ? 1 : 0);
            FUZZ_CHECK(stdinUses <= 1);
            // Standard input only where the mode streams: no export that needs a size, and
            // nothing that goes back (a range, the hex dump, a carve, the rules, carving hits).
            if (std::count(o.files.begin(), o.files.end(), "-") > 0) {
                FUZZ_CHECK(o.patternPath.empty() && o.entropyPlotPath.empty() && o.mapPath.empty());
                FUZZ_CHECK(!o.range && !o.hexdump && !o.carveRange);
                FUZZ_CHECK(o.yaraFiles.empty() && o.carveSignaturesDir.empty());
            }
            const std::string outputs[] = {o.histogramPath, o.patternPath, o.entropyPlotPath, o.mapPath};
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j) FUZZ_CHECK(outputs[i].empty() || outputs[i] != outputs[j]);
            FUZZ_CHECK(std::count(std::begin(outputs), std::end(outputs), "-") <= 1);
            if (std::count(std::begin(outputs), std::end(outputs), "-") > 0)
                FUZZ_CHECK(!o.counts && !o.stats && !o.entropy);
            // Spelled apart but one file: refused before anything is read or written. The names
            // are looked up in the working folder, which exists, and only read.
            const std::string written[] = {o.histogramPath, o.patternPath, o.entropyPlotPath, o.mapPath,
                                           o.digramPath, o.carvePath};
            bool collide = false;
            for (int i = 0; i < 6; ++i)
                for (int j = i + 1; j < 6; ++j)
                    collide = collide || (!NameHere(written[i]).empty() && NameHere(written[i]) == NameHere(written[j]));
            const auto refusal = OutputFiles::Refusal(o);
            if (collide) FUZZ_CHECK(refusal && refusal->status == ExitUsageError);
            if (refusal) FUZZ_CHECK(refusal->status == ExitUsageError && OneLine(refusal->message));
            FUZZ_CHECK(o.files.size() >= afterEnd.size() &&
                       std::equal(afterEnd.begin(), afterEnd.end(), o.files.end() - static_cast<long>(afterEnd.size())));
        }
    } else {
        FUZZ_CHECK(!parsed.error.empty() && OneLine(parsed.error));
    }

    // Headless with a leading option, or one of the command line's own before "--"; else
    // the desktop program with the first argument, or the one after a leading "--".
    bool headless = !args.empty() && args.front() != "--" && args.front().size() > 1 && args.front().front() == '-';
    for (std::size_t i = 0; i < args.size() && !headless && !(i == 0 && args[0] == "--"); ++i) {
        if (args[i] == "--") break;
        headless = IsCommandLineOption(args[i]);
    }
    FUZZ_CHECK(WantsCommandLine(args) == headless);
    const std::string desktop = DesktopArgument(args);
    if (!args.empty() && args.front() == "--") FUZZ_CHECK(desktop == (args.size() > 1 ? args[1] : std::string()));
    else if (!args.empty() && args.front() == "-") FUZZ_CHECK(desktop.empty());
    else FUZZ_CHECK(desktop == (args.empty() ? std::string() : args.front()));

    for (const std::string& arg : args) {
        CheckByteNumber(arg);
        // A range read back: its end as START+LENGTH gives the same range as START:END.
        if (const auto range = ParseRangeText(arg)) {
            FUZZ_CHECK(range->start >= 0 && range->start < range->end);
            FUZZ_CHECK(ParseRangeText(std::to_string(range->start) + ':' + std::to_string(range->end)) == range);
            FUZZ_CHECK(ParseRangeText(std::to_string(range->start) + '+' + std::to_string(range->Length())) == range);
        }
    }
    return 0;
}
