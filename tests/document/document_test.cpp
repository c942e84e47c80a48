// The Document: a choice clears what was picked out of the last file; the selection is
// clamped to the file; the focus follows the pointer until a click pins it.

#include "document/document.h"

#include "document/shared_state.h"
#include "document/view_events.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DocumentTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        Document::Shared().Choose("/some/file", 1000);
    }
    void TearDown() override { ResetSharedState(); }
    Document& document = Document::Shared();
};

TEST_F(DocumentTest, AChoiceTellsTheViewsAndClearsSelectionAndFocus) {
    document.Select({10, 20});
    document.SetFocus(15, true);
    QSignalSpy chosen(&ViewEvents::Shared(), &ViewEvents::FileChosen);
    const std::uint64_t before = document.Choice();
    document.Choose("/other", 50);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(document.Choice(), before + 1);
    EXPECT_EQ(CurrentFile, "/other");
    EXPECT_EQ(document.Size(), 50);
    EXPECT_TRUE(document.Selection().Empty());
    EXPECT_FALSE(document.Focus());
    EXPECT_FALSE(document.FocusPinned());
}

TEST_F(DocumentTest, TheSelectionIsClampedAndToldOnlyWhenItChanges) {
    QSignalSpy changed(&ViewEvents::Shared(), &ViewEvents::SelectionChanged);
    document.Select({900, 5000});
    EXPECT_EQ(document.Selection(), (ByteRange{900, 1000}));
    document.Select({900, 1000});
    EXPECT_EQ(changed.count(), 1);
    document.Select({2000, 3000});  // wholly past the end: no selection
    EXPECT_TRUE(document.Selection().Empty());
    EXPECT_EQ(changed.count(), 2);
    document.Select({5, 5});
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DocumentTest, TheFocusFollowsThePointerUntilPinned) {
    QSignalSpy moved(&ViewEvents::Shared(), &ViewEvents::FocusMoved);
    document.PointAt(7);
    document.PointAt(7);
    document.PointAt(1000);  // past the end: nothing there
    EXPECT_EQ(document.Focus(), 7);
    EXPECT_EQ(moved.count(), 1);
    document.SetFocus(9, true);
    document.PointAt(20);
    EXPECT_EQ(document.Focus(), 9);
    document.Unpin();
    document.PointAt(20);
    EXPECT_EQ(document.Focus(), 20);
    EXPECT_EQ(moved.count(), 3);
}

}  // namespace
