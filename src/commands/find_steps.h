#pragma once
// The steps of the application's find, apart from any window: the pattern read from the find
// state, where F3 and Shift+F3 start from the focus, the notes a search leaves, and what a
// hit does to the Document (focus pinned, selection, the hit ringed, its page shown).

#include "document/find_state.h"
#include "engine/byte_pattern.h"
#include "engine/pattern_search.h"

#include <QString>

#include <cstdint>
#include <optional>

// The pattern `text` read as `kind`.
[[nodiscard]] PatternParse ParseFindPattern(const QString& text, PatternKind kind);

// Where the next (or, `backward`, previous) hit is looked for in a file of `size` bytes:
// from the focus, the hit at it excluded (it was found already); with no focus from the
// first byte itself, or backward from the end.
struct FindStart {
    std::int64_t from = 0;
    bool inclusive = false;
};
[[nodiscard]] FindStart StartOfFind(std::optional<std::int64_t> focus, std::int64_t size, bool backward);

// The note of a search that ended: found, found after wrapping, not found, or its problem.
[[nodiscard]] QString FindNextNote(const PatternHit& hit, bool backward);
[[nodiscard]] QString FindAllNote(const HitCount& count, std::int64_t listed);
[[nodiscard]] QString SearchProblemText(SearchStatus status);

// The hit of `length` bytes at `offset` becomes the focus (pinned, so the pointer does not
// carry it off) and the selection; it is ringed in the views and its page shown.
void GoToHit(std::int64_t offset, std::int64_t length);
