#pragma once
// What the views mark of a signature scan: where an embedded file or a rule match starts,
// how far it runs and what it is. The views read the marks of the file in work from
// ViewEvents::SignatureMarks() and redraw on ViewEvents::SignaturesMarked.

#include <cstdint>
#include <string>

struct SignatureMark {
    std::int64_t offset = 0;
    std::int64_t size = -1;        // bytes; -1 when the format does not tell (it runs to the next mark)
    std::int64_t headerBytes = 1;  // the first bytes that identify it, outlined where cells are drawn
    std::string label;             // a short name to draw beside it: "gzip", "elf", "yara:RULE"
    bool inside = false;           // it lies within the extent of another mark
};
