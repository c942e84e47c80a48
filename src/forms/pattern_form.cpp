/*
 * Builds the pattern window inside one group box, with the paint pane set over a sunken bevel, a
 * palette radio row with a small paint surface on its frame, a row of controls below, and a
 * context menu for the pane. UpDownButtons joins two arrow tool buttons into one focusable
 * control. That control reports Previous or Next through onClick, both for a click and for an
 * arrow key. BuildPatternForm returns the created pointers in PatternForm, and nothing here
 * connects them to handlers.
 */
#include "forms/pattern_form.h"

#include "forms/paint_surface.h"
#include "forms/placed.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QActionGroup>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

QToolButton* ArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* const button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);  // the pair takes the focus, so the arrow keys reach it
    return button;
}

PaintSurface* Pane(QGroupBox* parent, unsigned paneColour) {
    // Created after the bevel and offset 3 pixels left and 4 up from it, the pane covers the
    // bevel's top and left edges, while the bevel's last 10 rows and 3 columns stay visible beyond
    // it.
    auto* const pane = Place(new PaintSurface(parent), "PaintBox1", 7, 12, 510, 278);
    QPalette palette = pane->palette();
    // paneColour is read as 0xRRGGBB; fromRgb ignores the top byte.
    palette.setColor(QPalette::Window, QColor::fromRgb(paneColour));
    pane->setPalette(palette);
    pane->setAutoFillBackground(true);  // what shows where no picture has been drawn yet
    pane->setMouseTracking(true);       // moves without a button held drive the read-out
    // With CustomContextMenu, Qt emits customContextMenuRequested instead of showing a menu, so
    // showing PaintBox1Menu is left to whoever handles that signal.
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    return pane;
}

QGroupBox* PaletteChoice(QGroupBox* parent, QButtonGroup** items, std::span<const std::string_view> names,
                         int checked) {
    auto* const group = Place(new QGroupBox(parent), "RadioGroup1", 7, 292, 266, 44);
    auto* const row = new QHBoxLayout(group);
    row->setContentsMargins(8, 6, 8, 2);
    *items = new QButtonGroup(group);
    // Each button's id is its index in names, so button(checked) and the group's id signals map
    // straight to a palette index; the group itself goes back through *items, set just above.
    for (std::size_t id = 0; id < names.size(); ++id) {
        const QString caption = QString::fromUtf8(names[id].data(), static_cast<qsizetype>(names[id].size()));
        auto* const item = new QRadioButton(caption, group);
        item->setObjectName(caption);
        row->addWidget(item, 1);  // equal columns
        (*items)->addButton(item, static_cast<int>(id));
    }
    // An index outside 0 to names.size()-1 finds no button and leaves none checked.
    if (QAbstractButton* const item = (*items)->button(checked)) item->setChecked(true);
    return group;
}

}  // namespace

UpDownButtons::UpDownButtons(QWidget* parent) : QWidget(parent) {
    // StrongFocus lets Tab and clicks give focus to the pair itself, so keyPressEvent receives the
    // arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    previous = ArrowButton(this, "UpDown1Previous", Qt::LeftArrow);
    next = ArrowButton(this, "UpDown1Next", Qt::RightArrow);
    // Clicks, like keys, go through Press, so onClick is called the same way for both.
    connect(previous, &QToolButton::clicked, this, [this] { Press(Previous); });
    connect(next, &QToolButton::clicked, this, [this] { Press(Next); });
}

void UpDownButtons::Press(int button) {
    if (onClick) onClick(button);
}

void UpDownButtons::keyPressEvent(QKeyEvent* event) {
    // Right gives Next and Left gives Previous; any other key goes to QWidget's handler, which
    // ignores it so the parent gets it.
    if (event->key() == Qt::Key_Right) Press(Next);
    else if (event->key() == Qt::Key_Left) Press(Previous);
    else QWidget::keyPressEvent(event);
}

void UpDownButtons::resizeEvent(QResizeEvent*) {
    // The width is split in two, and an odd width gives the extra pixel to next: 64 gives 32 and
    // 32, while 65 gives 32 and 33.
    const int half = width() / 2;
    previous->setGeometry(0, 0, half, height());
    next->setGeometry(half, 0, width() - half, height());
}

