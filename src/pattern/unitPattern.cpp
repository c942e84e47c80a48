#include "pattern/unitPattern.h"

#include "app/shared_state.h"
#include "app/text_format.h"
#include "forms/message_box.h"
#include "forms/paint_surface.h"
#include "forms/screen_cursor.h"
#include "pattern/hint_text.h"
#include "pattern/page_geometry.h"
#include "pattern/page_render.h"
#include "pattern/pattern_layout.h"
#include "pattern/pattern_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyleFactory>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace {

// The application style with the program's short hint delay.
class HintDelayStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return TMyHintWindow::WakeUpDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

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

void TMyHintWindow::Install() {
    if (dynamic_cast<HintDelayStyle*>(QApplication::style())) return;
    // A new style resets the fonts Qt keeps per widget class, so the hint font comes after it.
    QApplication::setStyle(new HintDelayStyle(QStyleFactory::create(QApplication::style()->name())));
    QToolTip::setFont(HintFont(QToolTip::font()));
}

QFont TMyHintWindow::HintFont(const QFont& defaultFont) {
    QFont font = defaultFont;
    // Liberation Mono has Courier New's metrics, for systems without the latter.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::TypeWriter);
    if (defaultFont.pointSizeF() > 0) font.setPointSizeF(defaultFont.pointSizeF() + 5);
    else font.setPixelSize(defaultFont.pixelSize() + 7);  // 5 points at 96 dpi
    font.setBold(true);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

TfrmPattern::TfrmPattern() : PatternForm(BuildPatternForm(this, PaneBackground)) {
    frmPattern = this;
    FormCreate();
}

TfrmPattern::~TfrmPattern() { FormDestroy(); }

QSize TfrmPattern::UsableScreen() const {
    const QScreen* const where = screen();
    return where ? where->availableGeometry().size() : QSize(0, 0);
}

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
    cbxPixel->addItems({QStringLiteral("auto"), QStringLiteral("1x1"), QStringLiteral("2x2"), QStringLiteral("3x3"),
                        QStringLiteral("4x4"), QStringLiteral("5x5"), QStringLiteral("6x6"), QStringLiteral("10x10"),
                        QStringLiteral("12x12"), QStringLiteral("15x15"), QStringLiteral("20x20"),
                        QStringLiteral("30x30"), QStringLiteral("60x60")});
    cbxPixel->setCurrentIndex(0);
    ConnectHandlers();
    ConnectKeys();
    ConnectPaneMenu();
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
    LegendBitmap = QImage();
    SetScreenCursor(Qt::ArrowCursor);
}

void TfrmPattern::ReleasePatternData() {
    PatternData.Release();
    PatternLoaded = false;
}

void TfrmPattern::btnExitClick(QObject*) { close(); }

void TfrmPattern::RadioGroup1Click(QObject*) { DrawPalette(); }

void TfrmPattern::DrawPalette() {
    DrawLegend();
    PaintBox2->update();
}

void TfrmPattern::DrawLegend() {
    if (LegendBitmap.isNull()) LegendBitmap = QImage(LegendWidth, LegendHeight, QImage::Format_RGB32);
    const int item = RadioGroup1Items->checkedId();
    if (item < 0 || item >= PaletteCount) return;  // no selection: the legend stays as it was
    DrawLegendPixels(Palettes()[item], reinterpret_cast<std::uint32_t*>(LegendBitmap.bits()),
                     static_cast<int>(LegendBitmap.bytesPerLine() / 4));
}

void TfrmPattern::PaintBox2Paint(QPainter& painter) {
    DrawLegend();
    painter.drawImage(0, 0, LegendBitmap);
}

void TfrmPattern::PaintBox1Paint(QPainter& painter) {
    if (PatternDrawn) painter.drawImage(0, 0, PatternBitmap);  // a copy; never reads the file
}

void TfrmPattern::DrawPattern() {
    if (PatternDrawn) PaintBox1->update();  // the copy happens when pending events are processed
}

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
}

void TfrmPattern::PaintBox1MouseMove(QPoint position) {
    if (!PatternLoaded || PatternBusy || !PatternDrawn) return;
    SetPaintBox1Hint(PaintBox1Hint, false);
    SetScreenCursor(Qt::CrossCursor);
    const std::optional<HoverCell> cell =
        CellUnderMouse(position.x(), position.y(), CellSize, GridCols, GridRows, PatternPage, PatternSize);
    // A file that shrank after it was measured has no byte there: that counts as past its end.
    const std::optional<std::uint8_t> value = cell ? PatternData.ByteAt(cell->offset) : std::nullopt;
    if (!value) {
        SetScreenCursor(Qt::ArrowCursor);
        return;
    }
    HoverCol = cell->col;
    HoverRow = cell->row;
    HoverOffset = cell->offset;
    HoverValue = *value;
    SetPaintBox1Hint(HintText(HoverOffset, *value, HoverCol, HoverRow, QLocale().groupSeparator()), true);
    // Shown afresh at the pointer on every move: the one-pixel area makes Qt place it again.
    QToolTip::showText(PaintBox1->mapToGlobal(position), ForDisplay(PaintBox1Hint), PaintBox1,
                       QRect(position, QSize(1, 1)));
}
