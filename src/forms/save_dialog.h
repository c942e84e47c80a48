#pragma once
// The question where to save a picture, asked by both windows' context menus.

#include <QString>

#include <functional>

class QWidget;

struct SaveRequest {
    QString title;
    QString suggestedPath;  // folder and file name offered first
    QString filter;         // Qt name filters, several separated by ";;"; the first is selected
    QString defaultSuffix;  // added to a name typed without one
};

// Returns the path to write; empty means cancelled. Tests put their own chooser in place
// of the dialog.
using ChooseSaveFileFn = std::function<QString(QWidget* parent, const SaveRequest& request)>;

// The real dialog: Qt's own on every desktop, asking before it lets an existing file be
// replaced, its state kept out of the user's files.
[[nodiscard]] QString ChooseSaveFileWithDialog(QWidget* parent, const SaveRequest& request);
