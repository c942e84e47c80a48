#pragma once
// The analyst's own YARA rules, compiled with libyara and run over a file or block device.
// Each string a matching rule found becomes a SignatureHit of type "yara:RULE", so the rule
// matches join the built-in signatures in one list. The file is handed to libyara in chunks
// read as it asks for them, so memory stays flat whatever the size. No GUI.

#include "core/byte_range.h"
#include "engine/pattern_search.h"
#include "engine/signature_scan.h"
#include "engine/yara_matches.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct YR_RULES;

// Rules compiled from one or more source files, in one namespace (a rule of one file may use
// the rules of the files before it). Compiled rules are read-only: scans on several threads
// may share them. libyara is set up the first time rules are made, once per process, and
// shut down at exit.
class YaraRules {
public:
    YaraRules() = default;
    YaraRules(const YaraRules&) = delete;
    YaraRules& operator=(const YaraRules&) = delete;
    YaraRules(YaraRules&& other) noexcept;
    YaraRules& operator=(YaraRules&& other) noexcept;
    ~YaraRules();

    // Compiles `paths` in order, replacing any rules held. False when a file cannot be read or
    // does not compile; Errors() then says why and no rules are held. The first file that
    // fails ends the compile: libyara takes no more rules once it met an error. Rule files,
    // and the files they include (found beside the file that includes them), must be regular
    // files: a FIFO or a device is refused, never read.
    [[nodiscard]] bool Compile(const std::vector<std::string>& paths);
    [[nodiscard]] bool Empty() const { return rules == nullptr; }
    // "FILE:LINE: message", one per error, in the order met; "FILE: message" when the file
    // itself cannot be read. An error at the end of a file names its last line; a long text
    // from the rules is cut to its start and "...".
    [[nodiscard]] const std::vector<std::string>& Errors() const { return errors; }
    // The compiler's warnings, in the same form; the rules compile all the same.
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return warnings; }
    [[nodiscard]] YR_RULES* Compiled() const { return rules; }

private:
    YR_RULES* rules = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Matches kept of one scan at most: beyond it the list says how many more there were.
constexpr std::int64_t MaxYaraMatches = 1'000'000;

struct YaraScanResult {
    SearchStatus status = SearchStatus::Ok;
    std::int64_t hits = 0;     // matches kept (and told)
    std::int64_t notKept = 0;  // matches past MaxYaraMatches, counted only: see NotKeptNote
    // Set when the matches are not known in full: the rules ran past the time allowed, a
    // string matched more often than libyara keeps, or libyara stopped early. Each of these,
    // like matches not kept, makes the scan of the file incomplete.
    std::string note;
};

// "the YARA rules matched N times; the first M are listed, K more are not" when matches were
// not kept; empty when all were.
[[nodiscard]] std::string NotKeptNote(const YaraScanResult& result);

// Runs `rules` over `range` of the file (clamped; an empty range means the whole file; offsets
// stay the file's, and `filesize` in a rule is the whole file's). Each matching string of each
// matching rule is kept in `matches`, in offset order (at one offset, the longer first): type
// "yara:RULE", its offset and length, and the rule's tags and the string's identifier as the
// description. A rule that matches by its condition alone gives one hit over the whole range.
// A string up to 64 KiB long is found across the chunks the file is read in. `timeoutSeconds`
// (0: none) ends a rule that runs too long with a note; `control` gives progress and cancel as
// for the pattern search.
[[nodiscard]] YaraScanResult ScanWithYara(const std::string& path, const YaraRules& rules, ByteRange range,
                                          int timeoutSeconds, YaraMatches& matches, SearchControl& control);

// The same, each kept match told to `onHit` on the calling thread once the scan ends.
[[nodiscard]] YaraScanResult ScanWithYara(const std::string& path, const YaraRules& rules, ByteRange range,
                                          int timeoutSeconds, const std::function<void(const SignatureHit&)>& onHit,
                                          SearchControl& control);
