// The graph's context menu (the counts to the clipboard, the picture to a PNG file) and
// the command-line export held against the window: the same file gives the same pixels.

#include "document/view_requests.h"
#include "main/main_window_fixture.h"
#include "profile/entropy_window.h"

#include "cli/cli.h"
#include "cli/cli_run.h"
#include "document/view_requests.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

namespace {

// Every value the check boxes can leave out, a quote and a comma for the CSV, and counts
// whose bars round at a half.
QByteArray MixedBytes() {
    // The counts are A 4, B 1, C 3, D 2, NUL 6, 0x01 2, 0x80 5 and 0xFF 3. The quote and comma
    // exercise the CSV quoting, for 29 bytes in all.
    QByteArray bytes = QByteArray(4, 'A') + QByteArray(1, 'B') + QByteArray(3, 'C') + QByteArray(2, 'D');
    bytes += QByteArray(6, '\0') + QByteArray(2, '\x01') + QByteArray(5, '\x80') + QByteArray(3, '\xFF');
    return bytes + "\",\xE4";
}

// A check box per value the command line's --exclude names.
struct Excluded {
    // An empty list puts no --exclude on the command line.
    const char* list;  // as --exclude takes it; empty for none
    bool no00, no01, no80, noFF;
};
// Only 00 is left out, then nothing, then all four. The window's boxes and the command line are
// set the same way in each.
const Excluded Exclusions[] = {{"00", true, false, false, false},
                               {"", false, false, false, false},
                               {"00,01,80,FF", true, true, true, true}};

std::vector<std::string> WithExclusions(std::vector<std::string> args, const Excluded& excluded) {
    // The option goes in front of the rest. For example, {"--counts", p} with "00" becomes
    // {"--exclude", "00", "--counts", p}.
    if (*excluded.list) args.insert(args.begin(), {"--exclude", excluded.list});
    return args;
}

class GraphMenu : public MainWindowTest {
protected:
    static QAction* Item(TfrmMain& frm, const char* name) { return Find<QAction>(frm, name); }

    // Ticks the boxes as asked and counts again.
    static void CountWith(TfrmMain& frm, const Excluded& excluded) {
        Find<QCheckBox>(frm, "cbxNo00")->setChecked(excluded.no00);
        Find<QCheckBox>(frm, "cbxNo01")->setChecked(excluded.no01);
        Find<QCheckBox>(frm, "cbxNo80")->setChecked(excluded.no80);
        Find<QCheckBox>(frm, "cbxNoFF")->setChecked(excluded.noFF);
        // An ASSERT in a void helper returns only from the helper, so the calling test keeps
        // running after a recorded failure.
        ASSERT_EQ(Analyze(frm).count, 0);
    }

    // The PNG the command line exports for `path`.
    QImage Exported(const std::string& path, const Excluded& excluded) {
        // Every export writes the same file and replaces the last one. The conversion to RGB32
        // makes pixel values comparable with the grabbed paint box.
        const std::string out = files.PathOf(QStringLiteral("exported.png"));
        const CliRun run = RunCli(WithExclusions({"--export-histogram", out, path}, excluded));
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        return QImage(QString::fromStdString(out), "PNG").convertToFormat(QImage::Format_RGB32);
    }

    // The save dialog answers `path` (empty = cancelled) and keeps what it was asked.
    void SaveAs(TfrmMain& frm, const QString& path) {
        // `path` is captured by value, so each call's answer stays fixed. Every request is kept in
        // saveRequests for the test to check.
        frm.chooseSaveFile = [this, path](QWidget*, const SaveRequest& request) {
            saveRequests.push_back(request);
            return path;
        };
    }

