// The signatures window: filled by the scan of the file in work, its marks given to the views,
// a row's click and "Select extent" acting through the Document, YARA rules that match or do
// not compile, and another file clearing it all.

#include "signatures/unitSignatures.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "main/unitMain.h"
#include "pattern/unitPattern.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Encodes a real PNG of the given width so the scanner can find its start and its end. The
// 300-wide image has more bytes than the 20-wide one, which the size sort relies on.
QByteArray Png(int width) {
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(0x336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class SignaturesWindow : public testing::Test {
protected:
    void SetUp() override {
        // Clears the shared Document and view state left by any earlier test.
        ResetSharedState();
        small = Png(20);
        large = Png(300);
        QByteArray bytes(20000, 'x');
        // Filler of 'x' holds the small PNG at 1000, "secret" at 6000 (which only the YARA rule
        // finds) and the large PNG at 9000.
        bytes.replace(1000, small.size(), small);
        bytes.replace(6000, 6, "secret");
        bytes.replace(9000, large.size(), large);
        file = dir.Write(QStringLiteral("image.bin"), bytes);
        // The file is chosen before the window is built, so the window scans this file when it
        // opens.
        Document::Shared().Choose(file, bytes.size());
        frm = std::make_unique<TfrmSignatures>();
    }
    void TearDown() override {
        // The window goes before the shared state is reset, so it is not left observing a cleared
        // Document.
        frm.reset();
        ResetSharedState();
    }
    void WaitUntilDone() {
        QElapsedTimer timer;
        timer.start();
        while (frm->Running() && timer.elapsed() < 20000) QTest::qWait(10);
        ASSERT_FALSE(frm->Running());
    }
    void Open() {
        // Opens the window through the same request other windows send, with no parent widget.
        emit ViewRequests::Shared().ViewWanted(ViewId::Signatures, nullptr);
        WaitUntilDone();
    }
    // The offsets of the rows as the view shows them.
    std::vector<std::int64_t> ViewOffsets() const {
        std::vector<std::int64_t> offsets;
        // Reads through the view's model, which is sorted, so the offsets come in shown order.
        // SortRole gives the raw number rather than text like "000003E8h".
        const QAbstractItemModel* const model = frm->View()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            offsets.push_back(model->data(model->index(row, SignatureTable::Offset), SignatureTable::SortRole).toLongLong());
        return offsets;
    }

    FixtureDir dir;
    QByteArray small, large;
    std::string file;
    std::unique_ptr<TfrmSignatures> frm;
};

TEST_F(SignaturesWindow, ListsTheHitsAsTheScanGoesAndMarksThemForTheViews) {
    QSignalSpy marked(&ViewEvents::Shared(), &ViewEvents::SignaturesMarked);
    Open();
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Signatures - image.bin"));
    EXPECT_EQ(ViewOffsets(), (std::vector<std::int64_t>{1000, 9000}));
    ASSERT_EQ(frm->Table().Hits().size(), 2u);
    // The hit's size equals the PNG's byte count, so the scan found where the image ends and not
    // only where it starts.
    EXPECT_EQ(frm->Table().Hits()[0].size, small.size());
    EXPECT_EQ(frm->StatusText(), QStringLiteral("2 hits."));
    const std::vector<SignatureMark>& marks = ViewEvents::Shared().SignatureMarks();
    ASSERT_EQ(marks.size(), 2u);
    // At least once, since marks may be published more than once while the scan runs.
    EXPECT_GE(marked.count(), 1);
    EXPECT_EQ(marks[1].offset, 9000);
    EXPECT_EQ(marks[1].size, large.size());
    EXPECT_EQ(marks[1].label, "png");
    // A PNG larger than 16 bytes outlines a 16-byte header.
    EXPECT_EQ(marks[1].headerBytes, 16);

    // Sorted by size, the larger PNG first.
    frm->View()->sortByColumn(SignatureTable::Size, Qt::DescendingOrder);
    EXPECT_EQ(ViewOffsets(), (std::vector<std::int64_t>{9000, 1000}));
}

TEST_F(SignaturesWindow, AClickShowsTheHitAndSelectExtentSelectsItsBytes) {
    Open();
    QSignalSpy wanted(&ViewRequests::Shared(), &ViewRequests::OffsetWanted);
    QTableView* const view = frm->View();
    // View row 1 is the large PNG at 9000, because the rows are still in scan order here.
    const QRect second = view->visualRect(view->model()->index(1, SignatureTable::Type));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(wanted.count(), 1);
    // OffsetWanted carries the hit's offset as its first argument.
    EXPECT_EQ(wanted.front().front().toLongLong(), 9000);
    EXPECT_EQ(Document::Shared().Focus(), 9000);
    // The click pins the Document's focus on the hit as well as asking views to show it.
    EXPECT_TRUE(Document::Shared().FocusPinned());
    frm->findChild<QPushButton*>(QStringLiteral("btnSelectExtent"))->click();
    // Select extent selects the hit's whole size from its offset.
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{9000, 9000 + large.size()}));
}

