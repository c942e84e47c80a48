#pragma once
// The matches of one scan with the analyst's YARA rules, kept compactly: 24 bytes a match, the
// rule's type and the string's description kept once per string. Only the first `cap` matches
// by offset are kept, so hostile rules (a one-byte string on a file of zeros) cannot take the
// memory; the rest are counted. No GUI.

#include "engine/signature_scan.h"

#include <cstdint>
#include <string>
#include <vector>

class YaraMatches {
public:
    explicit YaraMatches(std::int64_t cap);

    // A name for a match: the rule's type ("yara:RULE") and the text of its description. The
    // order labels are made in breaks ties between matches of one offset and one length.
    [[nodiscard]] std::uint32_t Label(std::string type, std::string description);
    void Add(std::int64_t offset, std::int64_t length, std::uint32_t label);
    // Sorts what is kept into offset order (at one offset, the longer first, then the label
    // made first) and drops what lies past the cap. Call once, when the scan has ended.
    void Finish();

    // Kept matches, and those beyond the cap that were counted only.
    [[nodiscard]] std::int64_t Count() const { return static_cast<std::int64_t>(kept.size()); }
    [[nodiscard]] std::int64_t NotKept() const { return notKept; }
    [[nodiscard]] std::int64_t Offset(std::int64_t index) const { return At(index).offset; }
    [[nodiscard]] std::int64_t Length(std::int64_t index) const { return At(index).length; }
    // The match of `index` as a hit of the list: confidence 100, no parent.
    [[nodiscard]] SignatureHit Hit(std::int64_t index) const;

private:
    struct Kept {
        std::int64_t offset;
        std::int64_t length;
        std::uint32_t label;
    };
    struct Name {
        std::string type;
        std::string description;
    };
    [[nodiscard]] const Kept& At(std::int64_t index) const { return kept[static_cast<std::size_t>(index)]; }
    // Keeps the first `cap` by the list's order and counts the rest.
    void Cut();

    std::int64_t cap;
    std::vector<Kept> kept;
    std::vector<Name> names;
    std::int64_t notKept = 0;
};
