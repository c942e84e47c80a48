/*
 * Builds the find bar and keeps it in step with the shared FindState and ViewEvents in both
 * directions. Edits to the entry or the kind push the pattern into FindState through TakePattern.
 * FindState's PatternChanged pulls it back through ShowPattern, whose signal blockers stop that
 * from looping. Next, Previous and Find all take the pattern first, then hand the search to
 * AppCommands with a callback that writes notes to the label. The hit list is rebuilt from
 * ViewEvents whenever hits are marked, and clicking an entry goes to that offset.
 */
#include "inspector/find_strip.h"

#include "commands/app_commands.h"
#include "commands/find_steps.h"
#include "core/text_format.h"
#include "document/find_state.h"
#include "document/view_events.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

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
    // The item order must match PatternKind's values, because TakePattern and ShowPattern cast
    // between the index and the kind.
    cbxKind->addItems({QStringLiteral("Hex bytes"), QStringLiteral("Text"), QStringLiteral("Text, match case"),
                       QStringLiteral("UTF-16LE text"), QStringLiteral("UTF-16LE, match case")});
    btnNext->setObjectName(QStringLiteral("btnFindNext"));
    btnPrevious->setObjectName(QStringLiteral("btnFindPrevious"));
    btnAll->setObjectName(QStringLiteral("btnFindAll"));
    lblNote->setObjectName(QStringLiteral("lblFindNote"));
    lblNote->setWordWrap(true);  // a long note wraps; it never widens the window
    lblNote->setMinimumHeight(lblNote->fontMetrics().height());  // its line is there before a note is
    lstHits->setObjectName(QStringLiteral("lstHits"));
    lstHits->setMaximumHeight(90);
    lstHits->hide();
    auto* const grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lstHits, 0, 0, 1, 5);
    grid->addWidget(lblNote, 1, 0, 1, 5);
    grid->addWidget(edtFind, 2, 0);
    grid->addWidget(cbxKind, 2, 1);
    grid->addWidget(btnPrevious, 2, 2);
    grid->addWidget(btnNext, 2, 3);
    grid->addWidget(btnAll, 2, 4);
    grid->setColumnStretch(0, 1);
    // Starts from the shared state, so a bar built after a pattern was typed elsewhere shows that
    // pattern, its note and the current hits.
    ShowPattern();
    Tell(FindState::Shared().Note());
    ListHits();
    connect(edtFind, &QLineEdit::textChanged, this, [this] { TakePattern(); });
    connect(cbxKind, &QComboBox::currentIndexChanged, this, [this] { TakePattern(); });
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(btnAll, &QPushButton::clicked, this, [this] { FindAll(); });
    // Each item keeps its offset as data. The hit length is read from ViewEvents at click time,
    // not taken from the pattern in the entry.
    connect(lstHits, &QListWidget::itemClicked, this, [](QListWidgetItem* item) {
        GoToHit(item->data(Qt::UserRole).toLongLong(), ViewEvents::Shared().HitLength());
    });
    FindState& state = FindState::Shared();
    connect(&state, &FindState::PatternChanged, this, [this] { ShowPattern(); });
    connect(&state, &FindState::NoteChanged, this, [this](const QString& text) { Tell(text); });
    connect(&ViewEvents::Shared(), &ViewEvents::HitsMarked, this, [this] { ListHits(); });
    connect(&ViewEvents::Shared(), &ViewEvents::FileChosen, this, [this] { Tell(QString()); });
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
        // Focus goes back to the parent so it is not left on a hidden widget.
        if (parentWidget()) parentWidget()->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindStrip::TakePattern() {
    // A -1 index (an empty combo) becomes 0, the kind of the first item.
    FindState::Shared().SetPattern(edtFind->text(), static_cast<PatternKind>(std::max(cbxKind->currentIndex(), 0)));
}

void FindStrip::ShowPattern() {
    const FindState& state = FindState::Shared();
    // Shown, not taken back: taking the text alone would pair it with the old kind.
    const QSignalBlocker quietEntry(edtFind);
    const QSignalBlocker quietKind(cbxKind);
    // Only changed values are set, so the entry's cursor and selection stay put when the state
    // echoes back what was just typed.
    if (edtFind->text() != state.Pattern()) edtFind->setText(state.Pattern());
    if (cbxKind->currentIndex() != static_cast<int>(state.Kind())) cbxKind->setCurrentIndex(static_cast<int>(state.Kind()));
}

void FindStrip::ListHits() {
    const ViewEvents& events = ViewEvents::Shared();
    // The same hits again (a hit found, marked as before): the list and its scroll stay.
    const int count = static_cast<int>(events.Hits().size());
    // Sameness is judged by the count and the first and last offsets alone.
    if (lstHits->count() == count &&
        (count == 0 || (lstHits->item(0)->data(Qt::UserRole).toLongLong() == events.Hits().front() &&
                        lstHits->item(count - 1)->data(Qt::UserRole).toLongLong() == events.Hits().back())))
        return;
    lstHits->clear();
    for (const std::int64_t offset : events.Hits()) {
        // Shown in upper-case hex with an 'h' after it; the exact offset is kept as item data for
        // the click.
        auto* const item = new QListWidgetItem(HexUpper(static_cast<std::uint64_t>(offset), 8) + QLatin1Char('h'));
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(offset));
        lstHits->addItem(item);
    }
    // The list takes no room while there are no hits.
    lstHits->setVisible(!events.Hits().empty());
}

void FindStrip::Tell(const QString& text) { lblNote->setText(text); }

void FindStrip::FindNext(bool backward) {
    // Taken again before every search, so the search runs on exactly the entry and kind shown.
    TakePattern();
    // Here an empty pattern is a mistake to point out; elsewhere F3 opens this bar for it.
    if (!FindState::Shared().HasPattern()) {
        FindState::Shared().Tell(QString::fromStdString(PatternProblemText(PatternProblem::Empty)));
        return;
    }
    // Notes from the command come back to this bar's label through the callback.
    AppCommands::Shared().FindNext(window(), backward, [this](const QString& text) { Tell(text); });
}

void FindStrip::FindAll() {
    TakePattern();
    AppCommands::Shared().FindAll(window(), [this](const QString& text) { Tell(text); });
}
