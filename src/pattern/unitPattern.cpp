#include "pattern/unitPattern.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "core/file_access.h"
#include "core/image_pixels.h"
#include "core/text_format.h"
#include "forms/message_box.h"
#include "forms/paint_surface.h"
#include "forms/screen_cursor.h"
#include "forms/tool_window.h"
#include "pattern/cell_paint.h"
#include "pattern/hint_text.h"
#include "pattern/legend_labels.h"
#include "pattern/page_jump.h"
#include "pattern/page_render.h"
#include "pattern/pattern_layout.h"
#include "pattern/pattern_text.h"
#include "viewkit/view_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Qt's tooltip breaks lines at "\n" only; the read-out keeps its CR LF lines everywhere
// else and is converted just for the screen.
QString ForDisplay(const QString& text) {
    QString shown = text;
    return shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Layout positions count from the parent's client area; a Qt group box's is where its
// frame leaves room for contents. Qt has no negative extents, so a screen with no usable
// area gives empty controls.
void PlaceControl(QWidget* control, const ControlRect& r) {
    const QWidget* const parent = control->parentWidget();
    const QPoint origin = parent && !parent->isWindow() ? parent->contentsRect().topLeft() : QPoint(0, 0);
    control->setGeometry(origin.x() + r.left, origin.y() + r.top, std::max(r.width, 0), std::max(r.height, 0));
}

}  // namespace

TfrmPattern::TfrmPattern() : PatternForm(BuildPatternForm(this, PaneBackground, PaletteNames, DefaultPaletteItem)) {
    frmPattern = this;
    FormCreate();
}

TfrmPattern::~TfrmPattern() {
    FormDestroy();
    if (frmPattern == this) frmPattern = nullptr;
}

QSize TfrmPattern::UsableScreen() const {
    const QScreen* const where = screen();
    return where ? where->availableGeometry().size() : QSize(0, 0);
}

// ---- creation, showing, hiding ----

void TfrmPattern::FormCreate() {
    PatternCaption = windowTitle();
    StopRequested = PatternDrawn = PatternBusy = TooBigShown = false;
    TMyHintWindow::Install();
    PatternPage = 0;
    lblPage->setText(QString());
    const QSize usable = UsableScreen();
    // Without a window manager nothing maximises the window, so its normal size is the
    // work area too; with one, the maximised state decides.
    if (const QScreen* const where = screen()) setGeometry(where->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    ApplyLayout(usable);
    for (const std::string& item : CellSizeItems()) cbxPixel->addItem(QString::fromStdString(item));
    cbxPixel->setCurrentIndex(0);
    ConnectHandlers();
    DrawPalette();
}

void TfrmPattern::ApplyLayout(QSize usable) {
    const PatternLayout l = LayOutPattern(usable.width(), usable.height());
    PlaceControl(GroupBox1, l.groupBox1);
    PlaceControl(PaintBox1, l.paintBox1);
    PlaceControl(Bevel, l.bevel);
    PlaceControl(btnGo, l.btnGo);
    PlaceControl(btnExit, l.btnExit);
    PlaceControl(RadioGroup1, l.radioGroup1);
    // Just above the radio items, along the top edge of the radio group's frame; never
    // above the group itself, since Qt clips a child to its parent.
    PlaceControl(PaintBox2, l.paintBox2);
    if (PaintBox2->y() < 0) PaintBox2->move(PaintBox2->x(), 0);
    PlaceControl(cbxPixel, l.cbxPixel);
    PlaceControl(UpDown1, l.upDown1);
    PlaceControl(lblPage, {l.lblPage.left, l.lblPage.top, lblPage->width(), lblPage->height()});
}

void TfrmPattern::SetSideRoom(int room) {
    if (room == sideRoom) return;
    sideRoom = room;
    const QSize usable = UsableScreen();
    ApplyLayout(QSize(usable.width() - room, usable.height()));
    if (isVisible()) FormShow();  // the caption tells the pane's size
    // After the dock that asked has settled, not inside its event.
    QTimer::singleShot(0, this, [this] {
        if (PatternDrawn && !BuildRunning() && isVisible()) GoToPage(PatternPage);
    });
}

void TfrmPattern::ConnectHandlers() {
    connect(btnGo, &QPushButton::clicked, this, [this] { btnGoClick(btnGo); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(btnExit); });
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) RadioGroup1Click(RadioGroup1);
    });
    UpDown1->onClick = [this](int button) { UpDown1Click(UpDown1, button); };
    PaintBox1->onPaint = [this](QPainter& painter) { PaintBox1Paint(painter); };
    PaintBox1->onMouseMove = [this](QPoint position) { PaintBox1MouseMove(position); };
    PaintBox1->onEnter = [this] { PaintBox1MouseEnter(); };
    PaintBox1->onLeave = [this] { PaintBox1MouseLeave(); };
    PaintBox2->onPaint = [this](QPainter& painter) { PaintBox2Paint(painter); };
    ConnectMenu();
    connect(&ViewRequests::Shared(), &ViewRequests::OffsetWanted, this, [this](std::int64_t at) { ShowOffset(at); });
    connect(&ViewRequests::Shared(), &ViewRequests::CellsWanted, this, &TfrmPattern::ShowOffset);
    connect(&ViewRequests::Shared(), &ViewRequests::PatternWanted, this, [this] {
        show();
        raise();
        activateWindow();
    });
    connect(&ViewEvents::Shared(), &ViewEvents::GraphValuePointed, this, [this](int value) { GraphValuePointed(value); });
    connect(&ViewEvents::Shared(), &ViewEvents::FileChosen, this, [this] { FileChosen(); });

    // Window shortcuts come before the focused control's own keys, so Page Down pages even
    // while the cell-size list (which would step its items) has the focus.
    const auto onKey = [this](const QKeySequence& keys, const std::function<void()>& handler) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    onKey(QKeySequence(Qt::Key_PageDown), [this] { UpDown1Click(UpDown1, UpDownButtons::Next); });
    onKey(QKeySequence(Qt::Key_PageUp), [this] { UpDown1Click(UpDown1, UpDownButtons::Previous); });
    onKey(QKeySequence(Qt::Key_Home), [this] { HomeKeyPress(); });
    onKey(QKeySequence(Qt::Key_End), [this] { EndKeyPress(); });
    onKey(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { GoToOffsetKeyPress(); });
    ConnectMarks();
    InstallViewKeys(this);
}

