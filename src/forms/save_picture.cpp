/*
 * Asks the chooser for a path, makes the picture only then, writes it as PNG, and turns either a
 * null picture or a write failure into one problem text for the window's box.
 */
#include "forms/save_picture.h"

#include "core/png_file.h"
#include "forms/message_box.h"
#include "forms/screen_cursor.h"

#include <QFile>

#include <optional>
#include <string>

bool SavePicture(QWidget* parent, const ChooseSaveFileFn& choose, const PictureSave& save) {
    if (!choose) return false;
    const QString path = choose(parent, save.request);
    if (path.isEmpty()) return false;  // cancelled: nothing is written
    if (save.waitCursor) SetScreenCursor(Qt::WaitCursor);
    // Made only after a path is chosen, so a cancel never builds the picture.
    const QImage picture = save.picture();
    QString problem;
    if (picture.isNull()) {
        problem = QStringLiteral("Not enough memory for the picture.");
    } else if (const std::optional<std::string> failure = SavePng(picture, QFile::encodeName(path).toStdString())) {
        problem = QString::fromLocal8Bit(*failure);
    }
    if (save.waitCursor) SetScreenCursor(Qt::ArrowCursor);  // back before any box
    // An empty problem means the file was written.
    if (problem.isEmpty()) return true;
    ShowBox(save.errorText(path, problem), save.errorCaption, QMessageBox::Critical);
    return false;
}
