#pragma once
// The inspector's find bar: a pattern (hex bytes with ?? wildcards, text in either case,
// UTF-16LE text), the next or previous hit from the focus with wrapping, and "Find all",
// which counts every hit on the background runner and marks the first of them for the views.

#include "engine/byte_pattern.h"
#include "forms/runner.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FindStrip final : public QWidget {
public:
    explicit FindStrip(QWidget* parent);

    // The kinds of pattern, in the list's order.
    enum Kind { HexBytes = 0, Text = 1, TextMatchCase = 2, Utf16Text = 3, Utf16MatchCase = 4 };
    [[nodiscard]] static PatternParse Parse(const QString& text, int kind);

    // Opens the bar with its entry focused.
    void Open();
    // The next (or previous) hit from the focus: focused, selected and shown; a note at the
    // bar when it wrapped, when there is none, or when the pattern is refused.
    void FindNext(bool backward);
    void FindAll();

    [[nodiscard]] QLineEdit* Entry() const { return edtFind; }
    [[nodiscard]] QComboBox* KindList() const { return cbxKind; }
    [[nodiscard]] QString Note() const;
    [[nodiscard]] QListWidget* HitList() const { return lstHits; }

    // Tests and benchmarks may search without a running event loop's timer.
    Runner runner;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] std::optional<BytePattern> PatternOrNote();
    void Tell(const QString& text);
    void GoTo(std::int64_t offset, std::int64_t length);

    QLineEdit* edtFind;
    QComboBox* cbxKind;
    QPushButton* btnNext;
    QPushButton* btnPrevious;
    QPushButton* btnAll;
    QLabel* lblNote;
    QListWidget* lstHits;
};