void TfrmPattern::ConnectMenu() {
    PaneMenu::Hooks hooks;
    // Asked for while a build processes its events, the menu could start work of its own
    // under the build: it is refused until the build has ended.
    hooks.busy = [this] { return BuildRunning(); };
    hooks.followChoice = [this] { FollowFileChoice(); };
    hooks.offsetAt = [this](QPoint position) -> std::optional<std::int64_t> {
        const std::optional<ByteCell> under = ByteCellAt(position);
        return under ? std::optional(under->cell.offset) : std::nullopt;
    };
    hooks.loaded = [this] { return PatternLoaded; };
    hooks.picture = [this] { return PatternDrawn ? PatternBitmap : QImage(); };
    hooks.pictureName = [this] {
        return PathToText(FolderPart(PatternPath)) + PagePictureName(PatternFileName, PatternPage);
    };
    hooks.profileAvailable = [] { return !CurrentFile.empty() && frmEntropyProfile; };
    hooks.colourBy = [this](CellColouring chosen) { ColourByClick(chosen); };
    auto* const menu = paneMenu = new PaneMenu(this, PaintBox1,
                                    {PaintBox1Menu, actCopyOffset, actSavePage, actColourValue, actColourClass,
                                     actColourEntropy, actEntropyProfile},
                                    std::move(hooks), chooseSaveFile);
    connect(PaintBox1, &QWidget::customContextMenuRequested, menu, [menu](QPoint at) { menu->Popup(at); });
}

