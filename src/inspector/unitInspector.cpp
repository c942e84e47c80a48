/*
 * A tool window that shows the rows of bytes around the shared Document's focus, the values
 * decoded at that focus, and the selection's statistics. It follows the shared ViewEvents signals
 * for focus, selection, colouring and hits. ReadRows keeps one page of bytes around the visible
 * rows, plus a margin, and reads it again only when the top row, the row count or the file ticket
 * changes. Both RenderDump and ShowValues call ReadRows, so neither reads on its own. Keys, the
 * wheel and mouse clicks move the focus through the Document. The selection's copy, save and
 * select commands go to AppCommands, and the statistics are handled by SelectionStats.
 */
#include "inspector/unitInspector.h"

#include "commands/app_commands.h"
#include "core/file_access.h"
#include "core/text_format.h"
#include "document/document.h"
#include "document/find_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "engine/byte_class.h"
#include "engine/local_entropy.h"
#include "forms/tool_window.h"
#include "inspector/dump_colours.h"
#include "inspector/fitted_label.h"
#include "inspector/grouped_count.h"
#include "inspector/hex_rows.h"
#include "inspector/value_decode.h"
#include "viewkit/view_menu.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString Caption = QStringLiteral("Byte inspector");
// Bytes read beyond the rows on either side: the local entropy's windows and the values
// (up to 64 UTF-16 characters) from a focus on the last row.
constexpr std::int64_t Around = EntropyWindow;

// Names the byte class shown on the values' last line.
QString ClassName(ByteClass c) {
    switch (c) {
    case ByteClass::Zero: return QStringLiteral("zero");
    case ByteClass::Ones: return QStringLiteral("FFh");
    case ByteClass::Text: return QStringLiteral("text");
    case ByteClass::Control: return QStringLiteral("control");
    case ByteClass::High: return QStringLiteral("high");
    }
    // Reached only by a value outside the five cases above, which gets an empty name.
    return {};
}

QString Hex(std::int64_t offset) { return HexUpper(static_cast<std::uint64_t>(offset), 1) + QLatin1Char('h'); }

// A fixed-width font, so the dump's columns and the values' padded columns line up.
QFont DumpFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

}  // namespace

// `painter` is declared first and built with the font, so its widths are ready for BuildControls
// and the resize below.
TfrmInspector::TfrmInspector() : ToolView(ViewId::Inspector, nullptr, Qt::Tool), painter(DumpFont()) {
    setObjectName(QStringLiteral("frmInspector"));
    setWindowTitle(Caption);
    BuildControls();
    ConnectViews();
    resize(painter.Width(8) + 24, 620);
}

TfrmInspector::~TfrmInspector() = default;

