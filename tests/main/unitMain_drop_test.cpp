// Dropping a file from a file manager on the main window: it is taken as if chosen in
// the open dialog, with the same box for a name that is no file.

#include "main/main_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <optional>

namespace {

// A file URL as a file manager writes it: every byte of the raw path percent-encoded
// except the slashes, so a name that is not UTF-8 survives.
QUrl FileUrl(const std::string& rawPath, const char* host = "") {
    return QUrl::fromEncoded(QByteArray("file://") + host + QByteArray::fromStdString(rawPath).toPercentEncoding("/"));
}

// A file under a raw name (bytes that need not be UTF-8), removed with the object: the
// temporary folder's own clean-up decodes names and could not remove it.
class RawNamedFile {
public:
    // The std::string path goes to the system as it stands, so the name keeps bytes that would not
    // survive a trip through QString.
    RawNamedFile(std::string rawPath, const QByteArray& bytes) : path(std::move(rawPath)) {
        // The temporary stream writes in binary mode and closes at the end of this statement, so
        // the file is complete before any test drops it.
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    }
    // Copying is deleted so that exactly one object owns the file; a copy would remove it when the
    // first of the two was destroyed.
    RawNamedFile(const RawNamedFile&) = delete;
    RawNamedFile& operator=(const RawNamedFile&) = delete;
    // std::remove gets the same raw bytes the constructor used. A failure to remove is ignored.
    ~RawNamedFile() { std::remove(path.c_str()); }
    const std::string path;
};

// Holds each event's verdict separately, so a test can tell a refusal at drag-enter from a refusal
// at the drop, and boxes shown during the drop from those shown after it.
struct DropOutcome {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction proposed = Qt::IgnoreAction;
    Qt::DropAction taken = Qt::IgnoreAction;
    int boxesDuringDrop = 0;  // shown before the drop event returned
    SeenBox seen;             // shown once the window took up what the drop left queued
};

// Drags `data` onto the window and drops it, as the platform delivers it, then lets the
// window finish what it queued.
DropOutcome Drop(TfrmMain& frm, QMimeData& data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    DropOutcome outcome;
    // AnswerBoxes runs the lambda and answers every message box it raises. Only boxes raised
    // inside the two synchronous sendEvent calls are counted here.
    outcome.boxesDuringDrop = AnswerBoxes([&] {
        // The enter event goes first, as on a real drag. Its acceptance is recorded, but the drop
        // is sent either way, so a window that refuses at enter is still tested at the drop.
        QDragEnterEvent enter(QPoint(200, 200), offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&frm, &enter);
        outcome.enterAccepted = enter.isAccepted();
        QDropEvent drop(QPointF(200, 200), offered, &data, Qt::NoButton, modifiers);
        // This is read before the window sees the event, so it is the action Qt picked from
        // `offered` and `modifiers`. It can differ from `taken`, which is what the window set.
        outcome.proposed = drop.proposedAction();
        QApplication::sendEvent(&frm, &drop);
        outcome.dropAccepted = drop.isAccepted();
        outcome.taken = drop.dropAction();
    }).count;
    // A second AnswerBoxes runs whatever the drop posted to the event queue, such as the not-found
    // box. This splits what happens during the drop from what happens after it.
    outcome.seen = AnswerBoxes([] { QCoreApplication::processEvents(); });
    return outcome;
}

// The list becomes the MIME data's URL list as given; an empty list yields data with no URL. Copy
// or move is offered, with no modifiers.
DropOutcome DropUrls(TfrmMain& frm, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    return Drop(frm, data);
}

// Starts at 2 to leave out the paint box's two top rows and two left columns, as FirstDifference
// does beside the strip. A picture with no pixels past that corner counts as all silver.
bool AllSilver(const QImage& picture) {
    for (int y = 2; y < picture.height(); ++y)
        for (int x = 2; x < picture.width(); ++x)
            if (picture.pixel(x, y) != Silver) return false;
    return true;
}

using Dropping = MainWindowTest;

TEST_F(Dropping, TakesTheFirstLocalFileAsTheDialogWould) {
    const std::string loaded = files.Write("loaded", QByteArray("ABBA"));
    const std::string five = files.Write("five", QByteArray("12345"));
    const std::string three = files.Write("three", QByteArray("123"));
    // The name is the folder path plus raw bytes that are not UTF-8, so RawNamedFile removes it
    // rather than the folder's own clean-up.
    const RawNamedFile latin1(files.PathOf(QStringLiteral("x")) + "\xE4-latin1", QByteArray(7, 'x'));
    const std::string& oddName = latin1.path;
    QDir(files.Folder()).mkdir(QStringLiteral("sub"));
    // The name is written as text, and its case below is built with fromLocalFile. That encodes
    // the blanks and the percent sign exactly once, so a second decoding by the window would look
    // for the wrong name.
    const std::string percent = files.Write(QStringLiteral("50% off \u00E4.bin"), QByteArray(2, 'y'));
    enum class Result { Taken, NotFound, Refused };
    struct Case { QList<QUrl> urls; Result result; std::string taken; const char* size; const char* why; };
    // Taken means the window switches files. NotFound means the drop is accepted and the box
    // follows later. Refused means both events are rejected and nothing happens. In the NUL case
    // the name without "%00.png" is `loaded`, a real file, so NotFound shows the whole name was
    // used.
    const Case cases[] = {
        {{FileUrl(five)}, Result::Taken, five, "5", "one file"},
        {{FileUrl(three), FileUrl(five)}, Result::Taken, three, "3", "several: the first"},
        {{QUrl("https://example.org/five"), FileUrl(five)}, Result::Taken, five, "5", "a web link is passed over"},
        {{FileUrl(oddName)}, Result::Taken, oddName, "7", "a name that is not UTF-8 keeps its bytes"},
        {{QUrl::fromLocalFile(QString::fromUtf8(percent.c_str()))}, Result::Taken, percent, "2",
         "blank, percent sign and a UTF-8 letter decoded once"},
        {{FileUrl(three, "localhost")}, Result::Taken, three, "3", "localhost is this machine"},
        {{FileUrl(files.PathOf("missing"))}, Result::NotFound, {}, nullptr, "a file that is not there"},
        {{FileUrl(files.PathOf(QStringLiteral("sub")))}, Result::NotFound, {}, nullptr, "a folder"},
        {{QUrl::fromEncoded("file://" + QByteArray::fromStdString(loaded).toPercentEncoding("/") + "%00.png")},
         Result::NotFound, {}, nullptr, "a NUL must not cut the name short to another file"},
        {{QUrl("https://example.org/five")}, Result::Refused, {}, nullptr, "web links only"},
        {{FileUrl(five, "elsewhere")}, Result::Refused, {}, nullptr, "another machine's file"},
        {{}, Result::Refused, {}, nullptr, "no URL at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from cleared shared state and a window already showing `loaded`.
        // PatternPage 33 and the focus on btnOpen are markers that only a taken file may change.
        ResetSharedState();
        TfrmMain frm(loaded);
        PatternPage = 33;
        Find(frm, "btnOpen")->setFocus();
        const QString caption = frm.windowTitle();
        const QImage before = PaintBoxPicture(frm);
        const ByteHistogram counts = frm.Counts();

        const DropOutcome outcome = DropUrls(frm, c.urls);
        EXPECT_EQ(outcome.enterAccepted, c.result != Result::Refused);
        EXPECT_EQ(outcome.dropAccepted, c.result != Result::Refused);
        EXPECT_EQ(outcome.boxesDuringDrop, 0) << "the drop returns before any box";
        // Only a name that is not a file raises a box, and only after the drop event has returned.
        EXPECT_EQ(outcome.seen.count, c.result == Result::NotFound ? 1 : 0);
        if (c.result == Result::NotFound) {
            EXPECT_EQ(outcome.seen.text, QStringLiteral("File not found !"));
            EXPECT_EQ(outcome.seen.caption, QStringLiteral("ERROR"));
            EXPECT_EQ(outcome.seen.icon, QMessageBox::Warning);
        }
        EXPECT_EQ(frm.Counts(), counts) << "dropping never counts";
        // The window counted `loaded` when it was built, so its counts stay valid unless a new
        // file replaces it without being counted.
        EXPECT_EQ(frm.HasValidCounts(), c.result != Result::Taken) << "a file taken has not been counted yet";
        if (c.result == Result::Taken) {
            EXPECT_EQ(CurrentFile, c.taken);
            // The title carries the size of the file taken, e.g. "5" for `five`. The default
            // locale prints these small numbers without grouping.
            EXPECT_EQ(frm.windowTitle(), QStringLiteral(" Quarvel - File size = %1 bytes").arg(QLatin1String(c.size)));
            EXPECT_EQ(PatternPage, 0);
            // The label shows the raw name decoded by QFile::decodeName, the way Qt shows a local
            // file name.
            EXPECT_EQ(Find<QLabel>(frm, "lblFileName")->text(), QFile::decodeName(QByteArray::fromStdString(c.taken)));
            EXPECT_EQ(frm.focusWidget(), Find(frm, "btnAna"));
            EXPECT_EQ(frm.CountMaximum(), 0);
            EXPECT_TRUE(AllSilver(PaintBoxPicture(frm))) << "the old graph is wiped";
        } else {
            EXPECT_EQ(CurrentFile, loaded);
            EXPECT_EQ(frm.windowTitle(), caption);
            EXPECT_EQ(PatternPage, 33);
            EXPECT_EQ(frm.focusWidget(), Find(frm, "btnOpen"));
            EXPECT_EQ(PaintBoxPicture(frm), before);
        }
    }
}

TEST_F(Dropping, OnAnIdleWindowEnablesWhatNeedsAFile) {
    // An empty name starts the window with no file, so every control that needs one starts
    // disabled.
    TfrmMain frm("");
    ASSERT_FALSE(Find(frm, "btnAna")->isEnabled());
    const std::string path = files.Write("k", QByteArray(1234, 'k'));
    EXPECT_EQ(DropUrls(frm, {FileUrl(path)}).seen.count, 0);
    for (const char* name : {"btnAna", "btnPattern", "cbxNo00", "cbxNo01", "cbxNo80", "cbxNoFF"})
        EXPECT_TRUE(Find(frm, name)->isEnabled()) << name;
    EXPECT_EQ(frm.windowTitle(),
              QStringLiteral(" Quarvel - File size = ") + Grouped("1,234") + QStringLiteral(" bytes"));
    EXPECT_EQ(CurrentDir, "") << "only the command line sets it";

    // The dialog still starts where a file was last chosen in it, not where one was dropped.
    std::vector<OpenRequest> asked;
    // The open dialog is replaced: it records what it was asked and answers with an empty name.
    // Only `startFolder` is checked, to show that the drop did not move it.
    frm.chooseFile = [&](QWidget*, const OpenRequest& request) {
        asked.push_back(request);
        return QByteArray();
    };
    Find<QPushButton>(frm, "btnOpen")->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].startFolder, QString());
}

