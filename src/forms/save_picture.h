#pragma once
// "Save ... as PNG" from a window's context menu: the question where, the PNG file, and
// the box when it cannot be written.

#include "forms/save_dialog.h"

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

struct PictureSave {
    SaveRequest request;  // what the chooser asks
    // The picture, made once a path is chosen; a null one means there was no memory for it.
    std::function<QImage()> picture;
    // The box's text for a file that could not be written at `path` for `problem`.
    std::function<QString(const QString& path, const QString& problem)> errorText;
    QString errorCaption;
    bool waitCursor = false;  // the hourglass while the file is written
};

// Asks `choose` where to save and writes the picture there as PNG; on failure shows the
// window's own box. Returns true when a file was written; false when it was cancelled or
// failed (nothing is written on a cancel).
bool SavePicture(QWidget* parent, const ChooseSaveFileFn& choose, const PictureSave& save);