void TfrmInspector::BuildControls() {
    auto* const column = new QVBoxLayout(this);
    auto* const head = new QHBoxLayout;
    lblFocus = new FittedLabel(this);
    lblFocus->setObjectName(QStringLiteral("lblFocus"));
    btnFollow = new QPushButton(QStringLiteral("Follow"), this);
    btnFollow->setObjectName(QStringLiteral("btnFollow"));
    btnFollow->setToolTip(QStringLiteral("Let go of the pinned focus: it follows the pointer again (Escape)"));
    // Disabled until the focus is pinned; UpdateCaption turns it on and off from then on.
    btnFollow->setEnabled(false);
    // Takes no keyboard focus, so the arrow keys keep going to this window after a click on the
    // button.
    btnFollow->setFocusPolicy(Qt::NoFocus);
    head->addWidget(lblFocus, 1);
    head->addWidget(btnFollow);
    column->addLayout(head);
    dump = new PaintSurface(this);
    dump->setObjectName(QStringLiteral("pbxDump"));
    // Tracks the mouse, so moves with no button held reach DumpMouseMove.
    dump->setMouseTracking(true);
    // Tall enough for MinDumpRows rows at the painter's line height.
    dump->setMinimumSize(painter.Width(8), painter.HeightFor(MinDumpRows));
    // The filter catches the dump's resizes, so the number of rows can be counted again.
    dump->installEventFilter(this);
    dump->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A right click emits customContextMenuRequested, which opens the menu below.
    dump->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(dump, 1);
    const QFont fixed = DumpFont();
    lblValues = new FittedLabel(this);
    lblValues->setObjectName(QStringLiteral("lblValues"));
    lblValues->setFont(fixed);
    // The values can be selected with the mouse and copied.
    lblValues->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(lblValues);
    lblStats = new QLabel(this);
    lblStats->setObjectName(QStringLiteral("lblStats"));
    lblStats->setWordWrap(true);
    column->addWidget(lblStats);
    pbxHistogram = new PaintSurface(this);
    pbxHistogram->setObjectName(QStringLiteral("pbxHistogram"));
    pbxHistogram->setFixedHeight(40);
    column->addWidget(pbxHistogram);
    finder = new FindStrip(this);
    // Hidden until OpenFinder opens it.
    finder->hide();
    column->addWidget(finder);
    // Built after both of its widgets exist; the empty range makes it show "No selection."
    stats = std::make_unique<SelectionStats>(lblStats, pbxHistogram);
    stats->Show({}, {});
    // StrongFocus lets the window take key presses for moving the focus.
    setFocusPolicy(Qt::StrongFocus);

    dump->onPaint = [this](QPainter& p) { RenderDump(p); };
    dump->onMousePress = [this](QMouseEvent* event) { DumpMousePress(event); };
    dump->onMouseMove = [this](QPoint at) { DumpMouseMove(at); };
    connect(dump, &QWidget::customContextMenuRequested, this, [this](QPoint at) { ContextMenu(at); });
    connect(btnFollow, &QPushButton::clicked, this, [this] {
        // Unpinning may not raise FocusPinChanged before the caption is read, so the caption is
        // refreshed here as well.
        Document::Shared().Unpin();
        UpdateCaption();
    });
    // Ctrl+F, F3 and Shift+F3 are keys here, not shortcuts: Qt keeps the shortcuts of the
    // window that owns a tool window working while the tool window is active, so shortcuts
    // of the same keys in both would be ambiguous and neither would fire. Over the pattern
    // window its own take them (and ask the same of this window); over any other, these do.
}

void TfrmInspector::ConnectViews() {
    ViewEvents& events = ViewEvents::Shared();
    ViewRequests& requests = ViewRequests::Shared();
    connect(&events, &ViewEvents::FocusMoved, this, [this](std::int64_t offset) { FocusMoved(offset); });
    connect(&events, &ViewEvents::FocusPinChanged, this, [this] { UpdateCaption(); });
    connect(&events, &ViewEvents::SelectionChanged, this, [this] { SelectionChanged(); });
    connect(&events, &ViewEvents::CellColouringChanged, this, [this] { ColouringChanged(); });
    connect(&events, &ViewEvents::HitsMarked, dump, [this] { dump->update(); });
    // A find asked for by another window opens this window over that window first, then opens the
    // bar.
    connect(&requests, &ViewRequests::FindWanted, this, [this](QWidget* owner) {
        OpenOver(owner);
        OpenFinder();
    });
}

// A find or save asked for here is the application's command, which waits for its own work
// and takes its own Escape; the inspector's own work is the selection's count.
bool TfrmInspector::Working() const { return stats->Counting(); }

// The count of the selection's statistics is the only work this window stops.
void TfrmInspector::StopWork() { stats->Cancel(); }

void TfrmInspector::OpenOver(QWidget* owner, bool activate) {
    // When the window is not docked and is not already owned by `owner`, it is made a floating
    // tool window of that owner.
    if (!PlaceDocked(owner) && owner != parentWidget()) {
        // A window already shown, or already moved, keeps its place; only a new one is placed on
        // the screen.
        const bool placed = isVisible() || testAttribute(Qt::WA_Moved);
        // Floats above its owner, and lives on when the owner goes first.
        OwnToolWindow(this, owner);
        if (!placed) PlaceOnScreen(this);
    }
    UpdateCaption();
    // FocusMoved skips the values while the window is hidden, so they are brought up to date here.
    ShowValues();
    // With `activate` false, the window is shown without taking activation from the window that is
    // active.
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    show();
    raise();
    if (!activate) return;
    activateWindow();
    setFocus();
}