void TfrmPattern::ConnectMarks() {
    const auto offsetAt = [this](QPoint position) -> std::optional<std::int64_t> {
        if (PatternBusy) return std::nullopt;
        const std::optional<ByteCell> under = ByteCellAt(position);
        return under ? std::optional(under->cell.offset) : std::nullopt;
    };
    const auto page = [this]() -> std::optional<PaneMarks::Page> {
        if (!PatternDrawn || PatternBusy || !links.ShowsChoice(Document::Shared().Choice())) return std::nullopt;
        return PaneMarks::Page{Layout, PatternPage};
    };
    // The inspector's keys moved the focus off the page: the page that holds it is built,
    // without bringing this window to the front.
    const auto pageTo = [this](std::int64_t offset) {
        if (BuildRunning() || !PatternLoaded || !PatternDrawn || !isVisible() || offset < 0 || offset >= PatternSize)
            return;
        const std::int64_t cells = std::int64_t{Layout.gridCols} * Layout.gridRows;
        if (offset >= PatternPage && offset < PatternPage + cells) return;
        GoToPage(Paging.Holding(offset));
    };
    marks = new PaneMarks(this, PaintBox1, PaintBox1Menu, offsetAt, page, pageTo);
    connect(RadioGroup1Items, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) TellColouring();
    });
    for (QAction* item : {actColourValue, actColourClass, actColourEntropy})
        connect(item, &QAction::triggered, this, [this] { TellColouring(); });
    new LegendLabels(PaintBox2);  // the class and entropy legends named; it follows TellColouring
    TellColouring();
}

void TfrmPattern::TellColouring() const {
    emit ViewEvents::Shared().CellColouringChanged(static_cast<int>(colouring), RadioGroup1Items->checkedId());
}

void TfrmPattern::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();  // not on restoring from the taskbar
    QWidget::showEvent(event);
}

void TfrmPattern::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) FormHide();  // not on minimising
    QWidget::hideEvent(event);
}

void TfrmPattern::FormShow() {
    PatternFileName = PathToText(FileNamePart(CurrentFile));
    setWindowTitle(ShowCaption(PatternCaption, PatternFileName, PaintBox1->width(), PaintBox1->height()));
}

void TfrmPattern::FormHide() {
    if (buildDepth > 0) {
        // The running build still draws from the bytes: stop it, and let go of them when it ends.
        StopRequested = true;
        releaseAfterBuild = true;
        return;
    }
    if (PatternLoaded) ReleasePatternData();
}

void TfrmPattern::FormDestroy() {
    PatternBitmap = QImage();
    oldBitmap = QImage();
    LegendBitmap = QImage();
    SetScreenCursor(Qt::ArrowCursor);
}

void TfrmPattern::ReleasePatternData() {
    PatternData.Release();
    PatternLoaded = false;
    PageLinks::TellNoPage();
}

void TfrmPattern::FollowFileChoice() {
    if (!PatternLoaded || !PatternData.StaleFor(Document::Shared().Choice())) return;
    if (buildDepth > 0) releaseAfterBuild = true;  // the running build still draws from them
    else ReleasePatternData();
}

void TfrmPattern::FileChosen() {
    if (buildDepth > 0) {
        // The running build still draws from the bytes: stop it; the window goes empty, and
        // lets go of them, when it has ended.
        StopRequested = true;
        releaseAfterBuild = true;
        choiceDuringBuild = true;
        pageAskedDuringBuild = false;  // a page of the old file is not built after it
        return;
    }
    ShowNothing();
}

void TfrmPattern::ShowNothing() {
    choiceDuringBuild = false;
    if (PatternLoaded) ReleasePatternData();
    links.Forget();  // the other views drop the old page even when no bytes were loaded
    oldBitmap = std::exchange(PatternBitmap, QImage());  // its memory serves the next picture
    PatternDrawn = false;
    PatternSize = 0;
    Layout = {};
    Paging = {};
    pageEntropy = {};
    levelsPage = -1;
    paneMenu->Forget();  // a copy asked for later names no offset of the old file
    lblPage->setText(QString());
    SetPaintBox1Hint(QString(), false);
    PaintBox1ShowHint = true;  // as at creation: the next build's read-outs are shown
    PaintBox1->update();
    if (isVisible()) FormShow();
}

void TfrmPattern::btnExitClick(QObject*) { close(); }

// ---- the legend and the pane ----

// Cells of other values than the one the graph points at: most of the way to the background.
constexpr int DimAmount = 208;  // of 256

void TfrmPattern::RadioGroup1Click(QObject*) { DrawPalette(); }

void TfrmPattern::DrawPalette() {
    DrawLegend();
    PaintBox2->update();
}