// A drop is always taken as a copy: a source told its "move" succeeded may delete the file.
TEST_F(Dropping, NeverTakesTheFileAwayFromItsSource) {
    const std::string path = files.Write("keep", QByteArray("keep"));
    struct Case {
        Qt::DropActions offered;
        Qt::KeyboardModifiers modifiers;
        std::optional<Qt::DropAction> taken;  // none: refused
        const char* why;
    };
    // Shift with copy and move offered makes Qt propose a move. The window must still take a copy.
    // When no copy is offered it falls back to a link, and when only a move is offered it refuses.
    const Case cases[] = {
        {Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, Qt::CopyAction, "shift asks for a move"},
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, Qt::CopyAction, "all offered"},
        {Qt::LinkAction | Qt::MoveAction, Qt::ShiftModifier, Qt::LinkAction, "a link when no copy is offered"},
        {Qt::MoveAction, Qt::NoModifier, std::nullopt, "a move only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        TfrmMain frm("");
        QMimeData data;
        data.setUrls({FileUrl(path)});
        const DropOutcome outcome = Drop(frm, data, c.offered, c.modifiers);
        EXPECT_EQ(outcome.dropAccepted, c.taken.has_value());
        if (c.taken) {
            // The proposed action is printed only when the check fails, to show what Qt offered
            // against what the window chose.
            EXPECT_EQ(outcome.taken, *c.taken) << "proposed " << outcome.proposed;
        }
        // The file becomes current only when the drop was accepted. A refused drop on a fresh
        // window leaves the name empty.
        EXPECT_EQ(CurrentFile, c.taken ? path : std::string());
    }
}

}  // namespace
