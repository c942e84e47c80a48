// The views as the program makes them (app/view_set.cpp) around the pattern window that docks
// them, on a 1920 x 1080 screen: every window's menu lists the catalogue's views alike, the
// views open docked and tabbed beside the page without covering it or one another, and
// Escape stops each view's work, also after another file was chosen.

#include "app/view_set.h"
#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_catalogue.h"
#include "document/view_requests.h"
#include "inspector/unitInspector.h"
#include "main/unitMain.h"
#include "map/map_window.h"
#include "pairs/pairs_window.h"
#include "pattern/unitPattern.h"
#include "pattern/view_docks.h"
#include "profile/entropy_window.h"
#include "signatures/unitSignatures.h"
#include "strings/strings_model.h"
#include "strings/strings_view.h"
#include "support/answer_box.h"
#include "support/temp_files.h"
#include "viewkit/tool_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <numeric>
#include <memory>
#include <string>
#include <vector>

namespace {

// A menu's view items as the user reads them: the words, and the key beside them.
struct SeenItem {
    QString caption;
    QString keys;
    bool operator==(const SeenItem&) const = default;
};

void PrintTo(const SeenItem& item, std::ostream* out) { *out << item.caption.toStdString() << " " << item.keys.toStdString(); }

std::vector<SeenItem> CatalogueItems() {
    std::vector<SeenItem> items;
    for (const ViewEntry& entry : ViewCatalogue())
        items.push_back({QString::fromLatin1(entry.caption),
                         HasKeys(entry) ? QKeySequence(entry.keys).toString() : QString()});
    return items;
}

// The items of `actions` that name a view, in their order.
std::vector<SeenItem> ViewItemsOf(const QList<QAction*>& actions) {
    std::vector<SeenItem> items;
    for (const QAction* action : actions)
        for (const ViewEntry& entry : ViewCatalogue())
            if (action->text() == QLatin1String(entry.caption))
                items.push_back({action->text(), action->shortcut().toString()});
    return items;
}

// The view items of the popup menu `open` shows; the menu is closed again.
std::vector<SeenItem> PopupItems(const std::function<void()>& open) {
    std::vector<SeenItem> items;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            items = ViewItemsOf(menu->actions());
            seen = true;
            menu->close();
            poll.stop();
        }
    });
    poll.start(10);
    open();
    EXPECT_TRUE(seen) << "a menu showed";
    return items;
}

// A file of `size` bytes that costs no disk: long enough to read that a view's work is
// surely still running when the test presses a key.
std::string SparseFile(const FixtureDir& files, const QString& name, std::int64_t size) {
    const std::string path = files.PathOf(name);
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
}

class ViewHall : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
        views = std::make_unique<ViewSet>();
        pattern = std::make_unique<TfrmPattern>();
        docks = std::make_unique<ViewDocks>(pattern.get());
    }
    void TearDown() override {
        docks.reset();
        pattern.reset();
        views.reset();
        ResetSharedState();
    }
    void Choose(const std::string& path, std::int64_t size) {
        CurrentFile = path;
        Document::Shared().Choose(path, size);
    }
    void ShowPattern() {
        pattern->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pattern.get()));
    }
    void Ask(ViewId id) { emit ViewRequests::Shared().ViewWanted(id, pattern.get()); }
    [[nodiscard]] ToolView* View(ViewId id) const { return views->Find(id); }
    [[nodiscard]] static QRect OnScreen(const QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    // Waits (a bound, not a timing) until `done` holds.
    static bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 30000) QTest::qWait(5);
        return done();
    }

    FixtureDir files;
    std::unique_ptr<ViewSet> views;
    std::unique_ptr<TfrmPattern> pattern;
    std::unique_ptr<ViewDocks> docks;
};

// ---- the menus ----

