// "Save ... as PNG": nothing written on a cancel, the picture as a PNG file, and the
// window's own box, with the hourglass only while the file is written and where asked for.

#include "forms/save_picture.h"

#include "forms/screen_cursor.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The 7 x 5 size is odd in both directions, and the colours alternate by (x + y) % 2, so a swapped
// axis or a shifted pixel would change the picture read back.
QImage Checkers() {
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, (x + y) % 2 ? 0xFF3366CC : 0xFFFFEE00);
    return picture;
}

TEST(SavePicture, AsksWritesAndReportsInTheWindowsWords) {
    FixtureDir dir;
    // Because plain is a regular file, a target of plain/out.png can never be created.
    const std::string plain = dir.Write(QStringLiteral("plain"), QByteArray("plain"));
    struct Case {
        QString target;  // the chooser's answer; empty: cancelled
        bool nullPicture;
        bool waitCursor;
        bool written;
        const char* problem;  // the start of the reason in the box; null: no box
        const char* why;
    };
    // An empty problem string accepts any reason after the named path, since every string starts
    // with it.
    const Case cases[] = {
        {QString(), false, true, false, nullptr, "cancelled"},
        {dir.Folder() + QStringLiteral("/out.png"), false, false, true, nullptr, "written"},
        {dir.Folder() + QStringLiteral("/waited.png"), false, true, true, nullptr, "written under the hourglass"},
        {QString::fromStdString(plain) + QStringLiteral("/out.png"), false, true, false, "", "a folder that is a file"},
        {dir.Folder() + QStringLiteral("/none.png"), true, false, false, "Not enough memory for the picture.",
         "no memory for the picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The arrow is set before each case, so the check after the call shows the cursor is set
        // back whether the save succeeds or fails.
        SetScreenCursor(Qt::ArrowCursor);
        const QStringList before = QDir(dir.Folder()).entryList(QDir::Files);
        std::vector<SaveRequest> asked;
        const ChooseSaveFileFn choose = [&](QWidget*, const SaveRequest& request) {
            asked.push_back(request);
            return c.target;
        };
        // BusyCursor is a shape SavePicture is not expected to set; if it is still there
        // afterwards, the picture maker was never called.
        Qt::CursorShape cursorWhileMade = Qt::BusyCursor;
        const PictureSave save{{QStringLiteral("Save it"), QStringLiteral("/x/it.png"), QStringLiteral("PNG (*.png)"),
                                QStringLiteral("png")},
                               [&] {
                                   cursorWhileMade = ScreenCursor();
                                   return c.nullPicture ? QImage() : Checkers();
                               },
                               [](const QString& path, const QString& problem) {
                                   // The message joins "No ", the path, '|' and the reason, so the
                                   // test can find the target and the reason apart in the box's
                                   // text.
                                   return QStringLiteral("No ") + path + QLatin1Char('|') + problem;
                               },
                               QStringLiteral("Oops"),
                               c.waitCursor};
        bool written = false;
        const SeenBox seen = AnswerBoxes([&] { written = SavePicture(nullptr, choose, save); });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, QStringLiteral("Save it"));
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
        if (c.target.isEmpty()) {
            EXPECT_EQ(cursorWhileMade, Qt::BusyCursor) << "no picture is made for a cancel";
        } else {
            EXPECT_EQ(cursorWhileMade, c.waitCursor ? Qt::WaitCursor : Qt::ArrowCursor);
        }
        if (c.written) {
            // The PNG is read back and converted to RGB32 before comparing, since it may load in
            // another format.
            EXPECT_EQ(QImage(c.target, "PNG").convertToFormat(QImage::Format_RGB32), Checkers());
            // The written file is removed, so the listing of the folder matches the one taken
            // before this case.
            EXPECT_TRUE(QFile::remove(c.target));
        }
        EXPECT_EQ(QDir(dir.Folder()).entryList(QDir::Files), before) << "nothing else is left";
        if (!c.problem) {
            EXPECT_EQ(seen.count, 0);
            continue;
        }
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.caption, QStringLiteral("Oops"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        // Exactly one cursor is recorded while the box is up, and it is the arrow, so the
        // hourglass is gone before the error is shown.
        EXPECT_EQ(seen.cursors, std::vector<Qt::CursorShape>{Qt::ArrowCursor}) << "the box under the arrow";
        const QString named = QStringLiteral("No ") + c.target + QLatin1Char('|');
        EXPECT_TRUE(seen.text.startsWith(named + QLatin1String(c.problem))) << seen.text.toStdString();
        EXPECT_GT(seen.text.size(), named.size()) << "the reason follows";
    }
}

TEST(SavePicture, NoChooserNoQuestion) {
    const PictureSave save{{}, [] { return Checkers(); }, [](const QString&, const QString&) { return QString(); },
                           QString(), false};
    // With an empty chooser there is no one to ask, and SavePicture returns false.
    EXPECT_FALSE(SavePicture(nullptr, ChooseSaveFileFn(), save));
}

}  // namespace
