/*
 * Builds the main window's fixed layout. Small helpers make each kind of control, hand it to Place
 * with its design name and rectangle, and set its font and palette. BuildMainForm calls them in
 * the designed creation order, so a later widget lies above an earlier one. BevelPanel and
 * RectangleShape draw their frames themselves. MainForm holds only pointers, and each widget and
 * action is created with a parent inside the form.
 */
#include "forms/main_form.h"

#include "forms/paint_surface.h"
#include "forms/placed.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

namespace {

const QColor FormColor(160, 160, 164);
const QColor PanelFace(192, 192, 192);
const QColor SkyBlue(166, 202, 240);
const QColor BevelLight(255, 255, 255);
const QColor BevelShadow(128, 128, 128);

// The designed family first; where the system lacks it, a metric twin (Arial's, Courier
// New's) rather than fontconfig's first guess, whose wider letters clip the designed
// captions ("00h" in a 38-pixel check box, "Pattern Analyzer" in an 89-pixel button).
QFont DesignFont(const QString& family, const QString& fallback, QFont::StyleHint hint) {
    // The constructor sets the designed family, and setFamilies then puts the fallback after it;
    // the style hint is the last resort when neither is installed.
    QFont font(family);
    font.setFamilies({family, fallback});
    font.setStyleHint(hint);
    return font;
}

// Sets both the fill and the text colour, and turns on autoFillBackground, which a child widget
// needs before its Window colour is painted at all.
void Paint(QWidget* widget, const QColor& background, const QColor& text = Qt::black) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QPushButton* Button(QWidget* form, const char* name, const QString& caption, QRect place, bool enabled) {
    auto* const button = Place(new QPushButton(caption, form), name, place.x(), place.y(), place.width(), place.height());
    button->setEnabled(enabled);
    return button;
}

QCheckBox* CheckBox(QWidget* form, const char* name, const QString& caption, QPoint place, bool checked) {
    // Every box gets the same 38x17 size and starts disabled; only the checked state differs
    // between callers.
    auto* const box = Place(new QCheckBox(caption, form), name, place.x(), place.y(), 38, 17);
    box->setChecked(checked);
    // The style's usual gap after the box leaves "FFh" a pixel short of 38.
    box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
    box->setEnabled(false);
    return box;
}

// The banner sizes itself to its picture; without the picture it keeps the designed size.
QLabel* Banner(QWidget* form) {
    auto* const image = Place(new QLabel(form), "Image1", 12, 4, 517, 45);
    const QPixmap picture(QStringLiteral(":/forms/banner.png"));
    // A missing resource gives a null pixmap, which leaves the label empty at 517x45.
    if (!picture.isNull()) {
        image->setPixmap(picture);
        image->resize(picture.size());
    }
    return image;
}

QLabel* FileNameLabel(QWidget* form) {
    auto* const label = Place(new QLabel(form), "lblFileName", 14, 56, 511, 22);
    QFont font = DesignFont(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QFont::SansSerif);
    font.setPointSize(FileNamePointSize);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);  // a path is shown, never interpreted as markup
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(QStringLiteral("Open file..."));
    return label;
}

QLabel* ReadoutLabel(QWidget* panel) {
    // Placed at y -1 and 50 pixels high inside the 45-pixel Panel2, the label spans rows -1 to 48,
    // so the panel clips one row at the top and four at the bottom.
    auto* const label = Place(new QLabel(panel), "lblByte", 0, -1, 131, 50);
    QFont font = DesignFont(QStringLiteral("Courier"), QStringLiteral("Liberation Mono"), QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    Paint(label, Qt::black, Qt::white);
    return label;
}

// An item of `owner`'s context menu, disabled until there is something to act on.
QAction* MenuItem(QWidget* owner, const char* name, const QString& caption) {
    auto* const item = new QAction(caption, owner);
    item->setObjectName(QLatin1String(name));
    item->setEnabled(false);
    // Adding the action to its owner is what puts it in the menu, once PaintBox's
    // ActionsContextMenu policy is set further down.
    owner->addAction(item);
    return item;
}

void SetUpWindow(QWidget* form) {
    form->setObjectName(QStringLiteral("frmMain"));
    form->setWindowTitle(QStringLiteral(" Quarvel"));
    // Single border: minimise and close, no maximise.
    form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A fixed size also stops resizing by the edges, in line with the missing maximise button.
    form->setFixedSize(MainFormWidth, MainFormHeight);
    QFont font = DesignFont(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QFont::SansSerif);
    font.setPixelSize(11);
    form->setFont(font);
    Paint(form, FormColor);
}

}  // namespace

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // right and bottom are the last pixel column and row; for the 517x271 Panel1 they are 516 and
    // 270.
    const int right = width() - 1;
    const int bottom = height() - 1;
    // Raised outer ring: light on top and left, shadow on bottom and right.
    painter.setPen(BevelLight);
    // The light lines stop one pixel short, and the shadow lines drawn next take the top-right and
    // bottom-left corners.
    painter.drawLine(0, 0, right - 1, 0);
    painter.drawLine(0, 0, 0, bottom - 1);
    painter.setPen(BevelShadow);
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
    // Lowered inner ring: the other way round.
    painter.drawLine(1, 1, right - 2, 1);
    painter.drawLine(1, 1, 1, bottom - 2);
    painter.setPen(BevelLight);
    painter.drawLine(1, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, 1, right - 1, bottom - 1);
}

void RectangleShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole widget, then outlines it inside its bounds; for the 518x29 shpPath the
    // outline spans columns 0 to 517 and rows 0 to 28.
    painter.fillRect(rect(), brushColor);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

MainForm BuildMainForm(QWidget* form) {
    SetUpWindow(form);
    MainForm f;
    f.Image1 = Banner(form);
    // Created before lblFileName, so the label at 14,56 511x22 lies inside this blue strip at
    // 12,53 518x29 and on top of it.
    f.shpPath = Place(new RectangleShape(form), "shpPath", 12, 53, 518, 29);
    f.shpPath->brushColor = SkyBlue;
    f.lblFileName = FileNameLabel(form);
    f.btnOpen = Button(form, "btnOpen", QStringLiteral("Open File"), {12, 369, 65, 24}, true);
    f.btnAna = Button(form, "btnAna", QStringLiteral("Analyze !"), {90, 369, 89, 24}, false);
    f.btnExit = Button(form, "btnExit", QStringLiteral("Exit"), {440, 369, 89, 24}, true);
    f.btnPattern = Button(form, "btnPattern", QStringLiteral("Pattern Analyzer"), {276, 369, 89, 24}, false);
    f.btnAbout = Button(form, "btnAbout", QStringLiteral("About..."), {377, 369, 52, 24}, true);
    // PaintBox, its child, covers columns 0 to 514 and rows 0 to 268, so the panel's last two
    // columns and rows, where the outer and inner bottom and right bevel lines lie, stay outside
    // it.
    f.Panel1 = Place(new BevelPanel(form), "Panel1", 12, 85, 517, 271);
    Paint(f.Panel1, PanelFace);
    // No background of its own: the panel shows through wherever no graph is copied.
    f.PaintBox = Place(new PaintSurface(f.Panel1), "PaintBox", 0, 0, 515, 269);
    // Mouse tracking delivers moves with no button held, which PaintSurface passes on to
    // onMouseMove.
    f.PaintBox->setMouseTracking(true);
    // Only 00h starts checked. The four boxes form two columns of two, 41 pixels apart across and
    // 18 pixels down.
    f.cbxNo00 = CheckBox(form, "cbxNo00", QStringLiteral("00h"), {189, 363}, true);
    f.cbxNo01 = CheckBox(form, "cbxNo01", QStringLiteral("01h"), {230, 363}, false);
    f.cbxNo80 = CheckBox(form, "cbxNo80", QStringLiteral("80h"), {189, 381}, false);
    f.cbxNoFF = CheckBox(form, "cbxNoFF", QStringLiteral("FFh"), {230, 381}, false);
    f.Panel2 = Place(new QWidget(form), "Panel2", 389, 4, 131, 45);
    Paint(f.Panel2, Qt::black);
    f.lblByte = ReadoutLabel(f.Panel2);
    f.mnuCopyCounts = MenuItem(f.PaintBox, "mnuCopyCounts", QStringLiteral("Copy counts"));
    f.mnuSaveGraph = MenuItem(f.PaintBox, "mnuSaveGraph", QStringLiteral("Save graph as PNG..."));
    // This separator, between the two designed items and the added ones, appears in the menu
    // because ActionsContextMenu lists every action, separators included.
    auto* const separator = new QAction(f.PaintBox);
    separator->setSeparator(true);
    f.PaintBox->addAction(separator);
    f.mnuEntropyProfile = MenuItem(f.PaintBox, "mnuEntropyProfile", QStringLiteral("Entropy profile..."));
    f.mnuInspector = MenuItem(f.PaintBox, "mnuInspector", QStringLiteral("Byte inspector..."));
    f.mnuSignatures = MenuItem(f.PaintBox, "mnuSignatures", QStringLiteral("Signatures..."));
    f.mnuFileMap = MenuItem(f.PaintBox, "mnuFileMap", QStringLiteral("File map..."));
    f.mnuPairs = MenuItem(f.PaintBox, "mnuPairs", QStringLiteral("Byte pairs..."));
    // With this policy, Qt builds the right-click menu from the actions added above, in the order
    // they were added.
    f.PaintBox->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The Tab order follows this list rather than position: Exit comes before Pattern Analyzer and
    // About although it lies furthest right.
    QWidget* const tabOrder[] = {f.btnOpen, f.btnAna,  f.btnExit, f.btnPattern, f.btnAbout,
                                 f.cbxNo00, f.cbxNo01, f.cbxNo80, f.cbxNoFF};
    // Each call links one neighbouring pair, so nine widgets take eight calls, starting from i =
    // 1.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    return f;
}
