/*
 * The signatures tool window runs the built-in scan and loaded YARA rule sets on a background job
 * and lists their hits. The job pushes hits into incoming. Take drains that queue on each progress
 * call into the SignatureTable and republishes marks to views. Finish writes the summary and
 * starts any rule sets queued meanwhile. The shared status, notes and unlisted counter are written
 * by the job and read by Finish. A scan needs the ticket in scanned, which OpenOver takes and
 * Clear drops, and a hit is shown or selected only while that ticket is Current.
 */
#include "signatures/unitSignatures.h"

#include "commands/app_commands.h"
#include "core/file_access.h"
#include "core/text_format.h"
#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "engine/yara_scan.h"
#include "forms/tool_window.h"
#include "forms/message_box.h"
#include "viewkit/view_menu.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

const QString Caption = QStringLiteral("Signatures");
// The interval passed to the runner with Take as its progress callback.
constexpr auto Tick = std::chrono::milliseconds(50);

// Ok yields an empty string; Finish shows this text only when the status is not Ok.
QString ScanProblem(SearchStatus status) {
    switch (status) {
    case SearchStatus::CantOpen: return QStringLiteral("The file cannot be opened.");
    case SearchStatus::ReadFailed: return QStringLiteral("The file cannot be read to its end.");
    case SearchStatus::NoMemory: return QStringLiteral("There is not enough memory to scan.");
    case SearchStatus::Cancelled: return QStringLiteral("Scan cancelled.");
    case SearchStatus::Ok: break;
    }
    return {};
}

QStringList ChooseRuleFilesWithDialog(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Load YARA rules"), QString(),
                                         QStringLiteral("YARA rules (*.yar *.yara);;All files (*)"));
}

}  // namespace

// status, notes and unlisted are shared pointers because the job lambda captures copies of them
// alongside the window.
TfrmSignatures::TfrmSignatures()
    : ToolView(ViewId::Signatures, nullptr, Qt::Tool),
      chooseRuleFiles(ChooseRuleFilesWithDialog),
      table(new SignatureTable(this)),
      sorted(new QSortFilterProxyModel(this)),
      tblHits(new QTableView(this)),
      btnLoadRules(new QPushButton(QStringLiteral("Load YARA rules..."), this)),
      btnSelectExtent(new QPushButton(QStringLiteral("Select extent"), this)),
      lblStatus(new QLabel(this)),
      prgScan(new QProgressBar(this)),
      status(std::make_shared<SearchStatus>(SearchStatus::Ok)),
      notes(std::make_shared<std::string>()),
      unlisted(std::make_shared<std::atomic<std::int64_t>>(0)) {
    setObjectName(QStringLiteral("frmSignatures"));
    setWindowTitle(Caption);
    BuildControls();
    resize(760, 420);
}

// The job captures this and writes incoming, so it is stopped before any member goes.
TfrmSignatures::~TfrmSignatures() { runner.Stop(); }

