#include "inspector/find_strip.h"

#include "core/text_format.h"
#include "document/document.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "engine/pattern_search.h"
#include "inspector/grouped_count.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

constexpr auto SearchTick = std::chrono::milliseconds(50);


QString SearchProblem(SearchStatus status) {
    switch (status) {
    case SearchStatus::CantOpen: return QStringLiteral("The file cannot be opened.");
    case SearchStatus::ReadFailed: return QStringLiteral("The file cannot be read to its end.");
    case SearchStatus::NoMemory: return QStringLiteral("There is not enough memory to search.");
    case SearchStatus::Cancelled: return QStringLiteral("Search cancelled.");
    case SearchStatus::Ok: break;
    }
    return {};
}

}  // namespace

FindStrip::FindStrip(QWidget* parent)
    : QWidget(parent),
      edtFind(new QLineEdit(this)),
      cbxKind(new QComboBox(this)),
      btnNext(new QPushButton(QStringLiteral("Next"), this)),
      btnPrevious(new QPushButton(QStringLiteral("Previous"), this)),
      btnAll(new QPushButton(QStringLiteral("Find all"), this)),
      lblNote(new QLabel(this)),
      lstHits(new QListWidget(this)) {
    setObjectName(QStringLiteral("FindStrip"));
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("7F 45 4C 46, 1F 8B 08 ?? or text"));
    cbxKind->addItems({QStringLiteral("Hex bytes"), QStringLiteral("Text"), QStringLiteral("Text, match case"),
                       QStringLiteral("UTF-16LE text"), QStringLiteral("UTF-16LE, match case")});
    lblNote->setObjectName(QStringLiteral("lblFindNote"));
    lstHits->setObjectName(QStringLiteral("lstHits"));
    lstHits->setMaximumHeight(90);
    lstHits->hide();
    auto* const grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(edtFind, 0, 0);
    grid->addWidget(cbxKind, 0, 1);
    grid->addWidget(btnPrevious, 0, 2);
    grid->addWidget(btnNext, 0, 3);
    grid->addWidget(btnAll, 0, 4);
    grid->addWidget(lblNote, 1, 0, 1, 5);
    grid->addWidget(lstHits, 2, 0, 1, 5);
    grid->setColumnStretch(0, 1);
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(btnAll, &QPushButton::clicked, this, [this] { FindAll(); });
    connect(lstHits, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        GoTo(item->data(Qt::UserRole).toLongLong(), ViewEvents::Shared().HitLength());
    });
    connect(&ViewEvents::Shared(), &ViewEvents::FileChosen, this, [this] {
        lstHits->clear();
        lstHits->hide();
        lblNote->clear();
    });
}

QString FindStrip::Note() const { return lblNote->text(); }

void FindStrip::Open() {
    show();
    edtFind->setFocus();
    edtFind->selectAll();
}

void FindStrip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        if (parentWidget()) parentWidget()->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

PatternParse FindStrip::Parse(const QString& text, int kind) {
    const std::string utf8 = text.toStdString();
    switch (kind) {
    case Text: return TextPattern(utf8, false);
    case TextMatchCase: return TextPattern(utf8, true);
    case Utf16Text: return Utf16Pattern(utf8, false);
    case Utf16MatchCase: return Utf16Pattern(utf8, true);
    default: break;
    }
    return ParseHexPattern(utf8);
}

void FindStrip::Tell(const QString& text) { lblNote->setText(text); }

std::optional<BytePattern> FindStrip::PatternOrNote() {
    if (Document::Shared().Path().empty()) {
        Tell(QStringLiteral("No file is chosen."));
        return std::nullopt;
    }
    PatternParse parsed = Parse(edtFind->text(), cbxKind->currentIndex());
    if (!parsed.Ok()) {
        Tell(QString::fromStdString(PatternProblemText(parsed.problem)));
        return std::nullopt;
    }
    return std::move(parsed.pattern);
}

