// Quarvel only reads: a whole session (a file on the command line, the open dialog with a
// chooser and the real one cancelled, the count, the pattern window built, paged and
// hovered, the menus' copies and their save dialogs cancelled, the about window and its
// note) must create or change no file anywhere it could
// write: the home folder and every XDG folder, the runtime and temporary folders, the
// working folder, and the input file and its folder. This executable has its own main so
// that those folders are empty temporary ones before Qt first looks them up.

#include "about/unitAbout.h"
#include "document/shared_state.h"
#include "forms/open_dialog.h"
#include "main/unitMain.h"
#include "pattern/unitPattern.h"
#include "support/answer_box.h"

#include <QApplication>
#include <QComboBox>
#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

std::string Root;  // everything this process may touch lies below it

std::string Under(const char* name) { return Root + "/" + name; }

// What a folder tree looks like: every entry with its kind, size and change times.
using Entry = std::tuple<unsigned, long long, long long, long long, long long, long long>;
using Tree = std::map<std::string, Entry>;
Tree* Collecting = nullptr;

int Collect(const char* path, const struct stat* info, int, struct FTW*) {
    (*Collecting)[path] = {info->st_mode, static_cast<long long>(info->st_size),
                           static_cast<long long>(info->st_mtim.tv_sec), static_cast<long long>(info->st_mtim.tv_nsec),
                           static_cast<long long>(info->st_ctim.tv_sec), static_cast<long long>(info->st_ctim.tv_nsec)};
    return 0;
}

Tree Snapshot() {
    Tree tree;
    Collecting = &tree;
    ::nftw(Root.c_str(), Collect, 16, FTW_PHYS);
    Collecting = nullptr;
    return tree;
}

// Names what was created, removed or changed between two snapshots.
std::string Differences(const Tree& before, const Tree& after) {
    std::string found;
    for (const auto& [path, entry] : after) {
        const auto old = before.find(path);
        if (old == before.end()) found += "created: " + path + "\n";
        else if (old->second != entry) found += "changed: " + path + "\n";
    }
    for (const auto& [path, entry] : before)
        if (!after.count(path)) found += "removed: " + path + "\n";
    return found;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    if (fd >= 0) ::close(fd);
    return bytes;
}

// Rejects every file or input dialog that comes up while it lives; counts them.
class DialogCanceller {
public:
    DialogCanceller() {
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] {
            QWidget* const modal = QApplication::activeModalWidget();
            if (qobject_cast<QFileDialog*>(modal) || qobject_cast<QInputDialog*>(modal)) {
                ++seen;
                static_cast<QDialog*>(modal)->reject();
            }
        });
        poll.start(10);
    }
    int seen = 0;

private:
    QTimer poll;
};

class NothingWritten : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        input = Under("input/sample of bytes.bin");
        std::string bytes;
        for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 37) % 251);
        ::unlink(input.c_str());
        const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        ASSERT_EQ(::chmod(input.c_str(), 0444), 0);
        inputBytes = bytes;
        before = Snapshot();
    }
    void ExpectNothingWritten() {
        QCoreApplication::processEvents();
        EXPECT_EQ(Differences(before, Snapshot()), "");
        EXPECT_EQ(ReadAll(input), inputBytes);
    }
    std::string input;
    std::string inputBytes;
    Tree before;
};