void TfrmSignatures::BuildControls() {
    btnLoadRules->setObjectName(QStringLiteral("btnLoadRules"));
    btnSelectExtent->setObjectName(QStringLiteral("btnSelectExtent"));
    btnSelectExtent->setToolTip(QStringLiteral("Select the bytes of the hit; \"Save selection as...\" then carves them"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    prgScan->setObjectName(QStringLiteral("prgScan"));
    // The range is per mille, matching the scale Take computes.
    prgScan->setRange(0, 1000);
    prgScan->setTextVisible(false);
    prgScan->setMaximumHeight(12);
    prgScan->hide();
    sorted->setSourceModel(table);
    // Sorting uses the numbers SortRole gives, not the display texts.
    sorted->setSortRole(SignatureTable::SortRole);
    tblHits->setObjectName(QStringLiteral("tblHits"));
    tblHits->setModel(sorted);
    tblHits->setSortingEnabled(true);
    tblHits->sortByColumn(SignatureTable::Offset, Qt::AscendingOrder);
    tblHits->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblHits->setSelectionMode(QAbstractItemView::SingleSelection);
    tblHits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblHits->verticalHeader()->hide();
    tblHits->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    tblHits->horizontalHeader()->setStretchLastSection(true);
    tblHits->setColumnWidth(SignatureTable::Offset, 100);
    tblHits->setColumnWidth(SignatureTable::Type, 150);
    tblHits->setColumnWidth(SignatureTable::Size, 100);
    tblHits->setColumnWidth(SignatureTable::Confidence, 80);
    tblHits->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* const column = new QVBoxLayout(this);
    auto* const head = new QHBoxLayout;
    head->addWidget(btnLoadRules);
    head->addWidget(btnSelectExtent);
    head->addWidget(lblStatus, 1);
    column->addLayout(head);
    column->addWidget(prgScan);
    column->addWidget(tblHits, 1);

    connect(btnLoadRules, &QPushButton::clicked, this, [this] {
        const QStringList files = chooseRuleFiles(this);
        if (!files.isEmpty()) LoadRules(files);
    });
    connect(btnSelectExtent, &QPushButton::clicked, this, [this] {
        // The view row is passed here, as in the handlers below; SelectExtent and ShowHit map it
        // to the table row through SourceRow.
        if (tblHits->currentIndex().isValid()) SelectExtent(tblHits->currentIndex().row());
    });
    connect(tblHits, &QTableView::clicked, this, [this](const QModelIndex& index) { ShowHit(index.row()); });
    // A click shows the hit; from the keys, Enter does.
    connect(tblHits, &QTableView::activated, this, [this](const QModelIndex& index) { ShowHit(index.row()); });
    connect(tblHits->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(tblHits, &QWidget::customContextMenuRequested, this, [this](QPoint at) { ContextMenu(at); });
    UpdateButtons();
}

void TfrmSignatures::OpenOver(QWidget* owner) {
    if (!PlaceDocked(owner) && owner != parentWidget()) {
        // A window already shown or moved by the user keeps its place; only a fresh one is put at
        // an offset from its owner.
        const bool placed = isVisible() || testAttribute(Qt::WA_Moved);
        // Floats above its owner, and lives on when the owner goes first.
        OwnToolWindow(this, owner);
        if (!placed && owner) move(owner->geometry().topLeft() + QPoint(40, 60));
    }
    const Document& document = Document::Shared();
    // A new scan starts only when a file is open and the last scan's ticket is missing or no
    // longer Current; otherwise the listed hits are kept. Clear also forgets loaded rule sets, so
    // a rescan runs the built-in pass alone.
    if (!document.Path().empty() && !(scanned && Current(*scanned))) {
        Clear();
        scanned = Ticket();
        Start(true, {});
    }
    UpdateCaption();
    show();
    raise();
    activateWindow();
}

void TfrmSignatures::FileChosen() {
    Clear();
    // Another file shown in an open window is scanned at once, as the profile is drawn.
    if (isVisible() && !Document::Shared().Path().empty()) OpenOver(parentWidget());
}

void TfrmSignatures::Clear() {
    // The job is stopped first so nothing more is put into incoming, then leftovers are taken and
    // discarded.
    runner.Stop();
    prgScan->hide();
    std::ignore = incoming.Take();
    table->Clear();
    // Without a ticket, LoadRules refuses and Start does nothing until OpenOver takes a new one.
    scanned.reset();
    loaded.clear();
    queued.clear();
    lblStatus->clear();
    UpdateCaption();
    UpdateButtons();
}

void TfrmSignatures::Start(bool builtIn, std::vector<std::shared_ptr<const YaraRules>> ruleSets) {
    const std::size_t passes = (builtIn ? 1 : 0) + ruleSets.size();
    // Nothing is run when no pass is asked for or no ticket exists.
    if (passes == 0 || !scanned) return;
    const std::string& path = Document::Shared().Path();
    // One SearchControl per pass, in run order: the built-in pass first, then each rule set. They
    // carry the cancel flag and bytes done.
    auto controls = std::make_shared<std::vector<SearchControl>>(passes);
    *status = SearchStatus::Ok;
    notes->clear();
    *unlisted = 0;
    // The total counts the file once per pass and at least one byte each, so the progress divisor
    // is never zero. A 10 MB file with the built-in pass and two rule sets totals 30 MB.
    const std::int64_t total = std::max<std::int64_t>(FileSizeOf(path), 1) * static_cast<std::int64_t>(passes);
    lblStatus->setText(QStringLiteral("Scanning..."));
    prgScan->setValue(0);
    prgScan->show();
    runner.Start({[this, path, builtIn, ruleSets, controls, status = status, notes = notes, unlisted = unlisted,
                   room = table->Room(), timeout = yaraTimeoutSeconds](JobControl&) {
                      std::int64_t offered = 0;
                      const auto offer = [&](const SignatureHit& hit, bool found) {
                          if (offered < room) {
                              incoming.Put({hit, found});
                              ++offered;
                          } else {
                              ++*unlisted;
                          }
                      };
                      std::size_t pass = 0;
                      if (builtIn) {
                          const SignatureCount count = ScanSignatures(
                              path, {}, [&](const SignatureHit& hit) { offer(hit, true); }, (*controls)[pass++]);
                          *status = count.status;
                      }
                      for (const auto& rules : ruleSets) {
                          // A failed or cancelled pass ends the job before any later rule set
                          // runs.
                          if (*status != SearchStatus::Ok) return;
                          YaraMatches matches(MaxYaraMatches);
                          const YaraScanResult ran = ScanWithYara(path, *rules, {}, timeout, matches, (*controls)[pass++]);
                          *status = ran.status;
                          // Once room is spent, the remaining matches are counted in one step
                          // instead of one by one.
                          for (std::int64_t i = 0; i < matches.Count(); ++i) {
                              if (offered >= room) {
                                  *unlisted += matches.Count() - i;
                                  break;
                              }
                              offer(matches.Hit(i), false);
                          }
                          *unlisted += ran.notKept;
                          // Notes from several rule sets are joined with "; ".
                          if (!ran.note.empty()) *notes += (notes->empty() ? "" : "; ") + ran.note;
                      }
                  },
                  [controls] {
                      // Cancelling flags every pass; ones not yet started see it when they run.
                      for (SearchControl& control : *controls) control.cancel = true;
                  },
                  [controls, total] {
                      std::int64_t done = 0;
                      // Progress is the sum of bytes done over all passes, measured against the
                      // total computed above.
                      for (const SearchControl& control : *controls) done += control.bytesDone.load();
                      return JobProgress{done, total};
                  }},
                 Tick, [this](JobProgress progress) { Take(progress); }, [this] { Finish(); });
}

void TfrmSignatures::Take(JobProgress progress) {
    const std::vector<Incoming> taken = incoming.Take();
    // For example, 5,000,000 of 20,000,000 bytes sets 250. The result is capped at 1000.
    if (progress.total > 0) prgScan->setValue(static_cast<int>(std::min<std::int64_t>(progress.done * 1000 / progress.total, 1000)));
    if (taken.empty()) return;
    std::vector<SignatureHit> found;
    std::vector<SignatureHit> matches;
    // Built-in hits and rule matches are split, each keeping its order. Built-in hits go in
    // through AddFound so their parent indices resolve.
    for (const Incoming& item : taken) (item.found ? found : matches).push_back(item.hit);
    if (!found.empty()) table->AddFound(found);
    if (!matches.empty()) table->AddMatches(matches);
    // Marks are rebuilt from the whole table after every batch, not only the new hits.
    MarkViews();
    UpdateButtons();
}

void TfrmSignatures::Finish() {
    prgScan->hide();
    // Hits the job counted but never offered join the table's dropped count, and the counter is
    // reset for the next job.
    table->CountDropped(unlisted->exchange(0));
    const auto listed = static_cast<std::int64_t>(table->Hits().size());
    // The full count is the rows kept plus those dropped by the table or never offered.
    const std::int64_t rows = listed + table->Dropped();
    // The same cap MarkViews applies, so the status line says how many rows got marks.
    const auto marked = std::min<std::int64_t>(listed, static_cast<std::int64_t>(ViewEvents::MaxSignatureMarks));
    QString text = *status != SearchStatus::Ok ? ScanProblem(*status)
                                               : HitCountText(rows, listed, marked, QLocale().groupSeparator());
    if (!notes->empty()) text += QLatin1Char(' ') + QString::fromStdString(*notes) + QLatin1Char('.');
    lblStatus->setText(text);
    // exchange empties queued, so rule sets loaded during the scan run once, together, as a
    // rule-only job.
    if (!queued.empty()) Start(false, std::exchange(queued, {}));
}

void TfrmSignatures::MarkViews() {
    const std::vector<SignatureHit>& hits = table->Hits();
    std::vector<SignatureMark> marks;
    marks.reserve(std::min(hits.size(), ViewEvents::MaxSignatureMarks));
    // Marks follow table row order and stop at MaxSignatureMarks rows. An unknown size is sent as
    // -1. A row with a parent is marked inside, which the plot draws as a short unlabelled tick.
    for (std::size_t row = 0; row < hits.size() && marks.size() < ViewEvents::MaxSignatureMarks; ++row) {
        const SignatureHit& hit = hits[row];
        marks.push_back({hit.offset, hit.size.value_or(-1), HeaderBytes(hit), hit.type,
                         table->ParentRow(static_cast<int>(row)).has_value()});
    }
    ViewEvents::Shared().MarkSignatures(std::move(marks));
}

void TfrmSignatures::LoadRules(const QStringList& files) {
    std::vector<std::string> paths;
    // encodeName gives the local file-system encoding that the path strings hand to the rule
    // compiler.
    for (const QString& file : files) paths.push_back(QFile::encodeName(file).toStdString());
    auto rules = std::make_shared<YaraRules>();
    if (!rules->Compile(paths)) {
        QString text = QStringLiteral("The YARA rules do not compile:\n");
        for (const std::string& error : rules->Errors()) text += QLatin1Char('\n') + QString::fromStdString(error);
        ShowBox(text, QStringLiteral("ERROR"), QMessageBox::Warning);
        return;
    }
    // Compiling comes first, so errors show even when no file is scanned; without a ticket the
    // compiled set is not kept.
    if (!scanned) {
        ShowBox(QStringLiteral("No file is chosen."), QStringLiteral("ERROR"), QMessageBox::Warning);
        return;
    }
    loaded.push_back(rules);
    // While a job runs, the set waits in queued for Finish; otherwise it starts its own rule-only
    // job at once.
    if (runner.Running()) queued.push_back(rules);
    else Start(false, {rules});
}

std::optional<int> TfrmSignatures::SourceRow(int viewRow) const {
    // The view's rows are sorted through the proxy. For example, an invalid row such as -1 maps to
    // an invalid index and gives nothing.
    const QModelIndex source = sorted->mapToSource(sorted->index(viewRow, 0));
    if (!source.isValid()) return std::nullopt;
    return source.row();
}

void TfrmSignatures::ShowHit(int row) {
    const std::optional<int> source = SourceRow(row);
    // A hit is shown only while the ticket is Current, so its offset belongs to the file in the
    // document.
    if (!source || !scanned || !Current(*scanned)) return;
    const std::int64_t offset = table->Hits()[static_cast<std::size_t>(*source)].offset;
    Document::Shared().SetFocus(offset, true);
    emit ViewRequests::Shared().OffsetWanted(offset);
    // The pattern window comes to the front to show the page; the list keeps the keys.
    raise();
    activateWindow();
}

void TfrmSignatures::SelectExtent(int row) {
    const std::optional<int> source = SourceRow(row);
    if (!source || !scanned || !Current(*scanned)) return;
    // Extent is measured against the document's size. The selection it makes is what "Save
    // selection as..." then writes.
    Document::Shared().Select(table->Extent(*source, Document::Shared().Size()));
}

void TfrmSignatures::ContextMenu(QPoint at) {
    const QModelIndex index = tblHits->indexAt(at);
    const bool file = !Document::Shared().Path().empty();
    QMenu menu(this);
    menu.addAction(QStringLiteral("Select extent"), this, [this, index] { SelectExtent(index.row()); })
        ->setEnabled(index.isValid());
    menu.addAction(QStringLiteral("Save selection as..."), this, [this] {
            AppCommands::Shared().Run(SelectionCommand::SaveAs, this);
        })->setEnabled(!Document::Shared().Selection().Empty());
    menu.addSeparator();
    // The item forwards to the button's click, so it takes the same dialog and LoadRules path.
    menu.addAction(QStringLiteral("Load YARA rules..."), btnLoadRules, &QPushButton::click)->setEnabled(file);
    menu.addSeparator();
    AddViewItems(&menu, MenuOwner());
    menu.exec(tblHits->viewport()->mapToGlobal(at));
}

QString TfrmSignatures::StatusText() const { return lblStatus->text(); }

void TfrmSignatures::UpdateCaption() {
    const Document& document = Document::Shared();
    setWindowTitle(document.Path().empty() ? Caption
                                           : Caption + QStringLiteral(" - ") + PathToText(FileNamePart(document.Path())));
}

void TfrmSignatures::UpdateButtons() {
    // Loading rules needs an open file; LoadRules also refuses when no scan ticket exists.
    btnLoadRules->setEnabled(!Document::Shared().Path().empty());
    btnSelectExtent->setEnabled(tblHits->currentIndex().isValid());
}