// The room for the list of hits is made when the bar opens, not when the hits come: the bar
// and its buttons then stay where the user is pointing as the list appears above them.
void TfrmInspector::OpenFinder() {
    finder->Open();
    layout()->activate();
    // The room is taken only if the hit list is not shown yet; otherwise the layout already holds
    // it.
    KeepRoom(finder->HitList()->isVisible() ? 0 : finder->HitList()->maximumHeight());
}

// Qt grows a window to its layout's minimum, but not to the height its wrapped labels need
// at its width: without this, a selection's figures would squeeze the values' last lines.
void TfrmInspector::KeepRoom(int extra) {
    if (!isVisible() || Docked()) return;  // a dock's size is the dock area's
    // When wrapped labels make the layout's height depend on its width, the height is read at the
    // current width; otherwise the minimum size hint is used.
    const int need = (layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : minimumSizeHint().height()) + extra;
    if (height() >= need) return;
    resize(width(), need);
    PlaceOnScreen(this);  // grown: back wholly onto the screen if it left it
}

bool TfrmInspector::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Qt handles the event first, so the layout has settled before the height it needs is
    // measured.
    if (event->type() == QEvent::LayoutRequest) KeepRoom(0);
    return handled;
}

std::int64_t TfrmInspector::FileSize() const {
    // FollowFile lets the old file's bytes go: bytes loaded are the Document's file.
    return bytes.Loaded() ? bytes.Size() : Document::Shared().Size();
}

// The offset column's width comes from the Document's size, even while the old bytes are still
// loaded.
int TfrmInspector::Digits() const { return OffsetDigits(Document::Shared().Size()); }

void TfrmInspector::FileChosen() {
    // Releasing the bytes and setting readTop to -1 make the next ReadRows open the new file and
    // read it.
    bytes.Release();
    readTop = -1;
    top = 0;
    // Old colour codes are dropped, so no colours from the previous file are painted.
    codes.clear();
    stats->Show({}, {});
    UpdateCaption();
    ShowValues();
    dump->update();
}

void TfrmInspector::FocusMoved(std::int64_t offset) {
    // The top row is kept around the focus even while the window is hidden, so opening it shows
    // the focus row.
    top = TopRowFor(offset, top, rows);
    UpdateCaption();
    if (!isVisible()) return;
    ShowValues();
    dump->update();
}

void TfrmInspector::SelectionChanged() {
    // Counted afresh for each change; Show stops any count still running.
    stats->Show(Document::Shared().Path(), Document::Shared().Selection());
    UpdateCaption();
    dump->update();
}

void TfrmInspector::ColouringChanged() {
    readTop = -1;  // the colours are made again with the rows
    dump->update();
}

bool TfrmInspector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dump && event->type() == QEvent::Resize) DumpResized();
    return QWidget::eventFilter(watched, event);
}

void TfrmInspector::DumpResized() {
    // The row count follows the dump's height, and the top row moves if the focus would fall
    // outside the new rows.
    rows = painter.RowsIn(dump->height());
    if (const std::optional<std::int64_t> focus = Document::Shared().Focus()) top = TopRowFor(*focus, top, rows);
}

void TfrmInspector::ReadRows() {
    const Document& document = Document::Shared();
    if (document.Path().empty()) return;
    // The page read last is still the right one: same top, same rows, a current ticket, and bytes
    // loaded.
    if (readTop == top && readRows == rows && Current(readTicket) && bytes.Loaded()) return;
    if (!bytes.Loaded()) {
        // On a failed open, the read is still recorded, so paints do not try again until the top,
        // the rows or the ticket change.
        if (bytes.Open(document.Path(), Ticket().choice) != LoadStatus::Ok) {
            readFailed = true;
            readTop = top;
            readRows = rows;
            readTicket = Ticket();
            codes.clear();
            return;
        }
    }
    // The read starts Around bytes before the top, but never before 0, and ends Around bytes after
    // the last row. This gives the entropy windows and the values decoded at the last row their
    // bytes.
    readStart = std::max<std::int64_t>(0, top - Around);
    const std::int64_t end = top + std::int64_t{rows} * HexRowBytes + Around;
    // A failed read is recorded like a good one; RenderDump and ShowValues then leave the page
    // unused.
    readFailed = bytes.ReadPage(readStart, end - readStart) != PageStatus::Ok;
    readTop = top;
    readRows = rows;
    readTicket = Ticket();
    const ViewEvents& events = ViewEvents::Shared();
    // The colour codes cover only the shown rows, and are made from the page with the current
    // colouring scheme.
    codes = DumpCellCodes(events.ColouringScheme(), bytes.Page(), readStart, bytes.Size(), top,
                          std::int64_t{rows} * HexRowBytes);
}

