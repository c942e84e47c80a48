#pragma once
// The file every view shows, and what the user has picked out of it. It is kept in the
// shared state's designed variables (CurrentFile, CurrentSize, FileChoices), so the windows
// that read those and the views that ask the Document see one and the same file.

#include "core/byte_range.h"

#include <cstdint>
#include <optional>
#include <string>

class Document {
public:
    // The one the views share.
    static Document& Shared();

    [[nodiscard]] const std::string& Path() const;  // raw bytes; empty before any choice
    [[nodiscard]] std::int64_t Size() const { return size; }  // as measured when chosen or taken
    // Files chosen so far: a view that made something of choice n knows it stale at n + 1.
    [[nodiscard]] std::uint64_t Choice() const;
    [[nodiscard]] ByteRange Selection() const { return selection; }
    // The byte the views focus on (the inspector shows it, the pattern page rings it), if any.
    [[nodiscard]] std::optional<std::int64_t> Focus() const { return focus; }
    // A pinned focus stays where a click put it: pointing elsewhere no longer moves it.
    [[nodiscard]] bool FocusPinned() const { return pinned; }

    // Another file becomes the one in work: its size is taken, the page goes back to the
    // start, the selection and focus are cleared, and every view is told
    // (ViewEvents::FileChosen).
    void Choose(const std::string& path, std::int64_t size);
    // The file named on the command line, taken at start before any window shows: it is the
    // file in work, but no choice was made in the dialog (CurrentSize and FileChoices stay).
    void Take(const std::string& path, std::int64_t size);
    // The selection, clamped to the file; an empty range clears it. Tells the views
    // (ViewEvents::SelectionChanged) when it changed.
    void Select(ByteRange range);
    // The pointer is over `offset` in some view: the focus follows unless it is pinned.
    void PointAt(std::int64_t offset);
    // A click (or the inspector's keys, Ctrl+G, a find hit) puts the focus on `offset`,
    // pinned or not. The views hear of a move (FocusMoved) and of a change of the pin
    // (FocusPinChanged) apart: a click on the byte the pointer had already focused only pins.
    void SetFocus(std::int64_t offset, bool pin);
    // Lets go of a pinned focus; the pointer moves it again.
    void Unpin();

    // Back to the state at program start; tests that build the windows again use it.
    void Reset();

private:
    Document() = default;
    std::int64_t size = 0;
    ByteRange selection;
    std::optional<std::int64_t> focus;
    bool pinned = false;
};
