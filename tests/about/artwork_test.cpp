// The pictures every window loads from ":/forms/": present, of their sizes and looks.

#include <QImage>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Grey means the channel spread is at most 16. (120,128,130) has a spread of 10 and passes;
// (100,130,100) has a spread of 30 and fails.
bool Greyish(QColor c) {
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <= 16;
}
// Green must exceed the larger of red and blue by more than 60. For example, (40,120,50) gives 70
// and passes.
bool GreenDominant(QColor c) { return c.green() - std::max(c.red(), c.blue()) > 60; }

// Each passing pixel adds the bool's 1, so the result is the number of pixels that pass the test.
int CountPixels(const QImage& picture, const std::function<bool(QColor)>& test) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) count += test(picture.pixelColor(x, y));
    return count;
}

}  // namespace

TEST(Artwork, ResourcesLoadWithTheirSizes) {
    struct Case { const char* path; QSize size; };
    const Case cases[] = {{":/forms/quarvel.png", {16, 16}},
                          {":/forms/banner.png", {517, 45}},
                          {":/forms/check.png", {18, 18}},
                          {":/forms/check_disabled.png", {18, 18}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage picture(QString::fromLatin1(c.path));
        // A null image ends the whole test here, since its size and pixels could not be checked.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), c.size);
    }
}

TEST(Artwork, IconHasAtMostSixteenColours) {
    // Converted to ARGB32 so that pixel() returns alpha as well. Two pixels with the same colour
    // but different alpha count as two colours.
    const QImage icon = QImage(QStringLiteral(":/forms/quarvel.png")).convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_GE(colours.size(), 3) << "a motif, not a blank square";
}

TEST(Artwork, BannerIsSilverLetteringOnBlack) {
    const QImage banner(QStringLiteral(":/forms/banner.png"));
    // These are the four corners of the 517 × 45 banner, so the last column is 516 and the last
    // row is 44.
    for (const QPoint corner : {QPoint(0, 0), QPoint(516, 0), QPoint(0, 44), QPoint(516, 44)})
        EXPECT_EQ(banner.pixelColor(corner), QColor(Qt::black));
    EXPECT_EQ(CountPixels(banner, [](QColor c) { return !Greyish(c); }), 0) << "no colour, only greys";
    // At least 300 pixels must have a lightness of 180 or more, so the greys cannot all be dark.
    EXPECT_GE(CountPixels(banner, [](QColor c) { return c.lightness() >= 180; }), 300) << "light lettering";
}

TEST(Artwork, CheckMarkGreenAndItsDisabledCopyGrey) {
    const QImage check = QImage(QStringLiteral(":/forms/check.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage greyed = QImage(QStringLiteral(":/forms/check_disabled.png")).convertToFormat(QImage::Format_ARGB32);
    // The top-left pixel must be fully transparent.
    EXPECT_EQ(check.pixelColor(0, 0).alpha(), 0) << "transparent around the mark";
    EXPECT_GE(CountPixels(check, GreenDominant), 10);
    EXPECT_EQ(CountPixels(greyed, GreenDominant), 0);
    for (int y = 0; y < check.height(); ++y)
        for (int x = 0; x < check.width(); ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Matching alpha at every pixel means both images have one shape. The assert stops at
            // the first pixel that differs, and the trace names its x,y.
            ASSERT_EQ(greyed.pixelColor(x, y).alpha(), check.pixelColor(x, y).alpha()) << "same shape";
            // Only pixels that are at least partly drawn must be grey; fully transparent ones may
            // hold any colour.
            if (greyed.pixelColor(x, y).alpha() > 0) {
                ASSERT_TRUE(Greyish(greyed.pixelColor(x, y)));
            }
        }
}