void TfrmInspector::RenderDump(QPainter& target) {
    // Reads first, so the page, `readStart` and `codes` match the current `top` and `rows`.
    ReadRows();
    const Document& document = Document::Shared();
    const ViewEvents& events = ViewEvents::Shared();
    DumpContent content;
    content.top = top;
    content.rows = rows;
    content.digits = Digits();
    // With no file open, the dump is painted for a size of 0.
    content.fileSize = document.Path().empty() ? 0 : FileSize();
    // Bytes are given to the painter only after a good read; otherwise the rows are painted
    // without bytes.
    if (!readFailed && bytes.Loaded()) {
        content.bytes = bytes.Page();
        content.bytesStart = readStart;
    }
    content.codes = codes;
    content.palette = &DumpPalette(events.ColouringScheme(), events.ColouringPalette());
    content.focus = document.Focus();
    content.selection = document.Selection();
    content.hits = events.Hits();
    content.hitLength = events.HitLength();
    painter.Paint(target, content);
}

void TfrmInspector::ShowValues() {
    const Document& document = Document::Shared();
    const std::optional<std::int64_t> focus = document.Focus();
    if (document.Path().empty() || !focus) {
        lblValues->SetFullText(QStringLiteral("Point at a byte in the pattern window or the profile."));
        return;
    }
    // Since `top` keeps the focus among the rows, the page read here holds the focus byte unless
    // the file is shorter.
    ReadRows();
    if (readFailed) {
        lblValues->SetFullText(QStringLiteral("The file cannot be read here."));
        return;
    }
    const std::span<const std::uint8_t> page = bytes.Page();
    // The focus's index within the page, which starts at `readStart`.
    const std::int64_t at = *focus - readStart;
    // The rows may come from the page cache: a pinned focus looks at the file's size itself
    // (one stat), so a file that shrank under it is told, not shown from memory.
    const std::int64_t size = document.FocusPinned() ? std::min(bytes.Size(), FileSizeOf(document.Path())) : bytes.Size();
    // The focus is reported past the end when it lies beyond the size, before the page or after
    // the page.
    if (*focus >= size || at < 0 || at >= static_cast<std::int64_t>(page.size())) {
        lblValues->SetFullText(QStringLiteral("The file ends at %1 now: the focus at %2 is past its end.")
                               .arg(Hex(std::max<std::int64_t>(size, 0)), Hex(*focus)));
        return;
    }
    QString text;
    // Values are decoded from the focus to the end of the page, so a focus near the end decodes
    // fewer bytes.
    const std::vector<DecodedValue> values = DecodeValues(page.subspan(static_cast<std::size_t>(at)));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // At least one blank after a name and a left-hand value, however long ("float64 LE").
        const bool left = i + 1 < values.size() && i >= 2;
        text += QString::fromStdString(values[i].name).leftJustified(9) + QLatin1Char(' ') +
                (left ? QString::fromStdString(values[i].value).leftJustified(21) + QLatin1Char(' ')
                      : QString::fromStdString(values[i].value));
        // Integers and floats in pairs (LE beside BE), strings on lines of their own.
        const bool pairEnd = i < 2 ? true : (i % 2 == 1) || values[i].name.find("UTF") != std::string::npos;
        text += pairEnd ? QStringLiteral("\n") : QString();
    }
    const std::uint8_t value = page[static_cast<std::size_t>(at)];
    // The local entropy is taken from the page, given with its start offset and the file's size.
    const double entropy = WindowEntropyAt({page, readStart, bytes.Size()}, *focus);
    text += QStringLiteral("class     %1\nentropy   %2 bits (local)").arg(ClassName(ClassOf(value))).arg(entropy, 0, 'f', 3);
    lblValues->SetFullText(text);
}