PatternForm BuildPatternForm(QWidget* form, unsigned paneColour, std::span<const std::string_view> paletteNames,
                             int checkedPalette) {
    form->setObjectName(QStringLiteral("frmPattern"));
    form->setWindowTitle(QStringLiteral("Pattern Analyzer"));
    // resize, not setFixedSize, so the window opens at its designed size but keeps Qt's usual
    // resizing.
    form->resize(PatternFormWidth, PatternFormHeight);

    PatternForm f;
    f.GroupBox1 = Place(new QGroupBox(form), "GroupBox1", 4, 0, 529, 357);
    f.Bevel = Place(new QFrame(f.GroupBox1), "Bevel", 10, 16, 510, 284);
    // Panel with Sunken and a line width of 1 draws a one-pixel frame, dark on top and left and
    // light on bottom and right.
    f.Bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f.Bevel->setLineWidth(1);
    f.PaintBox1 = Pane(f.GroupBox1, paneColour);
    f.RadioGroup1 = PaletteChoice(f.GroupBox1, &f.RadioGroup1Items, paletteNames, checkedPalette);
    // The legend keeps the place it is given, on top of the radio items' frame.
    f.PaintBox2 = Place(new PaintSurface(f.RadioGroup1), "PaintBox2", 73, 0, 92, 13);
    f.PaintBox2->raise();
    f.cbxPixel = Place(new QComboBox(f.GroupBox1), "cbxPixel", 316, 307, 75, 21);
    f.cbxPixel->setEditable(false);
    f.UpDown1 = Place(new UpDownButtons(f.GroupBox1), "UpDown1", 362, 312, 64, 16);
    f.btnGo = Place(new QPushButton(QStringLiteral("Go !"), f.GroupBox1), "btnGo", 266, 312, 93, 25);
    f.btnExit = Place(new QPushButton(QStringLiteral("Close"), f.GroupBox1), "btnExit", 420, 307, 93, 25);
    f.lblPage = Place(new QLabel(QStringLiteral("Page"), f.GroupBox1), "lblPage", 280, 300, 25, 14);
    f.lblPage->setTextFormat(Qt::PlainText);
    // Parented to the form so it is deleted with it; the pane holds no reference to it.
    f.PaintBox1Menu = new QMenu(form);
    f.PaintBox1Menu->setObjectName(QStringLiteral("PaintBox1Menu"));
    f.actCopyOffset = f.PaintBox1Menu->addAction(QStringLiteral("Copy offset"));
    f.actCopyOffset->setObjectName(QStringLiteral("actCopyOffset"));
    f.actSavePage = f.PaintBox1Menu->addAction(QStringLiteral("Save page as PNG..."));
    f.actSavePage->setObjectName(QStringLiteral("actSavePage"));
    f.PaintBox1Menu->addSeparator();
    f.mnuColourBy = f.PaintBox1Menu->addMenu(QStringLiteral("Colour cells by"));
    f.mnuColourBy->setObjectName(QStringLiteral("mnuColourBy"));
    // The action group makes the three colourings exclusive, so checking one unchecks the others
    // and exactly one stays checked, starting with Byte value.
    auto* const colourings = new QActionGroup(f.mnuColourBy);
    // Adds each colouring to the submenu and to the exclusive group in one step; the action is
    // returned so it can be stored in f.
    const auto addColouring = [&](const char* name, const QString& text) {
        QAction* const action = f.mnuColourBy->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        colourings->addAction(action);
        return action;
    };
    f.actColourValue = addColouring("actColourValue", QStringLiteral("Byte value (palette)"));
    f.actColourClass = addColouring("actColourClass", QStringLiteral("Byte class"));
    f.actColourEntropy = addColouring("actColourEntropy", QStringLiteral("Local entropy"));
    f.actColourValue->setChecked(true);
    // Added to the top menu after the submenu, so it appears below Colour cells by.
    f.actEntropyProfile = f.PaintBox1Menu->addAction(QStringLiteral("Entropy profile..."));
    f.actEntropyProfile->setObjectName(QStringLiteral("actEntropyProfile"));

    // Tab moves from the palette group through cbxPixel and UpDown1 to Go and then Close.
    QWidget::setTabOrder(f.RadioGroup1, f.cbxPixel);
    QWidget::setTabOrder(f.cbxPixel, f.UpDown1);
    QWidget::setTabOrder(f.UpDown1, f.btnGo);
    QWidget::setTabOrder(f.btnGo, f.btnExit);
    return f;
}
