#pragma once
// The inspector's find bar: it shows and edits the application's find state (a pattern of
// hex bytes with ?? wildcards, text in either case, UTF-16LE text), asks the application's
// commands for the next or previous hit from the focus and for "Find all", and lists the hits
// marked for the views, wherever the find was asked for. Its row of buttons is the bar's
// lowest line, so the list and notes that appear above it never move them.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class FindStrip final : public QWidget {
public:
    explicit FindStrip(QWidget* parent);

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The entry and kind become the find state's pattern.
    void TakePattern();
    // The entry and kind show the find state's pattern (typed elsewhere, or reset).
    void ShowPattern();
    // The list shows the hits marked for the views.
    void ListHits();
    void Tell(const QString& text);

    QLineEdit* edtFind;
    QComboBox* cbxKind;
    QPushButton* btnNext;
    QPushButton* btnPrevious;
    QPushButton* btnAll;
    QLabel* lblNote;
    QListWidget* lstHits;
};