QString TfrmInspector::ValuesText() const { return lblValues->FullText(); }

QString TfrmInspector::StatsText() const { return lblStats->text(); }

void TfrmInspector::UpdateCaption() {
    const Document& document = Document::Shared();
    QString title = Caption;
    if (!document.Path().empty()) title += QStringLiteral(" - ") + PathToText(FileNamePart(document.Path()));
    const ByteRange selection = document.Selection();
    // The selection's end is exclusive, so the last byte is end - 1. For example, start 16 and end
    // 32 show bytes 16 to 31, 16 bytes.
    if (!selection.Empty())
        title += QStringLiteral(" - selection %1 to %2, %3 bytes")
                     .arg(Hex(selection.start), Hex(selection.end - 1),
                          Grouped(selection.Length()));
    setWindowTitle(title);
    const std::optional<std::int64_t> focus = document.Focus();
    lblFocus->SetFullText(focus ? QStringLiteral("Focus %1%2").arg(Hex(*focus), document.FocusPinned() ? QStringLiteral(", pinned") : QString())
                            : QStringLiteral("No focus"));
    // Follow can be pressed only while the focus is pinned.
    btnFollow->setEnabled(document.FocusPinned());
}

void TfrmInspector::MoveFocus(std::int64_t to, bool extend) {
    Document& document = Document::Shared();
    const std::optional<std::int64_t> from = document.Focus();
    // Nothing moves without a focus, or in an empty file.
    if (!from || document.Size() <= 0) return;
    if (extend) {
        const ByteRange selection = document.Selection();
        // The end that stays is the one the focus is not on.
        std::int64_t anchor = *from;
        // With selection [10, 20) and the focus on 10, the anchor is 19. With the focus anywhere
        // else, the anchor is 10. With no selection, the anchor is the old focus.
        if (!selection.Empty()) anchor = *from == selection.start ? selection.end - 1 : selection.start;
        document.Select(ExtendedSelection(anchor, to));
    }
    // Moving keeps the focus pinned or unpinned, as it was.
    document.SetFocus(to, document.FocusPinned());
    const ByteRange page = ViewEvents::Shared().ShownPage();
    // An empty page means no page is shown, so nothing is asked for.
    if (!page.Empty() && !page.Contains(to)) emit ViewRequests::Shared().FocusPageWanted(to);
    UpdateCaption();
}

