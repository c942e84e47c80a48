#pragma once
// What the application looks for: the pattern of the last find, as typed in a find bar, the
// kind of pattern it is, and the note of the last search. Every window's F3 looks for this
// pattern, whichever window typed it; a find bar shows it and edits it. Nothing here is
// stored between runs.

#include <QObject>
#include <QString>

// The kinds of pattern, in the order a find bar lists them.
enum class PatternKind { HexBytes = 0, Text = 1, TextMatchCase = 2, Utf16Text = 3, Utf16MatchCase = 4 };

class FindState : public QObject {
    Q_OBJECT

public:
    // The one the windows share.
    static FindState& Shared();

    [[nodiscard]] const QString& Pattern() const { return pattern; }
    [[nodiscard]] PatternKind Kind() const { return kind; }
    // An empty pattern: nothing to look for yet (F3 opens a find bar instead).
    [[nodiscard]] bool HasPattern() const { return !pattern.isEmpty(); }
    // What the last search said ("Found at 5h.", "Not found.", a refused pattern); empty for none.
    [[nodiscard]] const QString& Note() const { return note; }

    // Tells the windows (PatternChanged) when the pattern or its kind changed.
    void SetPattern(const QString& text, PatternKind patternKind);
    // Tells the windows (NoteChanged), even when the note is the same as before: a search was made.
    void Tell(const QString& text);
    // Back to the state at program start; tests that build the windows again use it.
    void Reset();

private:
    FindState() = default;
    QString pattern;
    PatternKind kind = PatternKind::HexBytes;
    QString note;

signals:
    void PatternChanged();
    void NoteChanged(const QString& text);
};
