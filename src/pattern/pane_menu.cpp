/*
 * Wires the pattern pane's context-menu items to the window's hooks and keeps the cell that was
 * under the pointer when the menu opened. Popup does nothing while a build runs; otherwise it
 * refreshes each item's enabled state and records that cell. Copy offset and Save page then act on
 * that cell and on the picture shown, and check again for a running build when triggered.
 */
#include "pattern/pane_menu.h"

#include "forms/save_picture.h"
#include "pattern/page_jump.h"
#include "viewkit/view_menu.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include <utility>

PaneMenu::PaneMenu(QWidget* window, QWidget* pane, Items items, Hooks hooks, const ChooseSaveFileFn& chooseSaveFile)
    : QObject(window),
      window(window),
      pane(pane),
      items(items),
      hooks(std::move(hooks)),
      chooseSaveFile(chooseSaveFile) {
    // Each trigger goes through a member function that repeats its checks, since the state can
    // change between opening and triggering.
    connect(items.copyOffset, &QAction::triggered, this, [this] { CopyOffset(); });
    connect(items.savePage, &QAction::triggered, this, [this] { SavePage(); });
    const auto colourBy = [this](QAction* item, CellColouring chosen) {
        // `this->hooks` names the member: the parameter of the same name was moved from in the
        // initialiser list.
        connect(item, &QAction::triggered, this, [this, chosen] { this->hooks.colourBy(chosen); });
    };
    colourBy(items.colourValue, CellColouring::Value);
    colourBy(items.colourClass, CellColouring::Class);
    colourBy(items.colourEntropy, CellColouring::Entropy);
    // The views follow the colouring items, the profile's item first where the layout put it.
    AddViewItems(items.menu, window, {{ViewId::Profile, items.entropyProfile}});
}

void PaneMenu::Popup(QPoint position) {
    if (hooks.busy()) return;
    // The window lets go of another file's bytes before the offset is looked up.
    hooks.followChoice();
    // The same cell, and the same conditions, as the read-out under the mouse.
    menuOffset = hooks.offsetAt(position);
    items.copyOffset->setEnabled(menuOffset.has_value());
    items.savePage->setEnabled(!hooks.picture().isNull());
    items.entropyProfile->setEnabled(hooks.profileAvailable());
    // The pane position is mapped to screen coordinates for the popup.
    items.menu->popup(pane->mapToGlobal(position));
}

void PaneMenu::CopyOffset() {
    if (hooks.busy() || !hooks.loaded() || !menuOffset) return;
    QGuiApplication::clipboard()->setText(OffsetClipText(*menuOffset));
}

void PaneMenu::SavePage() {
    // chooseSaveFile is a reference read at this moment, so with no chooser set nothing is saved.
    if (hooks.busy() || !chooseSaveFile) return;
    const QImage page = hooks.picture();  // the page shown when asked
    if (page.isNull()) return;
    SavePicture(window, chooseSaveFile,
                {{QStringLiteral("Save page as PNG"), hooks.pictureName(),
                  QStringLiteral("PNG pictures (*.png);;All files (*)"), QStringLiteral("png")},
                 [&page] { return page; },
                 [](const QString& path, const QString& problem) {
                     // Paths in the error text use the platform's own separators.
                     return SavePageError(QDir::toNativeSeparators(path), problem);
                 },
                 QStringLiteral("ERROR !"),
                 true});
}