void TfrmInspector::keyPressEvent(QKeyEvent* event) {
    const std::optional<std::int64_t> focus = Document::Shared().Focus();
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    std::optional<FocusStep> step;
    switch (event->key()) {
    case Qt::Key_Left: step = FocusStep::Left; break;
    case Qt::Key_Right: step = FocusStep::Right; break;
    case Qt::Key_Up: step = FocusStep::Up; break;
    case Qt::Key_Down: step = FocusStep::Down; break;
    case Qt::Key_PageUp: step = FocusStep::PageUp; break;
    case Qt::Key_PageDown: step = FocusStep::PageDown; break;
    case Qt::Key_Home: step = FocusStep::Home; break;
    case Qt::Key_End: step = FocusStep::End; break;
    case Qt::Key_F:
        // A plain F is left to the base class.
        if ((event->modifiers() & Qt::ControlModifier) == 0) return QWidget::keyPressEvent(event);
        OpenFinder();
        return;
    case Qt::Key_F3:
        // Shift's state is passed on to FindNext.
        if (FindState::Shared().HasPattern()) finder->FindNext(extend);
        else OpenFinder();  // nothing to look for yet: the bar takes a pattern
        return;
    case Qt::Key_Escape:
        // Escape both cancels a count that is running and lets go of a pinned focus.
        stats->Cancel();
        Document::Shared().Unpin();
        UpdateCaption();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // With no focus yet, any movement key puts the focus on byte 0 and does not extend the
    // selection.
    if (focus) MoveFocus(StepFocus(*focus, *step, rows, Document::Shared().Size()), extend);
    else if (Document::Shared().Size() > 0) MoveFocus(0, false);
}

void TfrmInspector::wheelEvent(QWheelEvent* event) {
    const std::optional<std::int64_t> focus = Document::Shared().Focus();
    // Qt reports 120 per notch, with negative values for scrolling down. So one notch down gives 3
    // steps forward, and deltas under 40 give 0 and are ignored.
    const int steps = -event->angleDelta().y() / 40;  // three rows a notch
    if (focus && steps != 0) MoveFocus(WheelFocus(*focus, steps, Document::Shared().Size()), false);
}

void TfrmInspector::DumpMousePress(QMouseEvent* event) {
    // After a click, key presses come to this window.
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    const std::optional<std::int64_t> at = painter.OffsetAt(event->position().toPoint(), top, rows, Digits());
    Document& document = Document::Shared();
    // Clicks outside the cells, or past the file's end, do nothing.
    if (!at || *at >= document.Size()) return;
    // Shift with a focus extends the selection to the byte clicked; otherwise the clicked byte
    // becomes the pinned focus.
    if ((event->modifiers() & Qt::ShiftModifier) != 0 && document.Focus()) MoveFocus(*at, true);
    else document.SetFocus(*at, true);
    UpdateCaption();
}

void TfrmInspector::DumpMouseMove(QPoint at) {
    // Moving over the dump tells the Document which byte is pointed at; moves outside the cells
    // tell it nothing.
    if (const std::optional<std::int64_t> offset = painter.OffsetAt(at, top, rows, Digits()))
        Document::Shared().PointAt(*offset);
}

void TfrmInspector::ContextMenu(QPoint at) {
    const bool selected = !Document::Shared().Selection().Empty();
    const bool file = !Document::Shared().Path().empty();
    QMenu menu(this);
    // Each command is enabled by AppCommands itself, so the menu matches what the application will
    // run.
    menu.addAction(QStringLiteral("Copy as hex"), this, [this] { CopySelection(false); })
        ->setEnabled(AppCommands::CanRun(SelectionCommand::CopyHex));
    menu.addAction(QStringLiteral("Copy as C array"), this, [this] { CopySelection(true); })
        ->setEnabled(AppCommands::CanRun(SelectionCommand::CopyCArray));
    menu.addAction(QStringLiteral("Save selection as..."), this, [this] { SaveSelection(); })
        ->setEnabled(AppCommands::CanRun(SelectionCommand::SaveAs));
    menu.addAction(QStringLiteral("Entropy profile of selection"), this, [] {
            const ByteRange selection = Document::Shared().Selection();
            // Emitted with the selection's start and its exclusive end.
            emit ViewRequests::Shared().RangeProfileWanted(selection.start, selection.end);
        })->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select page"), this, [this] { SelectPage(); })
        ->setEnabled(AppCommands::CanRun(SelectionCommand::SelectPage));
    menu.addAction(QStringLiteral("Select all"), this, [this] { SelectAll(); })
        ->setEnabled(AppCommands::CanRun(SelectionCommand::SelectAll));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Find..."), this, [this] { OpenFinder(); })->setEnabled(file);
    menu.addSeparator();
    AddViewItems(&menu, MenuOwner());
    // Shown at the right-click point, turned into screen coordinates.
    menu.exec(dump->mapToGlobal(at));
}

void TfrmInspector::CopySelection(bool asCArray) {
    AppCommands::Shared().Run(asCArray ? SelectionCommand::CopyCArray : SelectionCommand::CopyHex, this);
}

void TfrmInspector::SaveSelection() {
    // An empty progress string brings back the focus line through UpdateCaption; any other string
    // replaces the focus line while the save runs.
    AppCommands::Shared().SaveSelection(this, chooseSaveFile, [this](const QString& progress) {
        if (progress.isEmpty()) UpdateCaption();
        else lblFocus->SetFullText(progress);
    });
}

void TfrmInspector::SelectPage() { AppCommands::Shared().Run(SelectionCommand::SelectPage, this); }

void TfrmInspector::SelectAll() { AppCommands::Shared().Run(SelectionCommand::SelectAll, this); }
