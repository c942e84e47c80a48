/*
 * Runs the Strings tool view. The controls build a StringQuery, and Refind starts FindStringPage
 * on the runner unless that query is already listed for the current file. ShowProgress fills the
 * bar while the pass streams. FindEnded then moves the finished page into the model and keeps its
 * counts in shown. listed, listedQuery and listedTicket tie the table to one file and one query;
 * following another file, hiding mid-pass or an incomplete pass clears listed, so the next showing
 * finds again. Clicks and selections map rows back to byte ranges in the shared document.
 */
#include "strings/strings_view.h"

#include "core/text_format.h"
#include "document/document.h"
#include "document/view_requests.h"
#include "strings/strings_model.h"
#include "viewkit/view_menu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QShowEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

// The runner's tick, about 25 times a second: how often progress reaches ShowProgress.
constexpr std::chrono::milliseconds StringsTick{40};
// A pass that ends sooner shows no progress: a flash of a bar would only distract.
constexpr qint64 StringsProgressDelayMs = 500;
// Milliseconds the filter text must rest before a pass starts, so typing a word starts one pass
// instead of one per key.
constexpr int FilterRestMs = 300;

}  // namespace

TfrmStrings::TfrmStrings() : ToolView(ViewId::Strings, nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("frmStrings"));
    BuildControls();
    ConnectControls();
    UpdateCaption();
    // An empty note lets Clear say that no file is chosen when the document has none.
    Clear(QString());
}

TfrmStrings::~TfrmStrings() = default;