void TfrmPattern::DrawLegend() {
    if (LegendBitmap.isNull()) LegendBitmap = QImage(LegendWidth, LegendHeight, QImage::Format_RGB32);
    const int item = RadioGroup1Items->checkedId();
    if (colouring == CellColouring::Value && (item < 0 || item >= PaletteCount))
        return;  // no selection: the legend stays as it was
    DrawLegendPixels(CellPalette(), PixelsOf(LegendBitmap));
}

const PaletteTable& TfrmPattern::CellPalette() const {
    return CellPaletteFor(colouring, RadioGroup1Items->checkedId());
}

std::span<const std::uint8_t> TfrmPattern::CellCodes(std::span<const std::uint8_t> page) {
    if (colouring == CellColouring::Entropy && levelsPage == PatternPage && pageEntropy.levels.size() == page.size())
        return pageEntropy.levels;  // made for this page already: nothing is read again
    levelsPage = colouring == CellColouring::Entropy ? PatternPage : -1;
    return CellCodesFor(colouring, page, PatternPage, PatternSize,
                        [this](std::int64_t offset, std::uint8_t* buffer, std::int64_t count) {
                            return PatternData.ReadAround(offset, buffer, count);
                        },
                        pageEntropy);
}

void TfrmPattern::ColourByClick(CellColouring chosen) {
    colouring = chosen;
    // The palettes colour by value only: greyed, not silently ignored, under the others.
    for (QAbstractButton* const item : RadioGroup1Items->buttons()) item->setEnabled(chosen == CellColouring::Value);
    DrawPalette();
    if (!BuildRunning()) RedrawPage();
}

void TfrmPattern::RedrawPage() {
    if (!PatternDrawn || !PatternLoaded || PatternBitmap.isNull()) return;
    const std::span<const std::uint8_t> page = PatternData.Page();
    PatternBitmap.fill(PaneBackground);
    RenderPage(CellCodes(page), Layout, CellPalette(), PixelsOf(PatternBitmap));
    if (const std::optional<std::uint8_t> dim = links.DimValue())
        DimCellsExcept(page, Layout, *dim, PaneBackground, DimAmount, PixelsOf(PatternBitmap));
    PaintBox1->update();
}

// Only the page drawn from the file in work is dimmed, never one of a file chosen before.
void TfrmPattern::GraphValuePointed(int value) {
    if (BuildRunning() || !links.PointedInGraph(value, Document::Shared().Choice())) return;
    RedrawPage();
}

void TfrmPattern::PaintBox2Paint(QPainter& painter) {
    DrawLegend();
    painter.drawImage(0, 0, LegendBitmap);
}

// A copy of the part asked for; never reads the file.
void TfrmPattern::PaintBox1Paint(QPainter& painter) {
    if (!PatternDrawn) return;
    const QRect asked = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : PatternBitmap.rect();
    const QRect copied = asked & PatternBitmap.rect();
    if (!copied.isEmpty()) painter.drawImage(copied.topLeft(), PatternBitmap, copied);
    links.DrawOutline(painter, Layout, PatternPage);
    marks->Draw(painter);
}

void TfrmPattern::TellPageShown() {
    if (!PatternDrawn) {
        links.Discarded();
        return;
    }
    const std::int64_t cells = std::int64_t{Layout.gridCols} * Layout.gridRows;
    links.Shown(PatternPage, std::min(PatternPage + cells, PatternSize), Document::Shared().Choice());
}

void TfrmPattern::ShowOffset(std::int64_t offset, std::int64_t cells) {
    if (BuildRunning() || CurrentFile.empty()) return;
    ShowWithoutCovering(this);  // a visible window is redrawn in place, under the view that asked
    FollowFileChoice();
    // The paging step is known once a page of this file has been laid out.
    if (!PatternLoaded || !PatternDrawn) GoToPage(0);
    if (BuildRunning() || !PatternLoaded || offset < 0 || offset >= PatternSize) return;
    links.AskOutline(offset, cells);
    GoToPage(Paging.Holding(offset));
}