    std::vector<SaveRequest> saveRequests;
};

// The first pixel where the two pictures differ, leaving out the paint box's two top rows
// and two left columns when `besideTheStrip`.
std::optional<QPoint> FirstDifference(const QImage& a, const QImage& b, bool besideTheStrip) {
    // Pictures of different sizes are reported as (−1, −1), so the caller still gets a difference.
    if (a.size() != b.size()) return QPoint(-1, -1);
    const int from = besideTheStrip ? 2 : 0;
    for (int y = from; y < a.height(); ++y)
        for (int x = from; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return QPoint(x, y);
    return std::nullopt;
}

TEST_F(GraphMenu, ItemsAreOfferedOnlyWhenThereIsSomethingToTake) {
    const std::string counted = files.Write("counted", MixedBytes());
    const std::string empty = files.Write("empty", QByteArray());
    struct Case { std::string start; bool chooseAnother, recountRemoved; bool copy, save; const char* why; };
    // Copy needs valid counts of the file shown. Save needs a graph drawn from the current file.
    // An empty file has counts but no bars, and after a failed recount of the same file its old
    // graph remains while the counts are gone.
    const Case cases[] = {
        {"", false, false, false, false, "no file yet"},
        {counted, false, false, true, true, "counted and drawn"},
        {empty, false, false, true, false, "counted, but nothing to draw"},
        {counted, true, false, false, false, "another file chosen: the graph and counts are not its own"},
        {counted, true, true, false, false, "another file whose count failed"},
        {"", false, true, false, true, "a failed count of the same file: no counts, its graph stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        // Written again each round, because a case before may have removed it.
        const std::string gone = files.Write("gone", QByteArray("AB"));
        // The last case has no start file but a failed recount, so it starts on `gone`. Its count
        // then fails once `gone` is deleted.
        TfrmMain frm(c.start.empty() && c.recountRemoved ? gone : c.start);
        if (c.chooseAnother) Open(frm, gone);
        if (c.recountRemoved) {
            QFile::remove(QString::fromStdString(gone));
            ASSERT_EQ(Analyze(frm).count, 1);
        }
        EXPECT_EQ(Item(frm, "mnuCopyCounts")->isEnabled(), c.copy);
        EXPECT_EQ(Item(frm, "mnuSaveGraph")->isEnabled(), c.save);
    }

    TfrmMain frm(counted);
    QWidget* const box = Find(frm, "PaintBox");
    // With this policy the box's own actions form its context menu, so their order is the menu's
    // order.
    EXPECT_EQ(box->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList captions;
    for (const QAction* action : box->actions()) captions << action->text();
    // The designed two items first; the entropy profile, the inspector, the signatures, the file map,
    // the byte pairs and the strings come after a separator.
    EXPECT_EQ(captions, QStringList({QStringLiteral("Copy counts"), QStringLiteral("Save graph as PNG..."), QString(),
                                     QStringLiteral("Entropy profile..."), QStringLiteral("Byte inspector..."),
                                     QStringLiteral("Signatures..."), QStringLiteral("File map..."),
                                     QStringLiteral("Byte pairs..."), QStringLiteral("Strings...")}));
    // A separator has empty text, which is why the expected list holds an empty QString at this
    // place.
    EXPECT_TRUE(box->actions()[2]->isSeparator());
    // The byte pairs float above the window whose menu asked.
    QWidget* owner = nullptr;
    // The lambda writes the local `owner`, so the connection is cut right after the trigger. A
    // later request on the shared object would otherwise write to a variable that no longer
    // exists.
    const QMetaObject::Connection asked =
        QObject::connect(&ViewRequests::Shared(), &ViewRequests::ViewWanted, [&](ViewId id, QWidget* w) {
            if (id == ViewId::Pairs) owner = w;
        });
    Item(frm, "mnuPairs")->trigger();
    QObject::disconnect(asked);
    EXPECT_EQ(owner, &frm);
}

TEST_F(GraphMenu, TheFileMapIsAskedForAboveTheMainWindow) {
    const std::string counted = files.Write("counted", MixedBytes());
    ResetSharedState();
    {
        TfrmMain none("");
        EXPECT_FALSE(Item(none, "mnuFileMap")->isEnabled());
    }
    TfrmMain frm(counted);
    std::vector<QWidget*> owners;
    // Passing &frm as the context ends the connection when frm is destroyed, before the captured
    // `owners` goes out of scope.
    QObject::connect(&ViewRequests::Shared(), &ViewRequests::ViewWanted, &frm, [&](ViewId id, QWidget* owner) {
        if (id == ViewId::Map) owners.push_back(owner);
    });
    QAction* const item = Item(frm, "mnuFileMap");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(owners, std::vector<QWidget*>{&frm});
}

TEST_F(GraphMenu, TheEntropyProfileIsOfferedOnceAFileIsChosen) {
    const std::string counted = files.Write("counted", MixedBytes());
    ResetSharedState();
    // The profile window exists before the menu is used. Triggering the item must show it, titled
    // with the file's name.
    TfrmEntropyProfile profile;
    {
        TfrmMain none("");
        EXPECT_FALSE(Item(none, "mnuEntropyProfile")->isEnabled());
    }
    TfrmMain frm(counted);
    QAction* const item = Item(frm, "mnuEntropyProfile");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(profile.isVisible());
    EXPECT_EQ(profile.windowTitle(), QStringLiteral("Entropy profile - counted"));
    EXPECT_EQ(profile.File(), counted);
    profile.close();
}

TEST_F(GraphMenu, CopyCountsPutsTheCommandLineTableOnTheClipboard) {
    const std::string path = files.Write("mixed", MixedBytes());
    TfrmMain frm(path);
    for (const Excluded& excluded : Exclusions) {
        SCOPED_TRACE(excluded.list);
        CountWith(frm, excluded);
        // Cleared first, so text left from an earlier round cannot pass the comparison.
        QGuiApplication::clipboard()->clear();
        Item(frm, "mnuCopyCounts")->trigger();
        // The clipboard must hold exactly the --counts output for the same exclusions.
        const CliRun run = RunCli(WithExclusions({"--counts", path}, excluded));
        ASSERT_EQ(run.status, ExitSuccess) << run.err;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(run.out));
    }
    // After the last round all four values are left out, so the row for value 0 ends in a count of
    // 0.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("value,hex,char,count\n0,00,,0\n")));

    TfrmMain idle("");
    QGuiApplication::clipboard()->setText(QStringLiteral("left alone"));
    // With no counts the item does nothing, and the earlier clipboard text is kept.
    Item(idle, "mnuCopyCounts")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("left alone")) << "without counts";
}

TEST_F(GraphMenu, SaveWritesThePaintBoxAsTheExportDoes) {
    const std::string path = files.Write("mixed", MixedBytes());
    const QString out = QString::fromStdString(files.PathOf(QStringLiteral("graph.png")));
    {
        QFile old(out);  // replaced whole, never appended to
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // A longer old file is used, so a save that did not replace it whole would leave extra
        // bytes after the PNG.
        old.write("an older file that is longer than nothing");
    }
    TfrmMain frm(path);
    for (const Excluded& excluded : Exclusions) {
        SCOPED_TRACE(excluded.list);
        CountWith(frm, excluded);
        SaveAs(frm, out);
        EXPECT_EQ(AnswerBoxes([&] { Item(frm, "mnuSaveGraph")->trigger(); }).count, 0);
        const QImage saved = QImage(out, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(saved.size(), QSize(BoxWidth, BoxHeight));
        // The whole picture is compared, edges included, since the saved file holds only the graph
        // and not the panel's bevel.
        const std::optional<QPoint> difference = FirstDifference(saved, Exported(path, excluded), false);
        // gtest evaluates the message only when the check fails, and then `difference` holds a
        // point.
        EXPECT_FALSE(difference) << "differs at " << difference->x() << "," << difference->y();
    }
    ASSERT_FALSE(saveRequests.empty());
    const SaveRequest& asked = saveRequests.front();
    EXPECT_EQ(asked.title, QStringLiteral("Save graph as PNG"));
    // The suggestion is the counted file's folder and name with "-graph.png" added.
    EXPECT_EQ(asked.suggestedPath, files.Folder() + QStringLiteral("/mixed-graph.png"));
    EXPECT_EQ(asked.filter, QStringLiteral("PNG Images (*.png)"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("png"));
    // The export's own output is removed, so the listing shows only what the save left.
    QFile::remove(QString::fromStdString(files.PathOf(QStringLiteral("exported.png"))));
    EXPECT_EQ(QDir(files.Folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("graph.png"), QStringLiteral("mixed")}))
        << "no temporary file is left behind";
}

TEST_F(GraphMenu, NothingIsWrittenUnlessAskedFor) {
    const std::string path = files.Write("mixed", MixedBytes());
    const QStringList before = QDir(files.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    TfrmMain frm(path);
    // An empty answer from the dialog means cancelled. No box appears and no file is written.
    SaveAs(frm, QString());
    EXPECT_EQ(AnswerBoxes([&] { Item(frm, "mnuSaveGraph")->trigger(); }).count, 0);
    EXPECT_EQ(saveRequests.size(), 1u);

    TfrmMain idle("");
    SaveAs(idle, QString::fromStdString(files.PathOf(QStringLiteral("never.png"))));
    // Without a graph the item does not even ask for a name, so the request count stays at one.
    Item(idle, "mnuSaveGraph")->trigger();
    EXPECT_EQ(saveRequests.size(), 1u) << "no graph: no dialog";
    EXPECT_EQ(QDir(files.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(GraphMenu, FailedSaveIsReportedAndLeavesTheTarget) {
    const std::string path = files.Write("mixed", MixedBytes());
    const std::string plain = files.Write("file.txt", QByteArray("plain"));
    QDir(files.Folder()).mkdir(QStringLiteral("folder"));
    struct Case { QString target; const char* why; };
    const Case cases[] = {
        {QString::fromStdString(plain) + QStringLiteral("/out.png"), "a folder that is a file"},
        {files.Folder() + QStringLiteral("/folder"), "an existing folder"},
        {files.Folder() + QStringLiteral("/no/such/folder/out.png"), "a folder that is not there"},
    };
    TfrmMain frm(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SaveAs(frm, c.target);
        const SeenBox seen = AnswerBoxes([&] { Item(frm, "mnuSaveGraph")->trigger(); });
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.caption, QStringLiteral("ERROR !"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        // The box names the target between CRLF line breaks and then gives the system's reason.
        const QString named = QStringLiteral("Can't save the graph as\r\n") + c.target + QStringLiteral("\r\n");
        EXPECT_TRUE(seen.text.startsWith(named)) << seen.text.toStdString();
        EXPECT_GT(seen.text.size(), named.size()) << "the reason follows";
    }
    // A failed save must leave an existing folder and an existing file exactly as they were.
    EXPECT_TRUE(QFileInfo(files.Folder() + QStringLiteral("/folder")).isDir());
    QFile kept(QString::fromStdString(plain));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("plain"));
}

// The window's paint box, grabbed as the screen gets it, against --export-histogram of the
// same file with the same values left out.
TEST_F(GraphMenu, WindowShowsWhatTheCommandLineExports) {
    QByteArray everyValue;
    // Value v appears v + 1 times: 1 NUL up to 256 bytes of 0xFF, 32,896 bytes in all, so every
    // bar has its own height.
    for (int value = 0; value < 256; ++value) everyValue += QByteArray(value + 1, static_cast<char>(value));
    struct Case { QByteArray bytes; const char* why; };
    const Case cases[] = {{MixedBytes(), "halves rounding to even"},
                          {everyValue, "every value, a staircase"},
                          {QByteArray(70'000, 'q'), "one value only"},
                          {QByteArray(), "an empty file: the panel only"}};
    for (const Case& c : cases) {
        // Each case rewrites "input" and opens a new window, so no count from an earlier case can
        // carry over.
        const std::string path = files.Write("input", c.bytes);
        ResetSharedState();
        TfrmMain frm(path);
        for (const Excluded& excluded : Exclusions) {
            SCOPED_TRACE(testing::Message() << c.why << ", left out: " << excluded.list);
            CountWith(frm, excluded);
            const QImage exported = Exported(path, excluded);
            const QImage shown = PaintBoxPicture(frm);
            ASSERT_EQ(exported.size(), shown.size());
            // The paint box is transparent and sits on Panel1's corner, so its two top rows
            // and two left columns show the panel's bevel, which the export (a picture with
            // no panel around it) paints in the panel's face colour. Everything else the
            // graph covers must match exactly.
            const std::optional<QPoint> difference = FirstDifference(shown, exported, true);
            EXPECT_FALSE(difference) << "differs at " << difference->x() << "," << difference->y();
        }
    }
}

}  // namespace
