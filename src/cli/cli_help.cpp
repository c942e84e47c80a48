/*
 * Builds the help text, with a helper that wraps a long paragraph at blanks. Most of the text is
 * literal. The cell sizes, the palette names and default palette, and the edge-threshold paragraph
 * come from other code, so these parts follow that code without being edited here. The paragraph
 * is wrapped to 78 columns to fit among the fixed-width lines around it.
 */
#include "cli/cli_help.h"

#include "engine/entropy_profile.h"
#include "pattern/page_geometry.h"
#include "viewkit/palettes.h"

namespace {

// `text` broken into lines of at most `width` characters, at blanks.
std::string Wrapped(const std::string& text, std::size_t width) {
    // Wrapping works by walking the text once. It remembers the latest blank and cuts there as
    // soon as the current line reaches `width`.
    std::string wrapped;
    // The index where the current output line begins in `text`.
    std::size_t lineStart = 0;
    // npos means no blank has been seen since the last cut, so no cut is possible yet.
    std::size_t lastBlank = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') lastBlank = i;
        // The check runs at every index, so it first fires when the line holds exactly `width`
        // characters. Requiring lastBlank > lineStart rules out an empty line at a doubled blank.
        // A word longer than `width` cannot be cut and stays whole, ending at the next blank. For
        // example, with width 10, "aaa bbb ccc ddd" fires at index 10 with the blank at 7.
        if (i - lineStart >= width && lastBlank != std::string::npos && lastBlank > lineStart) {
            // The blank itself is dropped: in the example "aaa bbb\n" is emitted, and the next
            // line starts at index 8.
            wrapped += text.substr(lineStart, lastBlank - lineStart) + '\n';
            lineStart = lastBlank + 1;
            // After a cut, lineStart can be i + 1, which makes i - lineStart wrap around on the
            // next check. Resetting lastBlank keeps that check false until a new blank is seen.
            lastBlank = std::string::npos;
        }
    }
    // The rest is always appended with a final newline, so the example yields "aaa bbb\nccc ddd\n"
    // and empty text yields "\n".
    return wrapped + text.substr(lineStart) + '\n';
}

}  // namespace

