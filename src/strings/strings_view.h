#pragma once
// The Strings view: the printable runs of the file (ASCII and UTF-16LE) with their offset,
// encoding, length and text, a page of at most StringPageRows at a time. The minimum length,
// the encodings and a filter (a substring, or a regular expression) choose the runs; they are
// found on the streaming pass on the runner, with progress, and Escape stops the pass. A click
// on a run moves the focus there and shows its page with the run ringed; the rows selected
// select their bytes.

#include "forms/runner.h"
#include "strings/string_page.h"
#include "viewkit/tool_view.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class StringsModel;

class TfrmStrings final : public ToolView {
public:
    TfrmStrings();
    ~TfrmStrings() override;

    // State, for tests.
    [[nodiscard]] bool Working() const override { return runner.Running(); }
    void StopWork() override { runner.Cancel(); }
    [[nodiscard]] const StringsModel& Model() const { return *model; }
    [[nodiscard]] QString NoteText() const;
    [[nodiscard]] StringQuery Query() const;

protected:
    void Open(QWidget* owner) override;
    void FollowFile() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    // Finds the runs the controls ask for, unless they are listed or being found.
    void Refind();
    void FindEnded();
    void ShowProgress(JobProgress progress);
    void ShowPage();
    void Clear(const QString& note);
    void RowClicked(int row);
    void RowsSelected();
    void UpdateCaption();

    QSpinBox* spnMinLength = nullptr;
    QComboBox* cbxEncoding = nullptr;
    QLineEdit* edtFilter = nullptr;
    QCheckBox* cbxRegex = nullptr;
    QTableView* tblStrings = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QLabel* lblNote = nullptr;
    QProgressBar* prgStrings = nullptr;
    StringsModel* model = nullptr;

    Runner runner;
    StringPage found;             // what the pass running leaves, taken at its end
    QElapsedTimer workTime;
    QTimer filterWait;            // the filter is applied once the typing rests
    std::int64_t page = 0;
    // The page listed (or being found): of `listedQuery` in the file of `listedTicket`.
    bool listed = false;
    StringQuery listedQuery;
    FileTicket listedTicket;
    StringPage shown;             // its counts (the runs are the model's)
    std::int64_t shownRows = 0;   // how many runs the model holds of that page
};
