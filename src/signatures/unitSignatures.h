#pragma once
// The signatures window: a tool window over the window that opened it, listing the files and
// file systems embedded in the current file (and the matches of the YARA rules loaded), filled
// as the scan goes. A row's click shows its page and focuses the views on it; its marks go to
// the views through ViewEvents::MarkSignatures.

#include "engine/signature_scan.h"
#include "forms/job_inbox.h"
#include "forms/runner.h"
#include "signatures/signature_table.h"
#include "viewkit/tool_view.h"

#include <QStringList>

#include <atomic>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class YaraRules;

class TfrmSignatures final : public ToolView {
public:
    TfrmSignatures();
    ~TfrmSignatures() override;

    // Floats above `owner` (none: a window of its own), shown and raised; scans the current
    // file unless its hits are listed already.
    void OpenOver(QWidget* owner);
    // Compiles the rule files and, when they compile, scans the file with them; a message
    // box tells the compiler's errors, and nothing else changes.
    void LoadRules(const QStringList& files);
    // Selects the extent of the hit in `row` of the view (as sorted).
    void SelectExtent(int row);
    // Shows the hit in `row` of the view: its page, the focus on its first byte.
    void ShowHit(int row);

    // The question of "Load YARA rules..."; tests put their own here.
    std::function<QStringList(QWidget* parent)> chooseRuleFiles;
    // Seconds a YARA scan of the file may take.
    int yaraTimeoutSeconds = 60;

    [[nodiscard]] const SignatureTable& Table() const { return *table; }
    [[nodiscard]] QTableView* View() const { return tblHits; }
    [[nodiscard]] QString StatusText() const;
    [[nodiscard]] bool Running() const { return runner.Running(); }
    [[nodiscard]] bool Working() const override { return Running(); }
    // Cancels the scan; the hits found so far stay listed.
    void StopWork() override { runner.Cancel(); }
    // Tests and the screenshot wait for the scan through the runner's ticks.
    Runner runner;

protected:
    void Open(QWidget* owner) override { OpenOver(owner); }
    void FollowFile() override { FileChosen(); }

private:
    struct Incoming {
        SignatureHit hit;
        bool found = true;  // of the built-in scan, else a rule match
    };
    void BuildControls();
    void FileChosen();
    // Drops the hits listed and stops a scan: none of it belongs to the file in work now.
    void Clear();
    // Scans the current file: the built-in formats when `builtIn`, then each rule set.
    void Start(bool builtIn, std::vector<std::shared_ptr<const YaraRules>> ruleSets);
    void Take(JobProgress progress);
    void Finish();
    void MarkViews();
    void UpdateCaption();
    void UpdateButtons();
    void ContextMenu(QPoint at);
    [[nodiscard]] std::optional<int> SourceRow(int viewRow) const;

    SignatureTable* table;
    QSortFilterProxyModel* sorted;
    QTableView* tblHits;
    QPushButton* btnLoadRules;
    QPushButton* btnSelectExtent;
    QLabel* lblStatus;
    QProgressBar* prgScan;

    std::optional<FileTicket> scanned;  // of the file whose hits are listed; none: none
    std::vector<std::shared_ptr<const YaraRules>> loaded;  // every rule set loaded for this file
    std::vector<std::shared_ptr<const YaraRules>> queued;  // loaded while a scan ran
    JobInbox<Incoming> incoming;
    // Written by the job, read once it has ended.
    std::shared_ptr<SearchStatus> status;
    std::shared_ptr<std::string> notes;
    // Hits the job found past the table's room: counted, never queued, so a scan that finds
    // millions holds no more of them than the table shows.
    std::shared_ptr<std::atomic<std::int64_t>> unlisted;
};
