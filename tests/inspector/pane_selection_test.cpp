// The pattern pane's mouse and keys with the other views: a drag selects in either direction,
// Shift+click extends across a page seam, the tint is on the grabbed pane; F3 and Shift+F3 go
// from hit to hit with the page built and the hit ringed; the selection's own profile.

#include "document/document.h"
#include "core/text_format.h"
#include "document/view_events.h"
#include "inspector/fitted_label.h"
#include "inspector/unitInspector.h"
#include "pattern/pane_marks.h"
#include "pattern/pattern_window_fixture.h"
#include "profile/entropy_window.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>

namespace {

constexpr int CellPx = 60;  // 12 x 12 cells: pages of 144 bytes
constexpr int PageBytes = 144;

class PaneSelection : public PatternWindowTest {
protected:
    void OpenCounting(int size) {
        const std::string path = files.Write(QStringLiteral("count.bin"), Counting(size));
        Document::Shared().Choose(path, size);
        PatternPage = 0;
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
        ChooseCellSize(Size60);
        Build();  // "Too big" answered: the file is paged
        ASSERT_TRUE(frm->IsDrawn());
    }
    static QPoint CellCentre(int offsetOnPage) {
        return {(offsetOnPage % 12) * CellPx + CellPx / 2, (offsetOnPage / 12) * CellPx + CellPx / 2};
    }
    QPoint InWindow(int offsetOnPage) const { return Pane()->mapTo(frm.get(), CellCentre(offsetOnPage)); }
    void Drag(int from, int to) {
        QWindow* const window = frm->windowHandle();
        MoveMouse(CellCentre(from));
        QTest::mousePress(window, Qt::LeftButton, {}, InWindow(from));
        QTest::mouseMove(window, InWindow((from + to) / 2));
        QTest::mouseMove(window, InWindow(to));
        QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(to));
    }
    void Click(int at, Qt::KeyboardModifiers modifiers = {}) {
        MoveMouse(CellCentre(at));
        QTest::mouseClick(frm->windowHandle(), Qt::LeftButton, modifiers, InWindow(at));
    }
    // True when the top edge of the cell of the page drawn is in the focus ring's colour.
    bool Ringed(const QImage& shown, int offsetOnPage) const {
        const int x = CellCentre(offsetOnPage).x();
        const int top = (offsetOnPage / 12) * CellPx;
        for (int y = top; y < top + 4; ++y)
            if (QColor(shown.pixel(x, y)) == PaneFocusRing) return true;
        return false;
    }
    // True when the cell of the page drawn shows a colour other than its byte's (tinted).
    bool Tinted(const QImage& shown, int offsetOnPage) const {
        const QPoint centre = CellCentre(offsetOnPage) + QPoint(10, 10);  // off the focus ring
        return shown.pixel(centre) != frm->Picture().pixel(centre);
    }
};

TEST_F(PaneSelection, ADragSelectsEitherWayAndShiftClickExtendsAcrossThePageSeam) {
    OpenCounting(400);
    struct Case { int from, to; ByteRange expected; };
    const Case cases[] = {{14, 41, {14, 42}}, {41, 14, {14, 42}}, {30, 31, {30, 32}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Drag(c.from, c.to);
        EXPECT_EQ(Document::Shared().Selection(), c.expected);
        EXPECT_EQ(Document::Shared().Focus(), c.to);
        EXPECT_TRUE(Document::Shared().FocusPinned());
        const QImage shown = Picture();
        EXPECT_TRUE(Tinted(shown, static_cast<int>(c.expected.start)));
        EXPECT_TRUE(Tinted(shown, static_cast<int>(c.expected.end - 1)));
        EXPECT_FALSE(Tinted(shown, static_cast<int>(c.expected.start - 1)));
        EXPECT_FALSE(Tinted(shown, static_cast<int>(c.expected.end)));
    }
    Click(50);  // a click without a drag clears, and pins the focus there
    EXPECT_TRUE(Document::Shared().Selection().Empty());
    EXPECT_EQ(Document::Shared().Focus(), 50);
    EXPECT_FALSE(Tinted(Picture(), 50));

    // From the last cell of page 1 to the second of page 2, and back again from page 1.
    Click(PageBytes - 1);
    AnswerBoxes([this] { PressNext(); });
    ASSERT_EQ(PatternPage, PageBytes);
    Click(1, Qt::ShiftModifier);
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{PageBytes - 1, PageBytes + 2}));
    QImage shown = Picture();
    EXPECT_TRUE(Tinted(shown, 0));
    EXPECT_TRUE(Tinted(shown, 1));
    EXPECT_FALSE(Tinted(shown, 2));
    AnswerBoxes([this] { PressPrevious(); });
    shown = Picture();
    EXPECT_TRUE(Tinted(shown, PageBytes - 1));
    EXPECT_FALSE(Tinted(shown, PageBytes - 2));
    Click(PageBytes - 10, Qt::ShiftModifier);  // before the selection: it grows from its end
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{PageBytes - 10, PageBytes + 2}));
}