TEST_F(NothingWritten, TheWatchedFoldersSeeAWriteOfQtsOwnDialog) {
    // Qt's file dialog left to itself stores its state in the user's configuration when it
    // is destroyed: this is what the watch must see (here, before Quarvel's dialog has run).
    {
        QFileDialog dialog(nullptr, QStringLiteral("plain Qt dialog"), QString::fromStdString(Under("input")));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        DialogCanceller cancel;
        dialog.exec();
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_NE(Differences(before, Snapshot()).find("created: " + Under("home/.config/QtProject.conf")),
              std::string::npos);
}

TEST_F(NothingWritten, RealOpenDialogOpenedAndCancelled) {
    OpenRequest request;
    request.title = QStringLiteral("Please select a file ...");
    request.startFolder = QString::fromStdString(Under("input"));
    request.filters = {QStringLiteral("All Files (*)"), QStringLiteral("Text Files (*.txt *.doc *.nfo)")};
    DialogCanceller cancel;
    EXPECT_TRUE(ChooseFileWithDialog(nullptr, request).isEmpty());
    EXPECT_EQ(cancel.seen, 1) << "the real dialog came up";
    ExpectNothingWritten();
}

TEST_F(NothingWritten, WholeSession) {
    {
        TfrmMain main(input);  // started with the file: counted at once
        TfrmPattern pattern;
        TfrmAbout about;
        about.openUrl = [](const QUrl&) {};  // a browser or mail program would write its own files
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        ASSERT_TRUE(main.HasValidCounts());

        main.chooseFile = [this](QWidget*, const OpenRequest&) { return QByteArray::fromStdString(input); };
        EXPECT_EQ(AnswerBoxes([&] { main.findChild<QPushButton*>("btnOpen")->click(); }).count, 0);
        EXPECT_EQ(AnswerBoxes([&] { main.findChild<QPushButton*>("btnAna")->click(); }).count, 0);
        QWidget* const graph = main.findChild<QWidget*>("PaintBox");
        QTest::mouseMove(graph, QPoint(100, 100));
        QTest::mouseMove(graph, QPoint(133, 120));
        main.chooseFile = ChooseFileWithDialog;
        main.findChild<QAction*>("mnuCopyCounts")->trigger();
        {
            DialogCanceller cancel;
            main.findChild<QPushButton*>("btnOpen")->click();
            main.findChild<QAction*>("mnuSaveGraph")->trigger();
            EXPECT_EQ(cancel.seen, 2) << "the open dialog and the save dialog, both cancelled";
        }

        main.findChild<QPushButton*>("btnPattern")->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pattern));
        pattern.findChild<QComboBox*>("cbxPixel")->setCurrentIndex(7);  // 10 × 10
        QPushButton* const go = pattern.findChild<QPushButton*>("btnGo");
        EXPECT_LE(AnswerBoxes([&] { go->click(); }).count, 1);
        pattern.findChild<QComboBox*>("cbxPixel")->setCurrentIndex(1);  // 1 × 1
        for (QRadioButton* palette : pattern.findChildren<QRadioButton*>()) palette->click();
        EXPECT_LE(AnswerBoxes([&] { go->click(); }).count, 1);
        QWidget* const pane = pattern.findChild<QWidget*>("PaintBox1");
        QTest::mouseMove(pattern.windowHandle(), QPoint(1, 1));
        QTest::mouseMove(pattern.windowHandle(), pane->mapTo(&pattern, QPoint(5, 0)));
        QApplication::setActiveWindow(&pattern);  // its keys are shortcuts of the active window
        QTest::keyClick(&pattern, Qt::Key_Right);  // next page
        QTest::keyClick(&pattern, Qt::Key_Left);
        pattern.findChild<QAction*>("actCopyOffset")->trigger();
        {
            DialogCanceller cancel;
            pattern.findChild<QAction*>("actSavePage")->trigger();
            QApplication::setActiveWindow(&pattern);  // the closed dialog left no window active
            QTest::keyClick(&pattern, Qt::Key_G, Qt::ControlModifier);  // go to an offset
            EXPECT_EQ(cancel.seen, 2) << "the save dialog and the offset question, both cancelled";
        }
        pattern.hide();

        main.findChild<QPushButton*>("btnAbout")->click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        for (const char* link : {"lblEMail", "lblWeb"}) {
            QLabel* const label = about.findChild<QLabel*>(link);
            QTest::mouseMove(label);
            QTest::mouseClick(label, Qt::LeftButton);
        }
        EXPECT_EQ(AnswerBoxes([&] { QTest::mouseClick(about.findChild<QLabel*>("lblVersion"), Qt::LeftButton); }).count,
                  1);
        about.hide();
        main.close();
    }
    ExpectNothingWritten();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Fresh, empty folders for everything a desktop program may write to, in place before
    // Qt reads any of them; removed again at the end.
    char name[] = "/tmp/quarvel-nothing-written-XXXXXX";
    if (!::mkdtemp(name)) return 2;
    Root = name;
    for (const char* folder : {"home", "home/.config", "home/.cache", "home/.local", "home/.local/share",
                               "home/.local/state", "runtime", "tmp", "work", "input"})
        ::mkdir(Under(folder).c_str(), 0700);
    const std::pair<const char*, std::string> environment[] = {
        {"HOME", Under("home")},
        {"XDG_CONFIG_HOME", Under("home/.config")},
        {"XDG_CACHE_HOME", Under("home/.cache")},
        {"XDG_DATA_HOME", Under("home/.local/share")},
        {"XDG_STATE_HOME", Under("home/.local/state")},
        {"XDG_RUNTIME_DIR", Under("runtime")},
        {"TMPDIR", Under("tmp")},
        {"QT_QPA_PLATFORM", "offscreen"}};
    for (const auto& [variable, value] : environment) ::setenv(variable, value.c_str(), 1);
    if (::chdir(Under("work").c_str()) != 0) return 2;

    int status = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    ::chmod(Under("input/sample of bytes.bin").c_str(), 0644);
    ::nftw(Root.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
           FTW_DEPTH | FTW_PHYS);
    return status;
}
