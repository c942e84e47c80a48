/*
 * Checks the PNG writers. PngBytes must encode an RGB32 picture so that decoding gives every pixel
 * back. SavePngFiles must write a list of targets all together or leave the folder as it was,
 * reporting a PngFailure with the failing index and a non-empty reason. SavePng must use the
 * path's bytes as given. Results are read back by raw path and decoded with QImage to compare
 * pixels.
 */
#include "core/png_file.h"

#include "support/temp_files.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The colour counts sit on both sides of 256 so an encoder that switches between palette and true
// colour is tested on each side.
TEST(PngBytes, EveryPixelSurvivesWhateverTheNumberOfColours) {
    struct Case {
        int colours;
        const char* why;
    };
    const Case cases[] = {{1, "one colour"}, {3, "the graph's three"}, {256, "a full palette"},
                          {257, "a palette and the pane's background"}, {5000, "more than any palette"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QImage picture(97, 61, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // n steps through the c.colours values across the picture; with 3 colours the
                // pixel at (1, 0) gets 7919 % 3 = 2.
                const int n = (y * picture.width() + x) * 7919 % c.colours;
                // Green carries n >> 8, so values sharing a low byte, such as 0 and 256 among 5000
                // colours, still differ.
                picture.setPixel(x, y, qRgb(n & 0xFF, (n >> 8) * 40, 255 - (n & 0xFF)));
            }
        // Decoding may give another format, so the result is converted to RGB32 before QImage's ==
        // compares it.
        const QImage back = QImage::fromData(PngBytes(picture), "PNG").convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(back, picture);
    }
}

QImage Filled(QRgb colour) {
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Read by raw path, so a name that is not UTF-8 is found too.
QByteArray Contents(const std::string& path) {
    // An unopenable path leaves the stream failed, which gives empty bytes rather than an error.
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return QByteArray::fromStdString(bytes);
}

TEST(SavePngFiles, AllOrNothing) {
    FixtureDir files;
    const std::string kept = files.Write(QStringLiteral("kept.png"), QByteArray("older picture"));
    const std::string fresh = files.PathOf(QStringLiteral("fresh.png"));
    QDir(files.Folder()).mkdir(QStringLiteral("folder"));
    struct Case {
        std::vector<PngTarget> targets;
        std::size_t failing;
        const char* why;
    };
    const Case cases[] = {
        {{{fresh, Filled(qRgb(1, 2, 3))}, {files.PathOf(QStringLiteral("no/such/p.png")), Filled(qRgb(4, 5, 6))}},
         1, "the second folder is missing: the first file is not kept either"},
        {{{kept, Filled(qRgb(1, 2, 3))}, {files.PathOf(QStringLiteral("folder")), Filled(qRgb(4, 5, 6))}},
         1, "a folder is never replaced, nor is the older file"},
        {{{fresh, QImage()}}, 0, "a picture that cannot be encoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<PngFailure> failure = SavePngFiles(c.targets);
        // A false result means success, so every case here must report a failure.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->index, c.failing);
        EXPECT_FALSE(failure->reason.empty());
        // Hidden entries are listed too, so a leftover temporary file from a failed write would
        // show up here.
        EXPECT_EQ(QDir(files.Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("folder"), QStringLiteral("kept.png")}))
            << "no new, partial or temporary file";
        EXPECT_EQ(Contents(kept), QByteArray("older picture"));
    }

    // One new file and one replacement of kept; both must land in a single call.
    const std::vector<PngTarget> both = {{fresh, Filled(qRgb(1, 2, 3))}, {kept, Filled(qRgb(4, 5, 6))}};
    ASSERT_FALSE(SavePngFiles(both));
    EXPECT_EQ(QImage::fromData(Contents(fresh), "PNG").pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(QImage::fromData(Contents(kept), "PNG").pixel(6, 4), qRgb(4, 5, 6)) << "replaced whole";
}

TEST(SavePng, NameThatIsNotUtf8IsWrittenAsGiven) {
    FixtureDir files;
    const std::string path = files.Folder().toStdString() + "/pict\xE9.png";
    // As with SavePngFiles, a false result means success.
    ASSERT_FALSE(SavePng(Filled(qRgb(9, 8, 7)), path));
    EXPECT_EQ(QImage::fromData(Contents(path), "PNG").pixel(3, 3), qRgb(9, 8, 7));
}

}  // namespace
