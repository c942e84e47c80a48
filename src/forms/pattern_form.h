#pragma once
// The pattern window's designed layout: its controls named as designed (objectName too)
// at their designed places. The window moves them to their real places when it is created.

#include <QWidget>

#include <functional>
#include <span>
#include <string_view>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class PaintSurface;

// A horizontal pair of arrow buttons that step forward and back. Each press, and the right
// and left arrow keys while it has the focus, hands the button over: 0 next, 1 previous.
class UpDownButtons final : public QWidget {
public:
    static constexpr int Next = 0;
    static constexpr int Previous = 1;

    explicit UpDownButtons(QWidget* parent);
    std::function<void(int button)> onClick;

    [[nodiscard]] QToolButton* NextButton() const { return next; }
    [[nodiscard]] QToolButton* PreviousButton() const { return previous; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Press(int button);

    QToolButton* previous = nullptr;  // left arrow
    QToolButton* next = nullptr;      // right arrow
};

// The controls of the pattern window, in creation order.
struct PatternForm {
    QGroupBox* GroupBox1 = nullptr;
    QFrame* Bevel = nullptr;
    PaintSurface* PaintBox1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Items = nullptr;  // ids 0, 1 ...: the palette names handed in, in order
    PaintSurface* PaintBox2 = nullptr;
    QComboBox* cbxPixel = nullptr;
    UpDownButtons* UpDown1 = nullptr;
    QPushButton* btnGo = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* lblPage = nullptr;
    // The pane's context menu: "Copy offset", "Save page as PNG...". PaintBox1 asks for it
    // through customContextMenuRequested; the window fills in the rest when it opens.
    QMenu* PaintBox1Menu = nullptr;
    QAction* actCopyOffset = nullptr;
    QAction* actSavePage = nullptr;
    // Beyond the designed menu: how cells are coloured, and the entropy profile.
    QMenu* mnuColourBy = nullptr;
    QAction* actColourValue = nullptr;
    QAction* actColourClass = nullptr;
    QAction* actColourEntropy = nullptr;
    QAction* actEntropyProfile = nullptr;
};

// Designed client size of the pattern window.
constexpr int PatternFormWidth = 540;
constexpr int PatternFormHeight = 359;

// Lays the designed controls out on `form` (which becomes their parent) and gives the
// form its caption and designed size. The pane's colour is `paneColour` (0xAARRGGBB); the
// radio group offers `paletteNames` (the pattern logic's list), each item named as its
// caption, with item `checkedPalette` checked.
[[nodiscard]] PatternForm BuildPatternForm(QWidget* form, unsigned paneColour,
                                           std::span<const std::string_view> paletteNames, int checkedPalette);