TEST_F(SignaturesWindow, YaraRulesAddTheirMatchesAndABrokenFileChangesNothing) {
    Open();
    const std::string good = dir.Write(QStringLiteral("good.yar"), "rule Secret { strings: $s = \"secret\" condition: $s }");
    const std::string bad = dir.Write(QStringLiteral("bad.yar"), "rule Broken {\n condition:\n  $nothing\n}\n");
    // AnswerBoxes accepts the error box that LoadRules opens, so the modal loop cannot hang the
    // test.
    const SeenBox box = AnswerBoxes([&] { frm->LoadRules({QString::fromStdString(bad)}); });
    EXPECT_EQ(box.count, 1);
    EXPECT_TRUE(box.text.contains(QStringLiteral("bad.yar:4: undefined string"))) << box.text.toStdString();
    // A rule file that fails to compile starts no scan and leaves the earlier hits and marks as
    // they were.
    EXPECT_FALSE(frm->Running());
    EXPECT_EQ(frm->Table().Hits().size(), 2u);
    EXPECT_EQ(ViewEvents::Shared().SignatureMarks().size(), 2u);

    // Through the button, as the file dialog would answer.
    frm->chooseRuleFiles = [&](QWidget*) { return QStringList{QString::fromStdString(good)}; };
    frm->findChild<QPushButton*>(QStringLiteral("btnLoadRules"))->click();
    WaitUntilDone();
    // The rule match at 6000 is listed between the two PNGs, because the view is in offset order.
    EXPECT_EQ(ViewOffsets(), (std::vector<std::int64_t>{1000, 6000, 9000}));
    const std::vector<SignatureMark>& marks = ViewEvents::Shared().SignatureMarks();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1].label, "yara:Secret");
    EXPECT_EQ(marks[1].size, 6);
    // A rule match outlines its whole 6-byte match as its header.
    EXPECT_EQ(marks[1].headerBytes, 6);
}

TEST_F(SignaturesWindow, AnotherFileClearsTheListAndTheMarksAndIsScannedWhileOpen) {
    Open();
    ASSERT_EQ(ViewEvents::Shared().SignatureMarks().size(), 2u);
    // 500 bytes of 'y' and then the small PNG, so the only hit is at 500.
    const std::string other = dir.Write(QStringLiteral("other.bin"), QByteArray(500, 'y') + small);
    Document::Shared().Choose(other, 500 + small.size());
    // The title follows the new file as soon as it is chosen, before the scan ends.
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Signatures - other.bin"));
    WaitUntilDone();
    EXPECT_EQ(ViewOffsets(), (std::vector<std::int64_t>{500}));
    ASSERT_EQ(ViewEvents::Shared().SignatureMarks().size(), 1u);
    // The marks were replaced rather than added to: only the new file's hit remains.
    EXPECT_EQ(ViewEvents::Shared().SignatureMarks()[0].offset, 500);
}

TEST_F(SignaturesWindow, EscapeCancelsAScan) {
    // A file whose scan takes a while: a sparse file of 16 GiB.
    const std::string big = dir.PathOf(QStringLiteral("big.bin"));
    {
        QFile out(QString::fromStdString(big));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // resize extends the empty file to 16 GiB without writing data, so the scan has a long run
        // of bytes to cover.
        ASSERT_TRUE(out.resize(std::int64_t{16} << 30));
    }
    Document::Shared().Choose(big, std::int64_t{16} << 30);
    emit ViewRequests::Shared().ViewWanted(ViewId::Signatures, nullptr);
    // The scan runs in the background, so it is still running right after the window opens.
    ASSERT_TRUE(frm->Running());
    // Escape is sent to the window itself, not to a button.
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    WaitUntilDone();
    EXPECT_EQ(frm->StatusText(), QStringLiteral("Scan cancelled."));
}

// "Signatures..." in the graph's and the pattern pane's menus opens the window over the
// window asked from, scanning the file in work.
TEST_F(SignaturesWindow, TheMenusOfTheWindowsOpenItOverThemselves) {
    TfrmMain main(file);
    TfrmPattern pattern;
    // The windows go before the fixture's window, which must not go with them.
    const auto release = qScopeGuard([this] { frm->setParent(nullptr); });
    auto* const item = main.findChild<QAction*>(QStringLiteral("mnuSignatures"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    WaitUntilDone();
    EXPECT_TRUE(frm->isVisible());
    // The window is reparented to the window whose menu opened it.
    EXPECT_EQ(frm->parentWidget(), &main);
    EXPECT_EQ(ViewOffsets(), (std::vector<std::int64_t>{1000, 9000}));

    auto* const menu = pattern.findChild<QMenu*>(QStringLiteral("PaintBox1Menu"));
    ASSERT_NE(menu, nullptr);
    QAction* signatures = nullptr;
    // The menu item is found by its shown text.
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Signatures...")) signatures = action;
    ASSERT_NE(signatures, nullptr);
    signatures->trigger();
    // The window moves over the pattern pane that asked for it.
    EXPECT_EQ(frm->parentWidget(), &pattern);
    EXPECT_FALSE(frm->Running());  // the same file: its hits stay, not scanned again
    EXPECT_EQ(frm->Table().Hits().size(), 2u);
}

}  // namespace
