#pragma once
// The headless command line: which arguments ask for it, and what they ask. No GUI, no
// file access: the result is a plain description that cli.cpp carries out.

#include "core/byte_range.h"
#include "core/report.h"
#include "engine/byte_count.h"
#include "engine/byte_pattern.h"
#include "engine/entropy_profile.h"
#include "engine/string_runs.h"
#include "map/space_curve.h"
#include "viewkit/cell_colours.h"
#include "pattern/page_geometry.h"
#include "pairs/pair_view.h"
#include "viewkit/palettes.h"
#include "profile/plot_size.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int DefaultPaneWidth = 1860;    // the pane of a 1920 x 1080 screen
constexpr int DefaultPaneHeight = 960;
constexpr int MaxPaneSide = 7680;         // keeps one page picture under 240 MB

constexpr int MaxJobs = 256;
constexpr int DefaultYaraTimeout = 60;
constexpr int MaxYaraTimeout = 86400;

enum class Progress { Auto, On, Off };  // Auto: on a terminal, once a run takes a while

// How the pattern of --find, --find-text or --find-utf16 is written.
enum class FindKind { None, Hex, Text, Utf16 };

struct CliOptions {
    bool help = false;
    bool version = false;
    bool counts = false;
    bool stats = false;
    OutputFormat format = OutputFormat::Csv;
    Exclusions excluded{};              // none unless --exclude names some
    std::string histogramPath;          // empty: no histogram picture
    std::string patternPath;            // empty: no pattern picture
    int paneWidth = DefaultPaneWidth;
    int paneHeight = DefaultPaneHeight;
    int cellSize = 0;                   // 0 = auto
    int paletteItem = DefaultPaletteItem;
    bool legend = false;
    CellColouring colouring = CellColouring::Value;
    std::optional<std::int64_t> page;   // 1-based
    std::optional<std::int64_t> offset; // bytes
    bool entropy = false;               // the entropy profile table
    bool edges = false;                 // only its edges
    std::int64_t blockSize = 0;         // 0: the default for each file's size
    std::string entropyPlotPath;        // empty: no profile picture
    int plotWidth = DefaultPlotWidth;
    int plotHeight = DefaultPlotHeight;
    std::vector<std::string> files;     // raw bytes, as given
    bool recursive = false;             // folders among the files are walked
    std::string filesFrom;              // a list of further files ("-": standard input); empty: none
    bool nulSeparated = false;          // the list's names end with NUL, not with a line break
    int jobs = 0;                       // files counted at a time; 0 = as many as usable processors
    Progress progress = Progress::Auto;
    std::optional<ByteRange> range;     // --range: only these bytes of each file
    FindKind findKind = FindKind::None; // --find...: list where the pattern occurs
    std::string findText;               // the pattern as given
    bool ignoreCase = false;            // text patterns match letters A-Z in either case
    BytePattern pattern;                // findText read as findKind says
    bool hexdump = false;               // the rows of a hex dump
    std::string mapPath;                // --export-map: empty: no map picture
    MapLayout mapLayout = MapLayout::Hilbert;
    std::optional<ByteRange> carveRange; // --carve: these bytes ...
    std::string carvePath;               // ... copied to this file
    bool signatures = false;             // --signatures: the embedded files found by their signatures
    std::vector<std::string> yaraFiles;  // --yara: rule files whose matches are listed too
    int yaraTimeout = DefaultYaraTimeout; // seconds a file's YARA scan may take; 0: no limit
    std::string carveSignaturesDir;      // --carve-signatures: each hit of known size copied here
    bool carveNested = false;            // --carve-nested: hits inside a hit carved are copied too
    bool digram = false;                 // the count of every byte pair that occurs
    std::string digramPath;              // the byte-pairs grid as a picture; empty: none
    PairView digramView;                 // its scale; its exclusions are `excluded`
    int digramWidth = DefaultPairPictureSide;   // its size: --plot's when given
    int digramHeight = DefaultPairPictureSide;
    bool strings = false;                // --strings: the printable runs
    std::int64_t minLength = DefaultStringMinLength;  // characters a run needs at least
    bool stringsAscii = true;            // --encoding: the runs of single bytes ...
    bool stringsUtf16 = true;            // ... and of UTF-16LE units
};

struct ParseResult {
    CliOptions options;
    std::string error;  // one line naming the problem; empty when the arguments are usable
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

// Parses the arguments after the program name. Options may come before, between or
// after the files; "--" ends the options; "--name=value" and "--name value" both work.
// With --help or --version nothing else is checked beyond the options being known.
[[nodiscard]] ParseResult ParseArguments(const std::vector<std::string>& args);

// True when the program runs headless and never brings up a window: the first argument
// starts with '-' (but is neither "-" nor "--"), or an argument before the first "--" is
// one of the command line's own options ("--counts", "--format=json", "-V", ...).
// Otherwise the desktop program starts and looks at its first argument only.
[[nodiscard]] bool WantsCommandLine(const std::vector<std::string>& args);

// True when `arg` is one of the command line's options, alone or as "--name=value".
[[nodiscard]] bool IsCommandLineOption(const std::string& arg);

// The file the desktop program opens: the first argument, or the one after a leading
// "--" (so a file called "-name" can be opened); empty when there is none or it is "-".
[[nodiscard]] std::string DesktopArgument(const std::vector<std::string>& args);

// A run of bytes as --range and --carve take it: "START:END" (END excluded) or
// "START+LENGTH", each number decimal, 0x hex, or either with a K, M or G suffix (1024,
// 1024², 1024³). Nothing for anything else, an empty or inverted range, or an end beyond
// 63 bits.
[[nodiscard]] std::optional<ByteRange> ParseRangeText(const std::string& text);

// Number of the form 123 or 0x7B (no sign, no blanks, fits in 63 bits): the forms of
// core/offset_text.h that --block, --page and --offset take.
[[nodiscard]] std::optional<std::int64_t> ParseByteNumber(const std::string& text);