TEST_F(ViewHall, EveryWindowsMenuListsTheCataloguesViewsAlike) {
    const std::string file = files.Write(QStringLiteral("data.bin"), Scrambled(70'000, 7));
    Choose(file, 70'000);
    const std::vector<SeenItem> expected = CatalogueItems();
    ASSERT_EQ(expected.size(), ViewCatalogue().size());

    TfrmMain main(file);
    EXPECT_EQ(ViewItemsOf(main.findChild<QWidget*>(QStringLiteral("PaintBox"))->actions()), expected) << "main window";
    EXPECT_EQ(ViewItemsOf(pattern->findChild<QMenu*>(QStringLiteral("PaintBox1Menu"))->actions()), expected)
        << "pattern window";

    // Each view's own menu, opened where the user right-clicks.
    auto* const profile = static_cast<TfrmEntropyProfile*>(View(ViewId::Profile));
    EXPECT_EQ(PopupItems([&] {
                  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), profile->mapToGlobal(QPoint(5, 5)));
                  QApplication::sendEvent(profile, &event);
              }),
              expected)
        << "profile";
    auto* const inspector = static_cast<TfrmInspector*>(View(ViewId::Inspector));
    EXPECT_EQ(PopupItems([&] { emit inspector->Dump()->customContextMenuRequested(QPoint(5, 5)); }), expected)
        << "inspector";
    auto* const map = static_cast<TfrmFileMap*>(View(ViewId::Map));
    EXPECT_EQ(PopupItems([&] { emit map->Map()->customContextMenuRequested(QPoint(5, 5)); }), expected) << "map";
    auto* const signatures = static_cast<TfrmSignatures*>(View(ViewId::Signatures));
    EXPECT_EQ(PopupItems([&] { emit signatures->View()->customContextMenuRequested(QPoint(5, 5)); }), expected)
        << "signatures";
    auto* const pairs = View(ViewId::Pairs);
    EXPECT_EQ(PopupItems([&] {
                  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pairs->mapToGlobal(QPoint(5, 5)));
                  QApplication::sendEvent(pairs, &event);
              }),
              expected)
        << "pairs";
}

