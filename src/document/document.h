#pragma once
// The file every view shows, and what the user has picked out of it. It is kept in the
// shared state's designed variables (CurrentFile, CurrentSize, FileChoices), so the windows
// that read those and the views that ask the Document see one and the same file.

#include "core/byte_range.h"

#include <cstdint>
#include <string>

class Document {
public:
    // The one the views share.
    static Document& Shared();

    [[nodiscard]] const std::string& Path() const;  // raw bytes; empty before any choice
    [[nodiscard]] std::int64_t Size() const;        // as measured when chosen
    // Files chosen so far: a view that made something of choice n knows it stale at n + 1.
    [[nodiscard]] std::uint64_t Choice() const;
    [[nodiscard]] ByteRange Selection() const { return selection; }

    // Another file becomes the one in work: its size is taken, the page goes back to the
    // start, the selection is cleared, and every view is told (ViewEvents::FileChosen).
    void Choose(const std::string& path, std::int64_t size);
    void Select(ByteRange range) { selection = range; }

    // Back to the state at program start; tests that build the windows again use it.
    void Reset() { selection = {}; }

private:
    Document() = default;
    ByteRange selection;
};
