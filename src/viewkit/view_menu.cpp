#include "viewkit/view_menu.h"

#include "document/document.h"
#include "document/view_requests.h"
#include "viewkit/tool_view.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

// A window that offers the views by their keys carries this property.
constexpr const char* OffersViewKeys = "quarvelViewKeys";

// One filter for the whole program: the views' keys and Escape must win over whatever
// shortcut a window binds (a docked view shares its host's shortcuts, and two shortcuts on
// one key cancel each other out in Qt), so they are taken before Qt's shortcut map looks:
// at ShortcutOverride, which is accepted so the key comes as a key press, where it is done.
class ViewKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
        auto* const key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() && key->key() == Qt::Key_Escape) return false;
        const bool act = type == QEvent::KeyPress;
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            ToolView* const view = ToolView::Holding(watched);
            if (!view || !view->Working()) return false;
            if (act) view->StopWork();
            event->accept();
            return true;
        }
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->window()->property(OffersViewKeys).toBool()) return false;
        const QKeyCombination pressed = key->keyCombination();
        for (const ViewEntry& entry : ViewCatalogue()) {
            if (!HasKeys(entry) || pressed != entry.keys) continue;
            QWidget* owner = widget->window();
            if (auto* const view = qobject_cast<ToolView*>(owner)) owner = view->MenuOwner();
            if (act && OfferedNow(entry)) emit ViewRequests::Shared().ViewWanted(entry.id, owner);
            event->accept();
            return true;
        }
        return false;
    }
};

void InstallFilterOnce() {
    static QPointer<ViewKeyFilter> filter;
    if (filter || !qApp) return;
    filter = new ViewKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace

bool OfferedNow(const ViewEntry& entry) { return !entry.needsFile || !Document::Shared().Path().empty(); }

std::vector<QAction*> AddViewItems(QWidget* holder, QWidget* window, const ViewItems& existing, QAction* before) {
    // The block goes where the first item the window made stood.
    const QList<QAction*> present = holder->actions();
    for (qsizetype at = 0; at < present.size(); ++at) {
        const bool made = std::any_of(existing.begin(), existing.end(),
                                      [&](const auto& item) { return item.second == present[at]; });
        if (!made) continue;
        before = nullptr;
        for (qsizetype next = at + 1; next < present.size() && !before; ++next)
            if (std::none_of(existing.begin(), existing.end(), [&](const auto& item) { return item.second == present[next]; }))
                before = present[next];
        break;
    }
    for (const auto& item : existing) holder->removeAction(item.second);

    std::vector<QAction*> items;
    for (const ViewEntry& entry : ViewCatalogue()) {
        const auto found = existing.find(entry.id);
        QAction* const item = found != existing.end() ? found->second : new QAction(holder);
        if (found == existing.end()) item->setObjectName(QLatin1String(entry.itemName));
        item->setText(QString::fromLatin1(entry.caption));
        item->setData(static_cast<int>(entry.id));
        if (HasKeys(entry)) {
            // Shown beside the words; the key itself is the filter's (InstallViewKeys), so the
            // item's shortcut only works while the menu itself has the focus.
            item->setShortcut(QKeySequence(entry.keys));
            item->setShortcutContext(Qt::WidgetShortcut);
        }
        const ViewId id = entry.id;
        QObject::connect(item, &QAction::triggered, window, [id, window] {
            if (OfferedNow(CatalogueEntry(id))) emit ViewRequests::Shared().ViewWanted(id, window);
        });
        holder->insertAction(before, item);
        items.push_back(item);
    }
    // Items the window made it keeps enabling as it always did.
    if (auto* const menu = qobject_cast<QMenu*>(holder)) {
        std::vector<QAction*> made;
        for (QAction* item : items)
            if (existing.find(static_cast<ViewId>(item->data().toInt())) == existing.end()) made.push_back(item);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [made] {
            for (QAction* item : made) item->setEnabled(OfferedNow(CatalogueEntry(static_cast<ViewId>(item->data().toInt()))));
        });
    }
    return items;
}

void InstallViewKeys(QWidget* window) {
    window->setProperty(OffersViewKeys, true);
    InstallFilterOnce();
}
