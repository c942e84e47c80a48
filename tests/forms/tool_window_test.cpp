// Tool windows: where one opens over the window it serves, wholly on the usable screen; its
// owner and flags; that it outlives its owner; and a window shown for another view's request
// without covering that view.

#include "forms/tool_window.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QRect Usable(0, 0, 1920, 1050);  // a 1080-line screen less a 30-pixel panel
const QMargins Frame(4, 30, 4, 4);

QRect OutsideOf(QRect place, QMargins frame) {
    return QRect(place.topLeft(), place.size().grownBy(frame));
}

TEST(ToolWindowPlace, OpensWhollyOnTheUsableScreen) {
    struct Case { QSize size; QRect owner; QRect outside; const char* why; };
    const Case cases[] = {
        {{1024, 316}, {}, {444, 350, 1032, 350}, "no owner: in the middle"},
        {{1024, 316}, {660, 300, 600, 400}, {444, 700, 1032, 350}, "below a small owner, centred on it"},
        // Below would leave the screen (it once opened 31 pixels past the bottom edge): over the owner's lower
        // part instead, clear of its bottom row of buttons.
        {{1024, 316}, {660, 400, 600, 400}, {444, 800 - OwnerBottomRoom - 350, 1032, 350}, "over its lower part"},
        {{1024, 316}, Usable, {444, 1050 - OwnerBottomRoom - 350, 1032, 350}, "over a maximised owner"},
        {{1024, 316}, {1700, 100, 200, 200}, {888, 300, 1032, 350}, "kept off the right edge"},
        {{3000, 2000}, Usable, Usable, "larger than the screen: cut to it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QRect place = ToolWindowPlace(c.size, Frame, c.owner, Usable);
        EXPECT_EQ(OutsideOf(place, Frame), c.outside);
        EXPECT_TRUE(Usable.contains(OutsideOf(place, Frame)));
    }
    // A screen whose usable area does not start at the origin.
    const QRect right(1920, 24, 1280, 1000);
    EXPECT_TRUE(right.contains(OutsideOf(ToolWindowPlace({1024, 316}, Frame, {}, right), Frame)));
}

TEST(ToolWindowPlace, KeptOnScreenMovesAndCutsOnlyWhatLeavesIt) {
    EXPECT_EQ(KeptOnScreen({100, 100, 400, 300}, Usable), QRect(100, 100, 400, 300)) << "on it already";
    EXPECT_EQ(KeptOnScreen({100, 800, 400, 300}, Usable), QRect(100, 750, 400, 300)) << "31 px below: moved up";
    EXPECT_EQ(KeptOnScreen({-50, -20, 400, 300}, Usable), QRect(0, 0, 400, 300));
    EXPECT_EQ(KeptOnScreen({10, 10, 4000, 300}, Usable), QRect(0, 10, 1920, 300)) << "wider than it: cut";
}

// The offscreen screen is 800 x 800: a window wider than that opens cut to it, inside it.
TEST(ToolWindow, OwnedFloatsAboveItsOwnerAndOpensOnTheScreen) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QWidget tool;
    tool.resize(1024, 316);
    OwnToolWindow(&tool, &owner);
    EXPECT_EQ(tool.parentWidget(), &owner);
    EXPECT_EQ(tool.windowType(), Qt::Tool);
    PlaceOnScreen(&tool);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    const QRect usable = tool.screen()->availableGeometry();
    EXPECT_TRUE(usable.contains(tool.frameGeometry())) << "wholly on the usable screen";
    EXPECT_LT(tool.width(), 1024);

    // Moved off the screen by hand, it is brought back when asked for again; a window on it
    // stays where it is.
    tool.move(100, usable.bottom() - 50);
    PlaceOnScreen(&tool);
    EXPECT_TRUE(usable.contains(tool.frameGeometry()));
    const QRect kept = tool.geometry();
    PlaceOnScreen(&tool);
    EXPECT_EQ(tool.geometry(), kept);

    // Another owner: where it stands stays.
    QWidget other;
    other.show();
    OwnToolWindow(&tool, &other);
    EXPECT_EQ(tool.parentWidget(), &other);
    EXPECT_EQ(tool.geometry(), kept);
    EXPECT_TRUE(tool.isVisible());
    OwnToolWindow(&tool, nullptr);
    EXPECT_EQ(tool.parentWidget(), &other) << "no owner: as it is";
}

// The program's windows are made on main's stack, in an order of their own: a window owned
// by another that goes first is let go of, never deleted with it.
TEST(ToolWindow, OutlivesItsOwner) {
    QWidget tool;
    auto owner = std::make_unique<QWidget>();
    owner->show();
    OwnToolWindow(&tool, owner.get());
    tool.show();
    auto second = std::make_unique<QWidget>();
    OwnToolWindow(&tool, second.get());
    OwnToolWindow(&tool, owner.get());  // back to the first, which guards it still
    ASSERT_EQ(tool.parentWidget(), owner.get());
    owner.reset();
    EXPECT_EQ(tool.parentWidget(), nullptr);
    EXPECT_EQ(tool.windowType(), Qt::Tool);
    second.reset();
    tool.show();
    EXPECT_TRUE(tool.isVisible());
}

TEST(ToolWindow, ShownForAnotherViewWithoutCoveringIt) {
    QWidget asked;
    QWidget asking;
    asked.show();
    asking.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&asking));
    asking.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asking));
    ShowWithoutCovering(&asked);
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), &asking) << "a visible window stays where it is";
    asked.hide();
    ShowWithoutCovering(&asked);
    EXPECT_TRUE(asked.isVisible()) << "a hidden one is shown";
    EXPECT_TRUE(QTest::qWaitForWindowActive(&asked)) << "and brought to the front";
    asked.showMinimized();
    ShowWithoutCovering(&asked);
    EXPECT_FALSE(asked.isMinimized()) << "a minimised one too";
}

}  // namespace
