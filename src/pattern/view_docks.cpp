#include "pattern/view_docks.h"

#include "forms/tool_window.h"
#include "pattern/unitPattern.h"
#include "viewkit/tool_view.h"
#include "viewkit/view_menu.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int HandleWidth = 6;
constexpr int MinSideWidth = 320;

// A dock whose close stops its view's work, as closing the view's own window does.
class ViewDock final : public QDockWidget {
public:
    ViewDock(ToolView* view, QWidget* parent) : QDockWidget(view->windowTitle(), parent), view(view) {
        setObjectName(QLatin1String(view->Entry().itemName) + QStringLiteral("Dock"));
        setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
        setAllowedAreas(Qt::AllDockWidgetAreas);
        connect(view, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (view->Working()) view->StopWork();
        QDockWidget::closeEvent(event);
    }

private:
    ToolView* view;
};

}  // namespace

ViewDocks::ViewDocks(TfrmPattern* w) : QObject(w), window(w) {
    ToolView::SetHost(this);
    window->installEventFilter(this);
}

ViewDocks::~ViewDocks() {
    if (ToolView::Host() == this) ToolView::SetHost(nullptr);
    // The views are the program's, each deleted once by its own end: they leave the docks
    // as the tool windows they were, before the docks go with the window.
    for (const auto& [view, dock] : docks) {
        auto* const released = const_cast<ToolView*>(view);
        if (released->parent() != dock) continue;
        released->hide();
        released->setParent(nullptr, Qt::Tool);
    }
}

int ViewDocks::DefaultSideWidth(int windowWidth) { return std::clamp(windowWidth * 3 / 10, MinSideWidth, 720); }

QDockWidget* ViewDocks::DockOf(const ToolView* view) const {
    const auto found = docks.find(view);
    return found == docks.end() ? nullptr : found->second;
}

bool ViewDocks::Holds(const ToolView* view) const {
    const QDockWidget* const dock = DockOf(view);
    return dock && view->parent() == dock;
}

void ViewDocks::MakeArea() {
    if (area) return;
    area = new QMainWindow(window);
    area->setWindowFlags(Qt::Widget);  // a main window is made a window whatever it is told: one inside this one
    area->setObjectName(QStringLiteral("ViewDockArea"));
    area->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    area->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    // No central widget: the docks share the whole area, and the page keeps the rest.
    handle = new QWidget(window);
    handle->setObjectName(QStringLiteral("ViewDockHandle"));
    handle->setCursor(Qt::SplitHCursor);
    handle->installEventFilter(this);
    if (sideWidth == 0) sideWidth = DefaultSideWidth(window->width());
}

bool ViewDocks::Dock(ToolView* view, QWidget*) {
    if (!window->isVisible() || window->isMinimized()) return false;
    MakeArea();
    QDockWidget* dock = DockOf(view);
    if (!dock) {
        dock = new ViewDock(view, area);
        view->hide();
        view->setParent(dock, Qt::Widget);
        dock->setWidget(view);
        // Tabbed with the views docked already, so none opens over another.
        QDockWidget* with = nullptr;
        for (const auto& [other, otherDock] : docks)
            if (!otherDock->isFloating() && area->dockWidgetArea(otherDock) == Qt::RightDockWidgetArea) with = otherDock;
        area->addDockWidget(Qt::RightDockWidgetArea, dock);
        if (with) area->tabifyDockWidget(with, dock);
        connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) {
            if (floating) QTimer::singleShot(0, dock, [this, dock] { KeepOnScreen(dock); });
            Arrange();
        });
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { Arrange(); });
        dock->installEventFilter(this);
        InstallViewKeys(dock);
        docks[view] = dock;
    }
    Raise(view);
    return true;
}

bool ViewDocks::Raise(ToolView* view) {
    QDockWidget* const dock = DockOf(view);
    if (!dock) return false;
    if (!window->isVisible() || window->isMinimized()) {
        Undock(view);
        return false;
    }
    view->show();
    dock->show();
    dock->raise();  // a tabbed dock's tab comes to the front
    Arrange();
    if (dock->isFloating()) KeepOnScreen(dock);
    return true;
}

void ViewDocks::Undock(ToolView* view) {
    QDockWidget* const dock = DockOf(view);
    docks.erase(view);
    view->hide();
    view->setParent(nullptr, Qt::Tool);
    dock->hide();
    dock->deleteLater();
    Arrange();
}

void ViewDocks::SetSideWidth(int width) {
    sideWidth = std::max(width, MinSideWidth);
    shownWidth = -1;  // laid out again, even at the same width
    Arrange();
}

void ViewDocks::Arrange() {
    if (!area) return;
    const bool docked = std::any_of(docks.begin(), docks.end(), [](const auto& item) {
        return !item.second->isHidden() && !item.second->isFloating();
    });
    // Never narrower than the docked views can be, or they would reach past the window.
    const int least = std::max(MinSideWidth, area->minimumSizeHint().width());
    const int width = docked ? std::clamp(sideWidth, least, std::max(least, window->width() / 2)) : 0;
    if (width != shownWidth) {
        shownWidth = width;
        window->SetSideRoom(docked ? width + HandleWidth : 0);
    }
    // Along the right edge of the part of the window on the usable screen: a maximised
    // window's frame may reach past it.
    QRect inside = window->rect();
    if (const QScreen* const screen = window->screen())
        inside &= QRect(window->mapFromGlobal(screen->availableGeometry().topLeft()), screen->availableGeometry().size());
    if (inside.isEmpty()) inside = window->rect();
    area->setGeometry(inside.right() + 1 - width, inside.top(), width, inside.height());
    handle->setGeometry(area->x() - HandleWidth, inside.top(), HandleWidth, inside.height());
    area->setVisible(docked);
    handle->setVisible(docked);
    if (docked) {
        area->raise();
        handle->raise();
    }
}

void ViewDocks::KeepOnScreen(QDockWidget* dock) {
    if (!dock->isFloating()) return;
    const QScreen* const screen = window->screen();
    if (!screen) return;
    const QRect usable = screen->availableGeometry();
    const QRect outside = dock->frameGeometry();
    if (usable.contains(outside)) return;
    const QRect kept = KeptOnScreen(outside, usable);
    dock->resize(dock->size().boundedTo(kept.size() - (outside.size() - dock->size())));
    dock->move(kept.topLeft());
}

bool ViewDocks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window && event->type() == QEvent::Resize) {
        Arrange();
    } else if (watched == handle) {
        // Read only for the mouse events below: the handle gets others too (polish, paint).
        const auto pointerX = [event] { return static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x(); };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            dragFrom = pointerX();
            handleFrom = handle->x();
            break;
        case QEvent::MouseMove:  // the handle follows the pointer; the page waits for the release
            if (dragFrom >= 0) handle->move(handleFrom + pointerX() - dragFrom, handle->y());
            break;
        case QEvent::MouseButtonRelease:
            if (dragFrom >= 0) {
                // The page is laid out again once, where the border was let go.
                SetSideWidth(shownWidth + dragFrom - pointerX());
                dragFrom = -1;
            }
            break;
        default: break;
        }
    } else if (event->type() == QEvent::Move) {
        if (auto* const dock = qobject_cast<QDockWidget*>(watched); dock && dock->isFloating())
            QTimer::singleShot(0, dock, [this, dock] { KeepOnScreen(dock); });
    }
    return QObject::eventFilter(watched, event);
}
