// The application's commands asked for by a window that is no inspector: a save shows its
// progress over that window and copies the exact bytes; F3 finds the find state's pattern
// from the focus, pins the hit, and says over that window that it wrapped; with no pattern
// it asks for a find bar; the other selection commands do what they say.

#include "commands/app_commands.h"

#include "commands/progress_note.h"
#include "document/document.h"
#include "document/find_state.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each test starts and ends with the shared state reset. asker must be shown and exposed before
// any command runs, so that notes have a visible window to sit over.
class AppCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        asker.resize(400, 300);
        asker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&asker));
    }
    // Restores the two hooks that the tests replace: startThread to nullptr and chooseSaveFile to
    // the dialog.
    void TearDown() override {
        AppCommands::Shared().startThread = nullptr;
        AppCommands::Shared().chooseSaveFile = ChooseSaveFileWithDialog;
        ResetSharedState();
    }
    // The note over the asking window, if one is shown.
    QString NoteShown() const {
        // Searches asker's QLabel children named ProgressNote::ObjectName and returns the text of
        // the first visible one; an empty string means no note is shown.
        for (const QLabel* note : asker.findChildren<QLabel*>(QLatin1String(ProgressNote::ObjectName)))
            if (note->isVisible()) return note->text();
        return {};
    }

    QWidget asker;  // any window: none of the views
    FixtureDir dir;
};

