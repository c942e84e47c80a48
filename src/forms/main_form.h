#pragma once
// The main window's designed layout: every control at its pixel position with its size,
// font, colours, caption and tab order, named as designed (objectName too).

#include <QColor>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class PaintSurface;

// A panel in the classic look: a flat face with a raised outer and a lowered inner
// bevel, one pixel each.
class BevelPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A filled rectangle with a one-pixel outline in the pen colour (black).
class RectangleShape final : public QWidget {
public:
    using QWidget::QWidget;

    QColor brushColor = Qt::white;  // the fill inside the outline

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The controls of the main window, in creation order.
struct MainForm {
    QLabel* Image1 = nullptr;
    RectangleShape* shpPath = nullptr;
    QLabel* lblFileName = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnAna = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnPattern = nullptr;
    QPushButton* btnAbout = nullptr;
    BevelPanel* Panel1 = nullptr;
    PaintSurface* PaintBox = nullptr;
    QCheckBox* cbxNo00 = nullptr;
    QCheckBox* cbxNo01 = nullptr;
    QCheckBox* cbxNo80 = nullptr;
    QCheckBox* cbxNoFF = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* lblByte = nullptr;
    // The graph's context menu; both items start disabled.
    QAction* mnuCopyCounts = nullptr;
    QAction* mnuSaveGraph = nullptr;
    QAction* mnuEntropyProfile = nullptr;  // beyond the designed menu
    QAction* mnuInspector = nullptr;       // beyond the designed menu
    QAction* mnuSignatures = nullptr;      // beyond the designed menu
    QAction* mnuFileMap = nullptr;         // beyond the designed menu
    QAction* mnuPairs = nullptr;           // beyond the designed menu
};

// Designed client size of the main window.
constexpr int MainFormWidth = 542;
constexpr int MainFormHeight = 402;
// Designed point size of the file-name label.
constexpr int FileNamePointSize = 14;

// Lays the designed controls out on `form` (which becomes their parent) and gives the
// form its fixed size, caption, colour and font.
[[nodiscard]] MainForm BuildMainForm(QWidget* form);