void TfrmStrings::BuildControls() {
    auto* const column = new QVBoxLayout(this);
    auto* const head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Minimum length"), this));
    spnMinLength = new QSpinBox(this);
    spnMinLength->setObjectName(QStringLiteral("spnMinLength"));
    spnMinLength->setRange(1, static_cast<int>(MaxStringMinLength));
    spnMinLength->setValue(static_cast<int>(DefaultStringMinLength));
    head->addWidget(spnMinLength);
    cbxEncoding = new QComboBox(this);
    cbxEncoding->setObjectName(QStringLiteral("cbxEncoding"));
    cbxEncoding->addItems({QStringLiteral("ASCII and UTF-16LE"), QStringLiteral("ASCII"), QStringLiteral("UTF-16LE")});
    head->addWidget(cbxEncoding);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Filter: text, or a regular expression"));
    edtFilter->setClearButtonEnabled(true);
    head->addWidget(edtFilter, 1);
    cbxRegex = new QCheckBox(QStringLiteral("Regular expression"), this);
    cbxRegex->setObjectName(QStringLiteral("cbxRegex"));
    head->addWidget(cbxRegex);
    column->addLayout(head);

    model = new StringsModel(this);
    tblStrings = new QTableView(this);
    tblStrings->setObjectName(QStringLiteral("tblStrings"));
    tblStrings->setModel(model);
    tblStrings->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblStrings->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblStrings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblStrings->setWordWrap(false);
    tblStrings->verticalHeader()->hide();
    // Rows of one height need no measuring: a page of 100,000 shows at once.
    tblStrings->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One line of the font plus a small margin.
    tblStrings->verticalHeader()->setDefaultSectionSize(tblStrings->fontMetrics().height() + 4);
    tblStrings->horizontalHeader()->setStretchLastSection(true);
    // Wide enough for thirteen digits and the suffix, so offsets longer than eight hex digits
    // still fit.
    tblStrings->setColumnWidth(StringsModel::OffsetColumn, tblStrings->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000h")));
    column->addWidget(tblStrings, 1);

    auto* const foot = new QHBoxLayout;
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    foot->addWidget(lblNote, 1);
    btnPrevious = new QPushButton(QStringLiteral("< Previous"), this);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    btnNext = new QPushButton(QStringLiteral("Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    foot->addWidget(btnPrevious);
    foot->addWidget(btnNext);
    column->addLayout(foot);
    prgStrings = new QProgressBar(this);
    prgStrings->setObjectName(QStringLiteral("prgStrings"));
    // Counted in tenths of a percent, which is the scale ShowProgress computes.
    prgStrings->setRange(0, 1000);
    prgStrings->setTextVisible(false);
    prgStrings->setFixedHeight(8);
    prgStrings->hide();
    column->addWidget(prgStrings);
    setFocusPolicy(Qt::StrongFocus);
    resize(720, 480);
}

void TfrmStrings::ConnectControls() {
    // Any change to what is searched for goes back to the first page, since the old page number
    // counted other matches.
    const auto again = [this] {
        page = 0;
        Refind();
    };
    connect(spnMinLength, &QSpinBox::valueChanged, this, again);
    connect(cbxEncoding, &QComboBox::currentIndexChanged, this, again);
    connect(cbxRegex, &QCheckBox::toggled, this, again);
    filterWait.setSingleShot(true);
    // Each keystroke restarts this single-shot wait, so only a rest of FilterRestMs fires the
    // search.
    connect(&filterWait, &QTimer::timeout, this, again);
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { filterWait.start(FilterRestMs); });
    // Enter skips the wait and applies the filter at once.
    connect(edtFilter, &QLineEdit::returnPressed, this, [this, again] {
        filterWait.stop();
        again();
    });
    connect(btnPrevious, &QPushButton::clicked, this, [this] {
        page = std::max<std::int64_t>(page - 1, 0);
        Refind();
    });
    connect(btnNext, &QPushButton::clicked, this, [this] {
        // Next is enabled only while matches lie past the page, so the page number stays within
        // the count.
        ++page;
        Refind();
    });
    connect(tblStrings, &QTableView::clicked, this, [this](const QModelIndex& index) { RowClicked(index.row()); });
    connect(tblStrings->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { RowsSelected(); });
}

StringQuery TfrmStrings::Query() const {
    StringQuery query;
    query.minLength = spnMinLength->value();
    // Index 0 means both encodings, 1 ASCII only and 2 UTF-16LE only, in the order the items were
    // added.
    query.ascii = cbxEncoding->currentIndex() != 2;
    query.utf16le = cbxEncoding->currentIndex() != 1;
    query.filter = edtFilter->text();
    query.regularExpression = cbxRegex->isChecked();
    query.page = page;
    return query;
}

QString TfrmStrings::NoteText() const { return lblNote->text(); }

void TfrmStrings::Open(QWidget* owner) {
    Present(owner);
    UpdateCaption();
    // Refind returns at once when the page listed still fits the file and the controls.
    Refind();
}

void TfrmStrings::FollowFile() {
    // A pass still running belongs to the old file, so it is stopped before the state resets.
    runner.Stop();
    listed = false;
    page = 0;
    UpdateCaption();
    Clear(QString());
    // A hidden view finds nothing now; showEvent finds again because listed is false.
    if (isVisible()) Refind();
}

void TfrmStrings::Clear(const QString& note) {
    prgStrings->hide();
    model->SetRuns({});
    shown = {};
    btnPrevious->setEnabled(false);
    btnNext->setEnabled(false);
    lblNote->setText(note.isEmpty() && Document::Shared().Path().empty() ? QStringLiteral("No file is chosen") : note);
}

void TfrmStrings::Refind() {
    const std::string path = Document::Shared().Path();
    const StringQuery query = Query();
    // Nothing to do when this query is listed or being found for a ticket that is still current.
    if (listed && Current(listedTicket) && listedQuery == query) return;
    // Any pass running belongs to another query or file, so it is stopped first.
    runner.Stop();
    listed = false;
    if (path.empty()) return Clear(QString());
    const StringFilter filter(query.filter, query.regularExpression);
    // An invalid expression is reported here, so the empty page FindStringPage would return for it
    // is never shown.
    if (!filter.Valid()) return Clear(QStringLiteral("The regular expression is not valid: ") + filter.Problem());
    listed = true;
    listedQuery = query;
    // The ticket of the file in work, checked again in FindEnded before the page is shown.
    listedTicket = Ticket();
    workTime.start();
    lblNote->setText(QStringLiteral("Finding the strings... (Escape stops)"));
    // The job fills found; FindEnded takes it once the pass has ended.
    runner.Start({[this, path, query](JobControl& control) { found = FindStringPage(path, query, control); }},
                 StringsTick, [this](JobProgress progress) { ShowProgress(progress); }, [this] { FindEnded(); });
}

void TfrmStrings::FindEnded() {
    prgStrings->hide();
    // Taken even when stale, so a dropped page's runs are not kept in found.
    StringPage ended = std::exchange(found, {});
    // A page found for a file that is no longer in work is dropped.
    if (!Current(listedTicket)) return;
    const StreamStatus status = ended.status;
    shown = std::move(ended);
    // The rows move to the model; the page keeps their count for its note and buttons.
    shownRows = static_cast<std::int64_t>(shown.runs.size());
    model->SetRuns(std::exchange(shown.runs, {}));
    ShowPage();
    if (status == StreamStatus::Ok) return;
    listed = false;  // not whole: asked again, it is found again
    // On a cancel the partial page stays listed, and its note from ShowPage gets a prefix.
    lblNote->setText(status == StreamStatus::Cancelled   ? QStringLiteral("Stopped: the strings found so far - ") + lblNote->text()
                     : status == StreamStatus::NoMemory ? QStringLiteral("Not enough memory to find the strings")
                                                        : QStringLiteral("The file cannot be read"));
}

void TfrmStrings::ShowPage() {
    lblNote->setText(StringPageNote(shown.first, shownRows, shown.matches, QLocale().groupSeparator()));
    // The paging buttons appear only when the matches outnumber one page.
    const bool paged = shown.matches > StringPageRows;
    btnPrevious->setVisible(paged);
    btnNext->setVisible(paged);
    btnPrevious->setEnabled(shown.first > 0);
    // With first at 100,000, 100,000 rows and 250,000 matches, Next stays enabled for the third
    // page.
    btnNext->setEnabled(shown.first + shownRows < shown.matches);
}

void TfrmStrings::ShowProgress(JobProgress progress) {
    // Nothing is shown before StringsProgressDelayMs or while the size is unknown; the check also
    // keeps the division below from dividing by zero.
    if (workTime.elapsed() < StringsProgressDelayMs || progress.total <= 0) return;
    // For example, 3 GB done of 12 GB gives 250 of 1000.
    prgStrings->setValue(static_cast<int>(std::clamp<std::int64_t>(progress.done * 1000 / progress.total, 0, 1000)));
    prgStrings->show();
}

void TfrmStrings::RowClicked(int row) {
    // Rows outside the model are ignored.
    if (row < 0 || row >= static_cast<int>(model->Runs().size())) return;
    const ByteRange bytes = StringBytes(model->Runs()[static_cast<std::size_t>(row)]);
    // The focus moves to the run's first byte, and then the run's whole byte range is asked for.
    Document::Shared().SetFocus(bytes.start, true);
    emit ViewRequests::Shared().CellsWanted(bytes.start, bytes.Length());
}

void TfrmStrings::RowsSelected() {
    const QModelIndexList rows = tblStrings->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    // The span starts inverted, with its start at the maximum, so the first run sets both ends.
    ByteRange span{std::numeric_limits<std::int64_t>::max(), 0};
    for (const QModelIndex& index : rows) {
        const ByteRange bytes = StringBytes(model->Runs()[static_cast<std::size_t>(index.row())]);
        // Runs at bytes 10-20 and 50-60 select 10 to 60, including the bytes between them.
        span = {std::min(span.start, bytes.start), std::max(span.end, bytes.end)};
    }
    Document::Shared().Select(span);
}

void TfrmStrings::UpdateCaption() {
    const QString name = PathToText(FileNamePart(Document::Shared().Path()));
    setWindowTitle(name.isEmpty() ? QStringLiteral("Strings") : QStringLiteral("Strings - ") + name);
}

void TfrmStrings::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    AddViewItems(&menu, MenuOwner());
    menu.exec(event->globalPos());
}

void TfrmStrings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A tab brought back to the front finds again what hiding it stopped.
    if (!listed && !Document::Shared().Path().empty()) Refind();
}

void TfrmStrings::hideEvent(QHideEvent* event) {
    // A pass nobody sees is not finished: the next opening starts it again.
    if (!event->spontaneous() && runner.Running()) {
        runner.Stop();
        listed = false;
        prgStrings->hide();
    }
    // A pending filter wait is dropped, so it cannot start a pass on a hidden view.
    filterWait.stop();
    QWidget::hideEvent(event);
}