// ByteRange is half-open (PageShown(4, 8) selects {4, 8}, and {0, 4} copies 4 bytes). So {1000,
// 250'000} saves bytes 1000 to 249999, which is 249,000 bytes.
TEST_F(AppCommandsTest, ASaveShowsItsProgressOverTheWindowThatAskedAndCopiesTheExactBytes) {
    const QByteArray bytes = Scrambled(300'000, 5);
    Document::Shared().Choose(dir.Write(QStringLiteral("in.bin"), bytes), bytes.size());
    Document::Shared().Select({1000, 250'000});
    const QString out = QString::fromStdString(dir.PathOf(QStringLiteral("out.bin")));
    AppCommands& commands = AppCommands::Shared();
    // The work waits until the test has seen the note: what is seen cannot depend on speed.
    std::atomic<bool> release{false};
    // The worker spins until release is set, so the body cannot run before the timer below has
    // read the note.
    commands.startThread = [&release](std::function<void()> body) {
        return std::thread([&release, body = std::move(body)] {
            while (!release) std::this_thread::yield();
            body();
        });
    };
    QString seenWhileSaving;
    commands.chooseSaveFile = [&](QWidget* parent, const SaveRequest&) {
        EXPECT_EQ(parent, &asker);
        // This zero-delay timer can only fire if Run keeps the event loop turning while the save
        // waits. It records the note and then lets the worker go.
        QTimer::singleShot(0, &asker, [&] {
            seenWhileSaving = NoteShown();
            release = true;
        });
        return out;
    };
    EXPECT_TRUE(AppCommands::CanRun(SelectionCommand::SaveAs));
    // AnswerBoxes counts the message boxes raised during the call; a save that works raises none.
    EXPECT_EQ(AnswerBoxes([&] { commands.Run(SelectionCommand::SaveAs, &asker); }).count, 0);
    EXPECT_TRUE(seenWhileSaving.startsWith(QStringLiteral("Saving the selection... "))) << seenWhileSaving.toStdString();
    // After one more pass of events, no note may remain over asker.
    QApplication::processEvents();
    EXPECT_TRUE(NoteShown().isEmpty()) << "the note goes with the save";
    QFile saved(out);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == bytes.mid(1000, 249'000));
}

TEST_F(AppCommandsTest, F3FindsTheFindStatesPatternAndPinsTheHitWithNoInspector) {
    QByteArray bytes(600, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i & 0xFF);
    Document::Shared().Choose(dir.Write(QStringLiteral("count.bin"), bytes), bytes.size());
    AppCommands& commands = AppCommands::Shared();
    std::vector<QWidget*> findBarWanted;
    QObject::connect(&ViewRequests::Shared(), &ViewRequests::FindWanted, &asker,
                     [&](QWidget* owner) { findBarWanted.push_back(owner); });
    // With no pattern set, F3 emits FindWanted with asker as its owner and leaves the focus unset.
    commands.FindNext(&asker, false);
    EXPECT_EQ(findBarWanted, std::vector<QWidget*>{&asker}) << "no pattern yet: a find bar is asked for over the window";
    EXPECT_FALSE(Document::Shared().Focus());

    FindState::Shared().SetPattern(QStringLiteral("05 ??"), PatternKind::HexBytes);
    struct Step { bool backward; std::int64_t hit; const char* note; };
    // Forward from 517 wraps round to 5, and backward from 5 wraps round to 517. Each note gives
    // the hit's offset in hex or says which end was passed.
    const Step steps[] = {{false, 5, "Found at 5h."}, {false, 261, "Found at 105h."}, {false, 517, "Found at 205h."},
                          {false, 5, "Passed the end: found again from the start."},
                          {true, 517, "Passed the start: found again from the end."}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.note);
        commands.FindNext(&asker, s.backward);
        EXPECT_EQ(Document::Shared().Focus(), s.hit);
        EXPECT_TRUE(Document::Shared().FocusPinned());
        EXPECT_EQ(Document::Shared().Selection(), (ByteRange{s.hit, s.hit + 2}));
        EXPECT_EQ(ViewEvents::Shared().Found(), (ByteRange{s.hit, s.hit + 2}));
        EXPECT_EQ(FindState::Shared().Note(), QLatin1String(s.note));
    }
    EXPECT_EQ(NoteShown(), QStringLiteral("Passed the start: found again from the end.")) << "said where F3 was pressed";
    // "7F 4" ends in half a byte. It is expected to leave the focus at 517 and show a note, with
    // no second find bar asked for.
    FindState::Shared().SetPattern(QStringLiteral("7F 4"), PatternKind::HexBytes);
    commands.FindNext(&asker, false);
    EXPECT_EQ(Document::Shared().Focus(), 517) << "a refused pattern moves nothing";
    EXPECT_FALSE(NoteShown().isEmpty());
    EXPECT_EQ(findBarWanted.size(), 1u);
}

// The file name "9 lives.bin" becomes the array name data_9_lives_bin. Nothing is selected at
// first, so CopyHex cannot run, and SelectPage needs a page reported by PageShown.
TEST_F(AppCommandsTest, TheSelectionCommandsCopyAndSelect) {
    const QByteArray bytes("\x7F" "ELF and more", 13);
    Document::Shared().Choose(dir.Write(QStringLiteral("9 lives.bin"), bytes), bytes.size());
    AppCommands& commands = AppCommands::Shared();
    EXPECT_FALSE(AppCommands::CanRun(SelectionCommand::CopyHex));
    EXPECT_FALSE(AppCommands::CanRun(SelectionCommand::SelectPage)) << "no page shown";
    ASSERT_TRUE(AppCommands::CanRun(SelectionCommand::SelectAll));
    commands.Run(SelectionCommand::SelectAll, &asker);
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{0, 13}));
    // PageShown(4, 8) reports the shown page as bytes 4 to 8, and SelectPage then selects exactly
    // that range.
    emit ViewEvents::Shared().PageShown(4, 8);
    commands.Run(SelectionCommand::SelectPage, &asker);
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{4, 8}));
    Document::Shared().Select({0, 4});
    commands.Run(SelectionCommand::CopyHex, &asker);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("7F 45 4C 46"));
    commands.Run(SelectionCommand::CopyCArray, &asker);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("unsigned char data_9_lives_bin[4] = {\n    0x7F, 0x45, 0x4C, 0x46\n};\n"));
}

}  // namespace
