#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What the main window asks of the open dialog.
struct OpenRequest {
    QString title;
    QString startFolder;      // empty: where the dialog was last left
    QStringList filters;      // Qt name filters
    QString selectedFilter;   // the one selected when the dialog opens (empty: the first);
                              // the dialog leaves the one selected when it closed here
};

// Returns the chosen path as the raw bytes the file functions take; empty means cancelled.
// Tests put their own chooser in place of the dialog.
using ChooseFileFn = std::function<QByteArray(QWidget* parent, OpenRequest& request)>;

// The real dialog: Qt's own file dialog, so that it behaves the same on every desktop.
[[nodiscard]] QByteArray ChooseFileWithDialog(QWidget* parent, OpenRequest& request);

// Qt's file dialogs read and, when destroyed, write their history and view state through
// QSettings("QtProject") in the user's configuration. Called before any QFileDialog is made,
// this points the process's user-scope settings at a folder that cannot exist, so nothing
// is read from or written to the user's files. Calling it again changes nothing.
void KeepDialogStateOutOfUserFiles();
