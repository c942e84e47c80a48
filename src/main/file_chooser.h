#pragma once
// How the main window comes to a file: the open dialog, which remembers where the last
// file was chosen and with which filter, and files dropped on the window.

#include "forms/open_dialog.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

class FileChooser {
public:
    // What the dialog is asked: it starts in `commandLineFolder` (raw bytes) when the program
    // was started with a file, otherwise where the last chosen file lay.
    [[nodiscard]] OpenRequest DialogRequest(const std::string& commandLineFolder) const;
    // Puts up `choose` and remembers its filter and the folder of what was chosen; returns
    // the chosen path, empty when cancelled.
    [[nodiscard]] QByteArray Ask(QWidget* parent, const ChooseFileFn& choose, const std::string& commandLineFolder);

    // Takes a drag of files as a copy (a link if the source offers nothing else): a source
    // that saw a move accepted could delete the file it dragged. False, and ignored, when
    // there is no local file or the source offers neither.
    static bool AcceptDrag(QDropEvent* event);
    // The local files among the dropped URLs, as raw path bytes.
    [[nodiscard]] static std::vector<std::string> DroppedFiles(const QMimeData* data);

private:
    QString lastChosenFolder;  // where the next dialog starts when no command-line folder is set
    QString lastFilter;        // the file type chosen in the dialog, for the window's life (never stored)
};
