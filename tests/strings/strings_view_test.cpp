// The Strings view: the runs of the Document's file listed, the filter, a click that moves the
// focus and asks for the run's cells, rows that select their bytes, another file followed, and
// Escape that stops the pass.

#include "strings/strings_view.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_requests.h"
#include "strings/strings_model.h"
#include "support/temp_files.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

class StringsView : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The literal is split wherever the next character is a hex digit, so an escape does not
        // swallow it. Writing 34 of its 35 bytes drops the final 00h, leaving "hello world" at 1
        // to 12, UTF-16LE "bWide" at 14 to 24 and "libc.so.6" at 25 to 34.
        file = dir.Write(QStringLiteral("s.bin"),
                         QByteArray("\x01hello world\x02" "ab\x00W\x00i\x00" "d\x00" "e\x00\x03libc.so.6\x00", 34));
        Document::Shared().Choose(file, 34);
        frm = std::make_unique<TfrmStrings>();
        table = frm->findChild<QTableView*>(QStringLiteral("tblStrings"));
        // The window is opened through the shared request, and setup waits for its first pass to
        // end.
        emit ViewRequests::Shared().ViewWanted(ViewId::Strings, nullptr);
        WaitForRuns();
    }
    void TearDown() override {
        frm.reset();
        ResetSharedState();
        QLocale::setDefault(QLocale::c());
    }
    // Waits up to 10 seconds for the pass to end, and fails the test if it has not.
    void WaitForRuns() const { ASSERT_TRUE(QTest::qWaitFor([&] { return !frm->Working(); }, 10000)); }
    QString Text(int row) const {
        return frm->Model().data(frm->Model().index(row, StringsModel::TextColumn)).toString();
    }

    FixtureDir dir;
    std::string file;
    std::unique_ptr<TfrmStrings> frm;
    QTableView* table = nullptr;
};

TEST_F(StringsView, ListsTheRunsAndFiltersThem) {
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Strings - s.bin"));
    ASSERT_EQ(frm->Model().rowCount(), 3);
    EXPECT_EQ(Text(0), QStringLiteral("hello world"));
    // The 'a' at 13 is not part of the run: the UTF-16LE run starts at the 'b' at 14.
    EXPECT_EQ(Text(1), QStringLiteral("bWide"));
    EXPECT_EQ(Text(2), QStringLiteral("libc.so.6"));
    EXPECT_EQ(frm->NoteText(), QStringLiteral("3 runs"));
    auto* const filter = frm->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    filter->setText(QStringLiteral("\\.so\\.\\d$"));
    // Turning on the checkbox makes the filter text apply as a regular expression, which starts a
    // new pass.
    frm->findChild<QCheckBox*>(QStringLiteral("cbxRegex"))->setChecked(true);
    WaitForRuns();
    ASSERT_EQ(frm->Model().rowCount(), 1);
    EXPECT_EQ(Text(0), QStringLiteral("libc.so.6"));
    filter->setText(QStringLiteral("(bad"));
    // Return applies the filter, and the invalid expression is reported in the note.
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_TRUE(frm->NoteText().startsWith(QStringLiteral("The regular expression is not valid"))) << frm->NoteText().toStdString();
    frm->findChild<QCheckBox*>(QStringLiteral("cbxRegex"))->setChecked(false);
    filter->clear();
    // With the filter empty, a minimum length of 10 drops "libc.so.6" (9) and "bWide" (5) and
    // keeps "hello world" (11).
    frm->findChild<QSpinBox*>(QStringLiteral("spnMinLength"))->setValue(10);
    WaitForRuns();
    ASSERT_EQ(frm->Model().rowCount(), 1);
    EXPECT_EQ(Text(0), QStringLiteral("hello world"));
}

TEST_F(StringsView, AClickMovesTheFocusAndRingsTheRunRowsSelectTheirBytes) {
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    // frm is the context object, so the connection goes when the window is destroyed.
    QObject::connect(&ViewRequests::Shared(), &ViewRequests::CellsWanted, frm.get(),
                     [&](std::int64_t offset, std::int64_t cells) { asked.emplace_back(offset, cells); });
    // The table is shown so visualRect has real geometry to click.
    table->show();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(frm->Model().index(1, 0)).center());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<std::int64_t, std::int64_t>{14, 10}));  // "bWide": five units from 14
    EXPECT_EQ(Document::Shared().Focus(), 14);
    EXPECT_TRUE(Document::Shared().FocusPinned());
    // The click also selects the run's 10 bytes.
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{14, 24}));
    table->selectionModel()->select(frm->Model().index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(frm->Model().index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // With rows 0 and 2 both selected, the selection runs from the first run's start to the last
    // run's end, taking in row 1 between them.
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{1, 34}));
}

TEST_F(StringsView, FollowsAnotherFileAndEscapeStopsThePass) {
    // A sparse file of 6 GiB costs no disk and takes seconds to read.
    const std::string big = dir.PathOf(QStringLiteral("big.bin"));
    // "big!" stays at the start, and truncate extends the file to 6 GiB as a hole.
    ASSERT_EQ(::truncate(dir.Write(QStringLiteral("big.bin"), "big!").c_str(), std::int64_t{6} << 30), 0);
    Document::Shared().Choose(big, std::int64_t{6} << 30);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Strings - big.bin"));
    ASSERT_TRUE(frm->Working());
    // The list is emptied as soon as the new file is chosen, while the pass is still running.
    EXPECT_EQ(frm->Model().rowCount(), 0);
    // Escape is sent to the table and stops the pass.
    QTest::keyClick(table, Qt::Key_Escape);
    WaitForRuns();
    EXPECT_TRUE(frm->NoteText().startsWith(QStringLiteral("Stopped"))) << frm->NoteText().toStdString();
    EXPECT_LE(frm->Model().rowCount(), 1);  // "big!", if its chunk was joined before the stop
}

}  // namespace

namespace {

// More runs than a page: the note counts the rows the model holds, and Next moves on.
TEST_F(StringsView, PagesThroughMoreRunsThanAPage) {
    QByteArray many;
    // 100,005 runs of "abcd", five bytes each with the newline.
    for (int i = 0; i < 100005; ++i) many += "abcd\n";
    const std::string path = dir.Write(QStringLiteral("many.txt"), many);
    Document::Shared().Choose(path, many.size());
    WaitForRuns();
    // The model holds only the first page, while the note counts every run.
    EXPECT_EQ(frm->Model().rowCount(), 100000);
    EXPECT_EQ(frm->NoteText(), QStringLiteral("Runs 1 to 100,000 of 100,005 (page 1 of 2)"));
    // Next starts a pass for the second page, which holds the remaining five.
    frm->findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
    WaitForRuns();
    EXPECT_EQ(frm->Model().rowCount(), 5);
    EXPECT_EQ(frm->NoteText(), QStringLiteral("Runs 100,001 to 100,005 of 100,005 (page 2 of 2)"));
}

}  // namespace
