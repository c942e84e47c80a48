#pragma once
// The analyst's own YARA rules, compiled with libyara and run over a file or block device.
// Each string a matching rule found becomes a SignatureHit of type "yara:RULE", so the rule
// matches join the built-in signatures in one list. The file is handed to libyara in chunks
// read as it asks for them, so memory stays flat whatever the size. No GUI.

#include "core/byte_range.h"
#include "engine/pattern_search.h"
#include "engine/signature_scan.h"
#include "engine/yara_matches.h"
#include "engine/yara_rules.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