TEST_F(PaneSelection, F3AndShiftF3GoFromHitToHitBuildingThePageAndRingingTheHit) {
    OpenCounting(600);  // 05 06 at 5, 261 and 517: pages 1, 2 and 4
    TfrmInspector inspector;
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    // No pattern yet: F3 opens the find bar to take one.
    QTest::keyClick(frm.get(), Qt::Key_F3);
    ASSERT_TRUE(inspector.isVisible());
    EXPECT_TRUE(inspector.Finder()->isVisible());
    EXPECT_FALSE(Document::Shared().Focus());
    inspector.Finder()->Entry()->setText(QStringLiteral("05 ??"));
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));

    struct Step { Qt::KeyboardModifiers modifiers; std::int64_t hit; bool wrapped; };
    const Step steps[] = {{{}, 5, false}, {{}, 261, false}, {{}, 517, false}, {{}, 5, true},
                          {Qt::ShiftModifier, 517, true}, {Qt::ShiftModifier, 261, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hit);
        AnswerBoxes([&] { QTest::keyClick(frm.get(), Qt::Key_F3, s.modifiers); });
        EXPECT_EQ(Document::Shared().Focus(), s.hit);
        EXPECT_EQ(Document::Shared().Selection(), (ByteRange{s.hit, s.hit + 2}));
        EXPECT_EQ(inspector.Finder()->Note().startsWith(QStringLiteral("Passed the")), s.wrapped)
            << inspector.Finder()->Note().toStdString();
        // The page holding the hit is built, and the hit's cells ringed on it.
        EXPECT_EQ(PatternPage, s.hit / PageBytes * PageBytes);
        const int onPage = static_cast<int>(s.hit % PageBytes);
        EXPECT_TRUE(Ringed(Picture(), onPage + 1)) << "the second cell of the hit, not the focus";
        EXPECT_FALSE(Ringed(Picture(), onPage + 2));
        EXPECT_TRUE(frm->isActiveWindow()) << "the keys stay with the pattern window";
    }
    // Another selection: the ring goes with it.
    Click(100);
    EXPECT_FALSE(Ringed(Picture(), 261 % PageBytes + 1));
    // The same keys in the inspector over the pattern window: one shortcut takes each, none
    // is ambiguous.
    inspector.Finder()->hide();
    inspector.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&inspector));
    QTest::keyClick(&inspector, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(inspector.Finder()->isVisible());
    AnswerBoxes([&] { QTest::keyClick(&inspector, Qt::Key_F3, Qt::ShiftModifier); });
    EXPECT_EQ(Document::Shared().Focus(), 5) << "the hit before the focus at " << PageBytes + 100;
    inspector.close();
}

