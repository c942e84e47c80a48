/*
 * Holds the one shared find pattern, its kind and the last search note, and signals their changes.
 */
#include "document/find_state.h"

FindState& FindState::Shared() {
    static FindState state;
    return state;
}

void FindState::SetPattern(const QString& text, PatternKind patternKind) {
    if (text == pattern && patternKind == kind) return;
    pattern = text;
    kind = patternKind;
    emit PatternChanged();
}

void FindState::Tell(const QString& text) {
    note = text;
    emit NoteChanged(note);
}

void FindState::Reset() {
    SetPattern({}, PatternKind::HexBytes);
    // Emits NoteChanged only when a note was set.
    if (!note.isEmpty()) Tell({});
}