// The hit becomes the focus (pinned, so the pointer does not carry it off) and the selection.
void FindStrip::GoTo(std::int64_t offset, std::int64_t length) {
    Document& document = Document::Shared();
    document.SetFocus(offset, true);
    document.Select({offset, offset + length});
    ViewEvents::Shared().MarkFound({offset, offset + length});
    emit ViewRequests::Shared().FocusPageWanted(offset);
}

void FindStrip::FindNext(bool backward) {
    const std::optional<BytePattern> pattern = PatternOrNote();
    if (!pattern) return;
    Document& document = Document::Shared();
    const std::int64_t from = document.Focus().value_or(backward ? document.Size() : 0);
    // From no focus the first byte counts; from a focus, the hit at it was found already.
    const bool inclusive = !document.Focus().has_value();
    const std::string path = document.Path();
    auto control = std::make_shared<SearchControl>();
    auto hit = std::make_shared<PatternHit>();
    const bool ended = runner.RunAndWait(
        {[=](JobControl&) { *hit = FindPattern(path, *pattern, from, backward, inclusive, *control); },
         [control] { control->cancel = true; },
         [control] { return JobProgress{control->bytesDone, control->size}; }},
        SearchTick, [](JobProgress) {});
    if (!ended || hit->status != SearchStatus::Ok) {
        Tell(ended ? SearchProblem(hit->status) : SearchProblem(SearchStatus::Cancelled));
        return;
    }
    if (!hit->offset) {
        Tell(QStringLiteral("Not found."));
        return;
    }
    Tell(hit->wrapped ? (backward ? QStringLiteral("Passed the start: found again from the end.")
                                  : QStringLiteral("Passed the end: found again from the start."))
                      : QStringLiteral("Found at %1h.").arg(HexUpper(static_cast<std::uint64_t>(*hit->offset), 1)));
    GoTo(*hit->offset, static_cast<std::int64_t>(pattern->Size()));
}

void FindStrip::FindAll() {
    const std::optional<BytePattern> pattern = PatternOrNote();
    if (!pattern) return;
    const std::string path = Document::Shared().Path();
    auto control = std::make_shared<SearchControl>();
    auto offsets = std::make_shared<std::vector<std::int64_t>>();
    auto count = std::make_shared<HitCount>();
    Tell(QStringLiteral("Finding all..."));
    const bool ended = runner.RunAndWait(
        {[=](JobControl&) {
             *count = FindAllPattern(path, *pattern, {}, [&](std::int64_t offset) {
                 if (offsets->size() < ViewEvents::MaxMarkedHits) offsets->push_back(offset);
             }, *control);
         },
         [control] { control->cancel = true; },
         [control] { return JobProgress{control->bytesDone, control->size}; }},
        SearchTick, [this](JobProgress progress) {
            if (progress.total > 0) Tell(QStringLiteral("Finding all... %1%").arg(progress.done * 100 / progress.total));
        });
    if (!ended || count->status != SearchStatus::Ok) {
        Tell(ended ? SearchProblem(count->status) : SearchProblem(SearchStatus::Cancelled));
        return;
    }
    lstHits->clear();
    for (const std::int64_t offset : *offsets) {
        auto* const item = new QListWidgetItem(HexUpper(static_cast<std::uint64_t>(offset), 8) + QLatin1Char('h'));
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(offset));
        lstHits->addItem(item);
    }
    lstHits->setVisible(!offsets->empty());
    Tell(count->hits == 0 ? QStringLiteral("Not found.")
         : count->hits > static_cast<std::int64_t>(offsets->size())
             ? QStringLiteral("%1 hits; the first %2 are listed and marked.").arg(Grouped(count->hits), Grouped(offsets->size()))
             : QStringLiteral("%1 hits.").arg(Grouped(count->hits)));
    ViewEvents::Shared().MarkHits(std::move(*offsets), static_cast<std::int64_t>(pattern->Size()));
}