// The inspector says the focus is pinned, and offers "Follow", wherever it was pinned: a plain
// click on the byte the pointer had already focused, Ctrl+G (which moves the focus to the
// cell it rings), F3's hit and a click in the hit list; and it says so when Escape lets go.
TEST_F(PaneSelection, ThePinIsShownWhereverItHappensAndCtrlGMovesTheFocus) {
    OpenCounting(600);
    TfrmInspector inspector;
    inspector.OpenOver(frm.get(), false);
    const auto* const focusLine = inspector.findChild<FittedLabel*>(QStringLiteral("lblFocus"));
    const auto* const follow = inspector.findChild<QPushButton*>(QStringLiteral("btnFollow"));
    ASSERT_NE(focusLine, nullptr);
    ASSERT_NE(follow, nullptr);
    const auto shownPinned = [&](std::int64_t at) {
        EXPECT_EQ(Document::Shared().Focus(), at);
        EXPECT_TRUE(Document::Shared().FocusPinned());
        EXPECT_EQ(focusLine->FullText(), QStringLiteral("Focus %1h, pinned").arg(HexUpper(static_cast<std::uint64_t>(at), 1)));
        EXPECT_TRUE(follow->isEnabled());
    };
    MoveMouse(CellCentre(7));
    ASSERT_EQ(Document::Shared().Focus(), 7);
    EXPECT_EQ(focusLine->FullText(), QStringLiteral("Focus 7h"));
    EXPECT_FALSE(follow->isEnabled());
    {
        SCOPED_TRACE("a plain click where the pointer already is");
        Click(7);
        shownPinned(7);
    }
    QTest::mouseClick(const_cast<QPushButton*>(follow), Qt::LeftButton);
    EXPECT_FALSE(Document::Shared().FocusPinned());
    EXPECT_EQ(focusLine->FullText(), QStringLiteral("Focus 7h"));
    EXPECT_FALSE(follow->isEnabled());
    {
        SCOPED_TRACE("Ctrl+G");
        frm->askOffset = [](QWidget*, const QString&) { return std::optional<QString>(QStringLiteral("0x12C")); };
        frm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        AnswerBoxes([this] { QTest::keyClick(frm.get(), Qt::Key_G, Qt::ControlModifier); });
        shownPinned(0x12C);
        EXPECT_EQ(PatternPage, 2 * PageBytes);
        // The focus ring (red, drawn over Ctrl+G's magenta one) around the cell it went to.
        const QImage shown = Picture();
        const QPoint centre = CellCentre(0x12C - 2 * PageBytes);
        bool ringed = false;
        for (int y = centre.y() - CellPx / 2 - 3; y < centre.y() - CellPx / 2 + 4; ++y)
            ringed = ringed || QColor(shown.pixel(centre.x(), y)) == PaneFocusRing;
        EXPECT_TRUE(ringed);
    }
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_FALSE(follow->isEnabled()) << "Escape let go, and the inspector says so";
    {
        SCOPED_TRACE("F3");
        inspector.Finder()->Entry()->setText(QStringLiteral("05 06"));
        AnswerBoxes([&] { QTest::keyClick(frm.get(), Qt::Key_F3); });
        shownPinned(517);  // the next from the focus at 12Ch
    }
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    {
        SCOPED_TRACE("a click in the hit list");
        inspector.Finder()->Open();
        inspector.Finder()->FindAll();
        QListWidget* const hits = inspector.Finder()->HitList();
        ASSERT_EQ(hits->count(), 3);
        AnswerBoxes([&] {
            QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualItemRect(hits->item(1)).center());
        });
        shownPinned(261);
    }
    inspector.close();
}

TEST_F(PaneSelection, TheMenuProfilesTheSelectionAlone) {
    OpenCounting(5000);
    TfrmEntropyProfile profile;
    Drag(20, 100);
    QMenu* const menu = Find<QMenu>("PaintBox1Menu");
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Entropy profile of selection")) item = action;
    ASSERT_NE(item, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QElapsedTimer timer;
    timer.start();
    while (profile.Running() && timer.elapsed() < 10000) QTest::qWait(10);
    EXPECT_EQ(profile.Shown(), (ByteRange{20, 101}));
    EXPECT_EQ(profile.Blocks().front().offset, 20);
    Click(3);
    emit menu->aboutToShow();
    EXPECT_FALSE(item->isEnabled()) << "nothing selected";
    profile.close();
}

}  // namespace