// Adjacent string literals join into one at compile time. The operator + calls splice in the
// run-time parts: the cell size choices, the palette choices and the name of the default palette,
// and the wrapped edge-threshold paragraph. Every other value in the text, including limits,
// defaults and exit codes, is written out by hand. Its numbers therefore have to be changed
// together with the code that uses them.
std::string HelpText() {
    // Option names are padded so their descriptions begin at one column, and continuation lines
    // are indented to it. New entries have to keep that alignment by hand. On the --find line,
    // exit statuses 1 and 2 are the values of ExitNoHit and ExitSearchError in cli_find.h.
    return "Usage: quarvel [OPTIONS] [--] [FILE...]\n"
           "Shows what is inside a file from its raw bytes.\n"
           "\n"
           "Without options the desktop program starts and opens the first FILE; any\n"
           "further argument is ignored, '-' names no file, and 'quarvel -- -name' opens\n"
           "a file called -name. When the first argument is an option, or one of the\n"
           "options below comes before any '--', Quarvel needs no display and writes to\n"
           "standard output or to the files named. A FILE of '-' is standard input\n"
           "(--counts, --stats, --entropy, --digram, --find..., --strings, --signatures,\n"
           "--export-histogram, --export-digram), an OUT of '-' standard output.\n"
           "\n"
           "Tables:\n"
           "  --counts                the 256 byte counts of each FILE as a table\n"
           "  --stats                 size, entropy (bits per byte), most frequent value and\n"
           "                          its count, distinct values, chi-square against a\n"
           "                          uniform spread and mean of the bytes of each FILE\n"
           "  --entropy               the entropy profile: offset,size,entropy of each block\n"
           "  --digram                the byte pairs: first,second,count for every pair of\n"
           "                          neighbouring bytes that occurs (values in decimal)\n"
           "  --block N               block size of the profile, 16 to 2^30 bytes (default:\n"
           "                          the smallest power of two from 1024 giving at most\n"
           "                          2048 blocks; 65536 for standard input)\n"
           "  --edges                 with --entropy, only the offsets where the entropy\n"
           "                          rises into or falls out of the high range (below)\n"
           "  --format FORMAT         csv, tsv, json or jsonl (one object per line, per file\n"
           "                          or per block) (default csv)\n"
           "  --exclude LIST          leave out any of the values 00,01,80,FF (default none);\n"
           "                          for the byte pairs, every pair holding one of them\n"
           "  --range RANGE           only the bytes START:END (END excluded) or\n"
           "                          START+LENGTH of each FILE, for --counts, --stats,\n"
           "                          --entropy, --digram, --export-digram, --find...,\n"
           "                          --strings, --signatures, --hexdump, --export-pattern,\n"
           "                          --export-entropy and --export-map; numbers decimal,\n"
           "                          0x hex, or with K, M or G (x1024, x1024^2, x1024^3);\n"
           "                          the offsets printed stay those of the file\n"
           "\n"
           "Bytes:\n"
           "  --find HEX              the offset of every hit of hex bytes, ?? for any byte\n"
           "                          (\"7F 45 4C 46\", \"1F8B08??\"); exit 0 with a hit, 1\n"
           "                          without, 2 when a file cannot be searched\n"
           "  --find-text TEXT        the same for TEXT as UTF-8 bytes\n"
           "  --find-utf16 TEXT       the same for TEXT as UTF-16LE\n"
           "  -i, --ignore-case       letters A-Z of a text match either case\n"
           "  --hexdump               the rows of one FILE (or its --range) as hexdump -C -v\n"
           "  --carve RANGE OUT       copy those bytes of one FILE to OUT, whole or not at all\n"
           "\n"
           "Strings:\n"
           "  --strings               the printable runs: offset,encoding,length,text, as\n"
           "                          strings -a -t d finds them (20h-7Eh and TAB; ascii, or\n"
           "                          utf16le: each such byte followed by 00h); length in\n"
           "                          characters, text up to its first 4096\n"
           "  --min-length N          characters a run needs at least (default 4)\n"
           "  --encoding WHICH        ascii, utf16le or all (default all)\n"
           "\n"
           "Embedded files:\n"
           "  --signatures            offset,type,size,confidence,description of every file\n"
           "                          or file system found by its signature (gzip, xz, zip,\n"
           "                          PNG, ELF, PE, squashfs, ext4, FAT, GPT, tar, ...)\n"
           "  --yara RULES            add the matches of the YARA rules in RULES (repeatable);\n"
           "                          alone, only the rule matches are listed\n"
           "  --yara-timeout SECONDS  stop the rules on a file after SECONDS, with a note\n"
           "                          (default 60, 0 no limit)\n"
           "  --carve-signatures DIR  copy each hit of known size of one FILE into the\n"
           "                          existing DIR as OFFSET.TYPE (hex offset), never over\n"
           "                          a file that exists; alone, carves --signatures\n"
           "\n"
           "Many files:\n"
           "  -r, --recursive         walk the folders among the FILEs (links to folders are\n"
           "                          not followed; FIFOs, devices and sockets are skipped)\n"
           "  --files-from LIST       read more FILEs from LIST, one per line ('-': stdin)\n"
           "  -0, --null              names in LIST end with NUL instead\n"
           "                          (entries over 65536 bytes are reported and passed by)\n"
           "  --jobs N                files read at a time (default: usable processors)\n"
           "  --progress, --no-progress  the progress line on standard error (default: on\n"
           "                          a terminal, after a second)\n"
           "\n"
           "Pictures (each of exactly one FILE):\n"
           "  --export-histogram OUT  the byte-frequency graph as a 515x269 PNG\n"
           "  --export-entropy OUT    the entropy profile as a PNG plot\n"
           "  --plot WxH              size of that plot or map, each side 200 to 7680\n"
           "                          (default 1024x300), or of the byte-pairs grid\n"
           "                          (default 512x512)\n"
           "  --export-map OUT        the overview map of the file (or its --range) as a\n"
           "                          PNG: each pixel a run of its bytes, legend below\n"
           "  --layout HOW            the map's walk: hilbert or linear (default hilbert)\n"
           "  --export-digram OUT     the byte-pairs grid as a PNG: x the byte, y the byte\n"
           "                          that follows it, lines at 20h, 7Fh and 80h\n"
           "  --scale HOW             log (a pair seen once is lit) or linear (default log)\n"
           "  --export-pattern OUT    one page of the byte pattern as a PNG\n"
           "  --pane WxH              pattern pane in pixels, each side a multiple of 60\n"
           "                          from 60 to 7680 (default 1860x960)\n"
           "  --cell SIZE             " + CellSizeChoices() + "\n"
           "                          (default auto)\n"
           "  --colour HOW            value (the palette), class (00, FF, text, other\n"
           "                          controls, 80-FE) or entropy (of the 256 bytes around\n"
           "                          each, dark 0 to bright 8 bits) (default value);\n"
           "                          for the map entropy (default) or class (the mix)\n"
           "  --palette NAME          " + PaletteChoices() + " (default " +
           std::string(PaletteNames[DefaultPaletteItem]) + ")\n"
           "  --page N                pattern page N, counting from 1 (default 1)\n"
           "  --offset N              pattern page starting at byte N (decimal or 0x hex)\n"
           "  --legend                add the 256x5 colour strip below the pattern\n"
           "\n"
           "  -h, --help              show this help and exit\n"
           "  -V, --version           show the version and exit\n"
           "\n"
           "A file that cannot be read is named on standard error and the others go on.\n" +
           Wrapped(EdgeThresholdsText(), 78) +
           "Exit status: 0 success, 1 a file could not be read or written,\n"
           "2 unknown option, bad value or page, or options that do not go together.\n"
           "--find..., --signatures, --yara: 0 a hit, 1 none, 2 a bad pattern, a rule\n"
           "file that does not compile or a file not searched.\n"
           "See quarvel(1) for the table columns and how pages are counted.\n";
}
