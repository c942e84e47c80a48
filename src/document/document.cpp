/*
 * Keeps the open file's path, size, selection and focus in the one instance that Shared() returns.
 * Choose and Take load a file; Select, PointAt, SetFocus and Unpin emit ViewEvents signals only
 * when their state changes; Reset empties the state quietly.
 */
#include "document/document.h"

#include "document/shared_state.h"
#include "document/view_events.h"

Document& Document::Shared() {
    static Document document;
    return document;
}

const std::string& Document::Path() const { return CurrentFile; }

std::uint64_t Document::Choice() const { return FileChoices; }

// Bumps the choice counter even for the same path, so Choice() tells one choice from the next, and
// always emits FileChosen.
void Document::Choose(const std::string& path, std::int64_t fileSize) {
    CurrentFile = path;
    CurrentSize = fileSize;
    size = fileSize;
    ++FileChoices;
    PatternPage = 0;
    selection = {};
    focus.reset();
    pinned = false;
    emit ViewEvents::Shared().FileChosen();
}

// Unlike Choose, this leaves CurrentSize, the choice counter and PatternPage alone and emits
// nothing.
void Document::Take(const std::string& path, std::int64_t fileSize) {
    CurrentFile = path;
    size = fileSize;
    selection = {};
    focus.reset();
    pinned = false;
}

void Document::Select(ByteRange range) {
    const ByteRange clamped = range.ClampedTo(size);
    // Any range that clamps to empty is stored as the default range, so repeated empty selections
    // emit nothing.
    const ByteRange wanted = clamped.Empty() ? ByteRange{} : clamped;
    if (wanted == selection) return;
    selection = wanted;
    emit ViewEvents::Shared().SelectionChanged();
}

void Document::PointAt(std::int64_t offset) {
    // A pinned focus ignores the pointer; only SetFocus or Unpin can change it then.
    if (pinned || offset < 0 || offset >= size || focus == offset) return;
    focus = offset;
    emit ViewEvents::Shared().FocusMoved(offset);
}

void Document::SetFocus(std::int64_t offset, bool pin) {
    if (offset < 0 || offset >= size) return;
    const bool pinChanged = pinned != pin;
    pinned = pin;
    if (focus != offset) {
        focus = offset;
        emit ViewEvents::Shared().FocusMoved(offset);
    }
    if (pinChanged) emit ViewEvents::Shared().FocusPinChanged(pin);
}

void Document::Unpin() {
    if (!pinned) return;
    pinned = false;
    emit ViewEvents::Shared().FocusPinChanged(false);
}

void Document::Reset() {
    size = 0;
    selection = {};
    focus.reset();
    pinned = false;
}
