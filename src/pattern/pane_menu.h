#pragma once
// The pattern pane's context menu: "Copy offset" of the cell it was opened on, "Save page
// as PNG...", how cells are coloured, and the entropy profile. The window gives it what it
// needs to know about the page drawn; the menu holds no page state of its own beyond the
// cell it was opened on.

#include "forms/save_dialog.h"
#include "viewkit/cell_colours.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

class PaneMenu final : public QObject {
public:
    // The menu's items, made by the designed layout.
    struct Items {
        QMenu* menu = nullptr;
        QAction* copyOffset = nullptr;
        QAction* savePage = nullptr;
        QAction* colourValue = nullptr;
        QAction* colourClass = nullptr;
        QAction* colourEntropy = nullptr;
        QAction* entropyProfile = nullptr;
    };
    // What the window tells the menu. `busy`: a build is running (the menu waits for its
    // end, since work started under it would run inside the build); `followChoice`: the
    // window lets go of another file's bytes first; `offsetAt`: the byte under a pane
    // position, as the read-out finds it; `loaded`: bytes are there to name offsets of;
    // `picture`: the page drawn (null when none); `pictureName`: the name a saved page is
    // offered under; `profileAvailable`: the profile can be asked for.
    struct Hooks {
        std::function<bool()> busy;
        std::function<void()> followChoice;
        std::function<std::optional<std::int64_t>(QPoint position)> offsetAt;
        std::function<bool()> loaded;
        std::function<QImage()> picture;
        std::function<QString()> pictureName;
        std::function<bool()> profileAvailable;
        std::function<void(CellColouring chosen)> colourBy;
    };

    // `chooseSaveFile` is read when a page is saved, so a question put there later counts.
    PaneMenu(QWidget* window, QWidget* pane, Items items, Hooks hooks, const ChooseSaveFileFn& chooseSaveFile);

    // Opens the menu on the cell under `position` (pane coordinates).
    void Popup(QPoint position);
    // Lets go of the cell the menu was opened on (another file was chosen).
    void Forget() { menuOffset.reset(); }

private:
    void CopyOffset();
    void SavePage();

    QWidget* window;
    QWidget* pane;
    Items items;
    Hooks hooks;
    const ChooseSaveFileFn& chooseSaveFile;
    std::optional<std::int64_t> menuOffset;  // the byte under the pointer when the menu opened
};
