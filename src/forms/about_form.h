#pragma once
// The about window's designed layout: its controls with their positions, texts, fonts and
// colours. The window (TfrmAbout) wires the handlers; nothing here reacts to anything.

class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

struct AboutForm {
    QGroupBox* GroupBox = nullptr;
    QWidget* GroupBoxClient = nullptr;  // the box's client area; every other control sits in it
    QLabel* lblBlack = nullptr;
    QLabel* lblWeb = nullptr;
    QLabel* lblTolvane = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblEMail = nullptr;
    QLabel* lblWeb_ = nullptr;
    QLabel* lblEMail_ = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblMe = nullptr;
    QPushButton* bitbtnOK = nullptr;
};

// Client area of the window, in pixels.
constexpr int AboutClientWidth = 326;
constexpr int AboutClientHeight = 134;

// Builds the controls into `window` (caption, size, font included) in their designed creation
// order, so a later control lies on top of an earlier one; each carries its design name as
// objectName.
AboutForm BuildAboutForm(QDialog* window);