TEST_F(ViewHall, EveryCatalogueEntryHasItsViewAndItsKeyOpensItFromThePage) {
    const std::string file = files.Write(QStringLiteral("data.bin"), Scrambled(70'000, 7));
    Choose(file, 70'000);
    ShowPattern();
    for (const ViewEntry& entry : ViewCatalogue()) {
        SCOPED_TRACE(entry.caption);
        ASSERT_NE(View(entry.id), nullptr) << "registered in app/view_set.cpp";
        EXPECT_EQ(View(entry.id)->Id(), entry.id);
        if (!HasKeys(entry)) continue;
        QTest::keyClick(pattern->findChild<QWidget*>(QStringLiteral("cbxPixel")), entry.keys.key(),
                        entry.keys.keyboardModifiers());
        EXPECT_TRUE(docks->Holds(View(entry.id)));
        EXPECT_TRUE(View(entry.id)->isVisible());
    }
}

// ---- docking ----

TEST_F(ViewHall, ViewsOpenDockedTabbedAndInSightBesideMostOfThePage) {
    const std::string file = files.Write(QStringLiteral("data.bin"), Scrambled(300'000, 3));
    Choose(file, 300'000);
    ShowPattern();
    const QRect designedPane = OnScreen(pattern->findChild<QWidget*>(QStringLiteral("PaintBox1")));
    AnswerBoxes([this] { pattern->findChild<QPushButton*>(QStringLiteral("btnGo"))->click(); });
    ASSERT_TRUE(pattern->IsDrawn());

    for (const ViewEntry& entry : ViewCatalogue()) Ask(entry.id);
    QTest::qWait(50);  // the page is drawn again for its narrower pane
    const QRect usable = pattern->screen()->availableGeometry();
    std::vector<QRect> shown;
    for (const ViewEntry& entry : ViewCatalogue()) {
        SCOPED_TRACE(entry.caption);
        ToolView* const view = View(entry.id);
        ASSERT_TRUE(docks->Holds(view));
        QDockWidget* const dock = docks->DockOf(view);
        EXPECT_FALSE(dock->isFloating());
        EXPECT_EQ(docks->Area()->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        EXPECT_EQ(dock->window(), pattern.get()) << "inside the pattern window, not a window of its own";
        // In sight: shown, or its tab beside the one shown, one click away. A tab behind
        // another is kept out of its area's sight by the dock layout, not hidden.
        const bool inFront = dock->isVisible() && !dock->visibleRegion().isEmpty();
        EXPECT_TRUE(inFront || !docks->Area()->tabifiedDockWidgets(dock).isEmpty());
        if (!inFront) continue;
        EXPECT_TRUE(usable.contains(OnScreen(dock)));
        for (const QRect& other : shown) EXPECT_FALSE(other.intersects(OnScreen(dock))) << "none over another";
        shown.push_back(OnScreen(dock));
    }
    EXPECT_EQ(shown.size(), 1u) << "tabbed together";
    EXPECT_TRUE(View(ViewCatalogue().back().id)->isVisible()) << "the last asked for is the tab in front";

    // The page keeps most of the window, laid out by the same rule, and nothing covers it.
    QWidget* const pane = pattern->findChild<QWidget*>(QStringLiteral("PaintBox1"));
    EXPECT_GT(pane->width(), pattern->width() / 2);
    EXPECT_EQ(pane->width() % 60, 0);
    EXPECT_EQ(pane->height(), designedPane.height());
    for (const char* control : {"GroupBox1", "btnGo", "btnExit", "RadioGroup1", "cbxPixel", "UpDown1"})
        EXPECT_FALSE(OnScreen(pattern->findChild<QWidget*>(QLatin1String(control))).intersects(shown.front()))
            << control;
    EXPECT_TRUE(pattern->IsDrawn());
    EXPECT_EQ(pattern->Picture().width(), pane->width()) << "drawn again for the narrower pane";

    // Floated out it stays wholly on the screen, and it docks again.
    QDockWidget* const floated = docks->DockOf(View(ViewId::Map));
    floated->setFloating(true);
    floated->move(usable.right() - 50, usable.bottom() - 50);
    QTest::qWait(50);
    EXPECT_TRUE(usable.contains(floated->frameGeometry())) << floated->frameGeometry().bottomRight().x();
    floated->setFloating(false);
    EXPECT_TRUE(docks->Holds(View(ViewId::Map)));
    EXPECT_FALSE(floated->isFloating());

    // With every view closed the designed layout is back.
    for (const ViewEntry& entry : ViewCatalogue()) docks->DockOf(View(entry.id))->close();
    QTest::qWait(20);
    EXPECT_EQ(pattern->SideRoom(), 0);
    EXPECT_EQ(OnScreen(pane), designedPane);
    EXPECT_FALSE(docks->Area()->isVisible());
}

TEST_F(ViewHall, TheHandleMovesTheBorderAndThePageIsLaidOutAgainByItsRule) {
    const std::string file = files.Write(QStringLiteral("data.bin"), Scrambled(70'000, 3));
    Choose(file, 70'000);
    ShowPattern();
    Ask(ViewId::Map);
    QWidget* const handle = pattern->findChild<QWidget*>(QStringLiteral("ViewDockHandle"));
    QWidget* const pane = pattern->findChild<QWidget*>(QStringLiteral("PaintBox1"));
    ASSERT_NE(handle, nullptr);
    const int side = docks->SideWidth();
    const int paneWidth = pane->width();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(-198, 300), handle->mapToGlobal(QPointF(-198, 300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    const int from = handle->x();
    QApplication::sendEvent(handle, &move);
    EXPECT_EQ(handle->x(), from - 200) << "the handle follows the pointer";
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(2, 300));  // where the pointer is, on the handle moved
    EXPECT_EQ(docks->SideWidth(), side + 200);
    EXPECT_LT(pane->width(), paneWidth);
    EXPECT_EQ(pane->width() % 60, 0) << "whole 60-pixel blocks";
    EXPECT_FALSE(OnScreen(pane).intersects(OnScreen(docks->Area())));
    EXPECT_EQ(docks->Area()->x(), handle->x() + handle->width());
}

TEST_F(ViewHall, AViewAskedForWhileThePageIsHiddenFloatsAboveTheWindowThatAsked) {
    const std::string file = files.Write(QStringLiteral("data.bin"), Scrambled(70'000, 3));
    Choose(file, 70'000);
    TfrmMain main(file);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    emit ViewRequests::Shared().ViewWanted(ViewId::Pairs, &main);
    ToolView* const view = View(ViewId::Pairs);
    EXPECT_FALSE(docks->Holds(view));
    EXPECT_EQ(view->parentWidget(), &main);
    EXPECT_EQ(view->windowType(), Qt::Tool);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(pattern->SideRoom(), 0);

    // Docked while the page was shown, it leaves the hidden page's dock when asked for again.
    ShowPattern();
    Ask(ViewId::Pairs);
    ASSERT_TRUE(docks->Holds(view));
    pattern->hide();
    emit ViewRequests::Shared().ViewWanted(ViewId::Pairs, &main);
    EXPECT_FALSE(docks->Holds(view));
    EXPECT_EQ(view->parentWidget(), &main);
    EXPECT_TRUE(view->isVisible());
}

// ---- following the file ----

// What a view's work made is shown only under the ticket it took as it began: another choice
// of a file, even of the same file again, makes it stale, while a ticket taken after holds.
TEST_F(ViewHall, AResultOfTheFileChosenBeforeIsStaleUnderEveryTicket) {
    const std::string a = SparseFile(files, QStringLiteral("a.bin"), 4096);
    const std::string b = SparseFile(files, QStringLiteral("b.bin"), 8192);
    Choose(a, 4096);
    const ToolView::FileTicket ofA = ToolView::Ticket();
    EXPECT_TRUE(ToolView::Current(ofA));
    EXPECT_EQ(ToolView::Ticket(), ofA) << "no choice between: the same file";

    struct Step { std::string path; std::int64_t size; const char* why; };
    const Step steps[] = {{b, 8192, "another file"}, {b, 8192, "the same file chosen again"}, {a, 4096, "back to A"}};
    std::vector<ToolView::FileTicket> before{ofA};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        Choose(step.path, step.size);
        for (const ToolView::FileTicket old : before) EXPECT_FALSE(ToolView::Current(old));
        const ToolView::FileTicket now = ToolView::Ticket();
        EXPECT_TRUE(ToolView::Current(now));
        before.push_back(now);
    }
}

// ---- Escape ----

struct EscapeCase {
    ViewId id;
    // Starts the view's work on the file chosen now, once it is open (the inspector counts
    // the selection's statistics; the others work as they open).
    std::function<void()> start;
    const char* name;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

void SelectAllOfTheFile() { Document::Shared().Select({0, Document::Shared().Size()}); }

const EscapeCase EscapeCases[] = {
    {ViewId::Profile, [] {}, "Profile"},
    {ViewId::Inspector, SelectAllOfTheFile, "Inspector"},
    {ViewId::Signatures, [] {}, "Signatures"},
    {ViewId::Map, [] {}, "Map"},
    {ViewId::Pairs, [] {}, "Pairs"},
    {ViewId::Strings, [] {}, "Strings"},
};

class EscapeStopsTheWork : public ViewHall, public testing::WithParamInterface<EscapeCase> {
protected:
    // Escape pressed on the control of the view that has the focus (or the deepest one).
    void PressEscape(ToolView* view) {
        QWidget* target = view->focusWidget();
        if (!target || !view->isAncestorOf(target)) {
            const QList<QWidget*> children = view->findChildren<QWidget*>();
            target = children.isEmpty() ? view : children.back();
        }
        QTest::keyClick(target, Qt::Key_Escape);
    }
};

TEST_P(EscapeStopsTheWork, DockedAndAfterAnotherFileWasChosen) {
    // Sparse, and so long to read that a view that went on would not end within the wait.
    constexpr std::int64_t Size = std::int64_t{1} << 40;
    const std::string first = SparseFile(files, QStringLiteral("first.bin"), Size);
    const std::string second = SparseFile(files, QStringLiteral("second.bin"), Size);
    Choose(first, Size);
    ShowPattern();
    const EscapeCase& c = GetParam();
    ToolView* const view = View(c.id);
    Ask(c.id);
    ASSERT_TRUE(docks->Holds(view));
    c.start();
    ASSERT_TRUE(view->Working()) << "the work runs";
    PressEscape(view);
    EXPECT_TRUE(WaitFor([view] { return !view->Working(); })) << "stopped";

    // Another file: the view works on it, and Escape stops that work too.
    Choose(second, Size);
    if (!view->Working()) c.start();
    ASSERT_TRUE(view->Working()) << "the work on the new file runs";
    PressEscape(view);
    EXPECT_TRUE(WaitFor([view] { return !view->Working(); })) << "stopped after the new file";
}

// Closing a view's dock stops its work as closing its window does.
TEST_P(EscapeStopsTheWork, AndSoDoesClosingTheDock) {
    constexpr std::int64_t Size = std::int64_t{1} << 40;
    Choose(SparseFile(files, QStringLiteral("big.bin"), Size), Size);
    ShowPattern();
    const EscapeCase& c = GetParam();
    ToolView* const view = View(c.id);
    Ask(c.id);
    c.start();
    ASSERT_TRUE(view->Working());
    docks->DockOf(view)->close();
    EXPECT_TRUE(WaitFor([view] { return !view->Working(); }));
    EXPECT_EQ(pattern->SideRoom(), 0) << "the last view closed: the designed layout";
}

INSTANTIATE_TEST_SUITE_P(Views, EscapeStopsTheWork, testing::ValuesIn(EscapeCases),
                         [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// ---- a result of the file chosen before ----

// What a view holds once its work has ended is of the file chosen now or none: a file
// `size` bytes long whose only text reads "of file B".
struct FollowCase {
    ViewId id;
    std::function<bool(ToolView* view, std::int64_t size)> ofTheFileOrNone;
    const char* name;
};

void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }

const FollowCase FollowCases[] = {
    {ViewId::Profile,
     [](ToolView* view, std::int64_t size) {
         const ByteRange shown = static_cast<TfrmEntropyProfile*>(view)->Shown();
         return shown.Empty() || shown == ByteRange{0, size};
     },
     "Profile"},
    {ViewId::Inspector,
     [](ToolView* view, std::int64_t size) {
         const auto& counts = static_cast<TfrmInspector*>(view)->Stats().Counts();
         return !counts || std::accumulate(counts->begin(), counts->end(), std::int64_t{0}) <= size;
     },
     "Inspector"},
    {ViewId::Signatures,
     [](ToolView* view, std::int64_t) { return static_cast<TfrmSignatures*>(view)->Table().Hits().empty(); },
     "Signatures"},
    {ViewId::Map,
     [](ToolView* view, std::int64_t size) { return static_cast<TfrmFileMap*>(view)->Shown().end <= size; },
     "Map"},
    {ViewId::Pairs,
     [](ToolView* view, std::int64_t size) {
         auto* const pairs = static_cast<TfrmBytePairs*>(view);
         return !pairs->Counted() || pairs->Pairs() < size;
     },
     "Pairs"},
    {ViewId::Strings,
     [](ToolView* view, std::int64_t) {
         for (const HeldString& run : static_cast<TfrmStrings*>(view)->Model().Runs())
             if (run.text.find("of file A") != std::string::npos) return false;
         return true;
     },
     "Strings"},
};

class AResultOfTheFileBefore : public ViewHall, public testing::WithParamInterface<FollowCase> {};

// File A is huge (sparse) and opens with a gzip header and a string, so each view's work on it
// is still running when B is chosen; whatever that work leaves behind must not show for B.
TEST_P(AResultOfTheFileBefore, NeverShowsAfterAnotherFileWasChosen) {
    constexpr std::int64_t SizeA = std::int64_t{1} << 40;
    const std::string a = SparseFile(files, QStringLiteral("a.bin"), SizeA);
    {
        const int fd = ::open(a.c_str(), O_WRONLY);
        const char head[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03 the words of file A ";
        EXPECT_EQ(::write(fd, head, sizeof head - 1), static_cast<ssize_t>(sizeof head - 1));
        ::close(fd);
    }
    const QByteArray bytesB = QByteArray(3000, '\0') + QByteArray("the words of file B") + QByteArray(3000, '\0');
    const std::string b = files.Write(QStringLiteral("b.bin"), bytesB);
    const FollowCase& c = GetParam();
    Choose(a, SizeA);
    ShowPattern();
    ToolView* const view = View(c.id);
    Ask(c.id);
    for (const EscapeCase& e : EscapeCases)
        if (e.id == c.id) e.start();
    ASSERT_TRUE(view->Working()) << "the work on A runs";

    Choose(b, bytesB.size());
    EXPECT_TRUE(WaitFor([view] { return !view->Working(); })) << "the work on B ends";
    QTest::qWait(100);  // anything of A still on its way has arrived
    EXPECT_TRUE(c.ofTheFileOrNone(view, bytesB.size()));
}

INSTANTIATE_TEST_SUITE_P(Views, AResultOfTheFileBefore, testing::ValuesIn(FollowCases),
                         [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

TEST(EscapeStopsTheWorkTable, CoversEveryViewOfTheCatalogue) {
    for (const ViewEntry& entry : ViewCatalogue())
        EXPECT_TRUE(std::any_of(std::begin(EscapeCases), std::end(EscapeCases),
                                [&](const EscapeCase& c) { return c.id == entry.id; }))
            << entry.caption;
    for (const ViewEntry& entry : ViewCatalogue())
        EXPECT_TRUE(std::any_of(std::begin(FollowCases), std::end(FollowCases),
                                [&](const FollowCase& c) { return c.id == entry.id; }))
            << entry.caption;
}

}  // namespace