// The copy happens when pending events are processed. Only the new rows are asked for: on
// a large pane the copies of the whole picture at every progress row were most of a build.
void TfrmPattern::DrawPattern() {
    if (!PatternDrawn || drawnBottom <= shownBottom) return;
    PaintBox1->update(0, shownBottom, PatternBitmap.width(), drawnBottom - shownBottom);
    shownBottom = drawnBottom;
}

// ---- paging (the build itself is page_build.cpp) ----

void TfrmPattern::UpDown1Click(QObject*, int button) {
    std::optional<std::int64_t> start;
    if (button == UpDownButtons::Next) start = Paging.Next(PatternPage, PatternSize);
    else if (button == UpDownButtons::Previous) start = Paging.Previous(PatternPage);
    if (start) GoToPage(*start);
}

// Like the previous button at offset 0, a key that would not move the page builds nothing.
void TfrmPattern::HomeKeyPress() {
    if (const std::optional<std::int64_t> first = Paging.First(PatternPage)) GoToPage(*first);
}

// The last page is measured on the bytes in memory; once they are released (the window was
// hidden) another file may be read by the next build, so End waits for it.
void TfrmPattern::EndKeyPress() {
    FollowFileChoice();
    if (!PatternLoaded) return;
    if (const std::optional<std::int64_t> last = Paging.Last(PatternPage, PatternSize)) GoToPage(*last);
}

void TfrmPattern::GoToOffsetKeyPress() {
    // The question is modal: asked inside a running build it would hold that build up.
    if (!BuildRunning()) FollowFileChoice();
    if (BuildRunning() || !PatternLoaded || !askOffset) return;
    const std::optional<QString> text = askOffset(this, OffsetClipText(PatternPage));
    if (!text || BuildRunning() || !PatternLoaded) return;
    const OffsetEntry entry = CheckOffsetEntry(*text, PatternSize);
    if (entry.check != OffsetCheck::Ok) {
        ShowBox(OffsetEntryError(entry.check, *text, PatternSize, QLocale().groupSeparator()), QStringLiteral("ERROR"),
                QMessageBox::Warning);
        return;
    }
    links.AskOutline(entry.offset);  // so the eye finds it among two million cells
    GoToPage(Paging.Holding(entry.offset));  // always: the user asked for this page, shown or not
}

// ---- the read-out under the mouse ----

void TfrmPattern::SetPaintBox1Hint(const QString& text, bool show) {
    PaintBox1Hint = text;
    PaintBox1ShowHint = show;
    PaintBox1->setToolTip(show ? ForDisplay(text) : QString());
    if (!show) QToolTip::hideText();
}

void TfrmPattern::PaintBox1MouseEnter() {
    if (!PatternBusy) SetScreenCursor(Qt::CrossCursor);  // a build keeps its hourglass
}

void TfrmPattern::PaintBox1MouseLeave() {
    if (!PatternBusy) SetScreenCursor(Qt::ArrowCursor);
    links.PointedInPane(-1);
}

std::optional<ByteCell> TfrmPattern::ByteCellAt(QPoint position) const {
    if (!PatternLoaded || !PatternDrawn) return std::nullopt;
    return HoverReadout::CellAt(position.x(), position.y(), Layout, PatternPage, PatternSize, PatternData);
}

void TfrmPattern::PaintBox1MouseMove(QPoint position) {
    if (!PatternBusy) FollowFileChoice();
    if (!PatternLoaded || PatternBusy || !PatternDrawn) return;
    SetPaintBox1Hint(PaintBox1Hint, false);
    SetScreenCursor(Qt::CrossCursor);
    const std::optional<ByteCell> under = ByteCellAt(position);
    links.PointedInPane(under ? under->value : -1);
    marks->Pointed(under ? std::optional(under->cell.offset) : std::nullopt);
    if (!under) {
        SetScreenCursor(Qt::ArrowCursor);
        return;
    }
    const PageEntropy* const entropy = colouring == CellColouring::Entropy ? &pageEntropy : nullptr;
    SetPaintBox1Hint(hover.Point(*under, QLocale().groupSeparator(), entropy, colouring), true);
    // Shown afresh at the pointer on every move: the one-pixel area makes Qt place it again.
    QToolTip::showText(PaintBox1->mapToGlobal(position), ForDisplay(PaintBox1Hint), PaintBox1,
                       QRect(position, QSize(1, 1)));
}
