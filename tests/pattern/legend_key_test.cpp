// The words of the class and entropy legends: their texts, the key's swatches in the class
// colours, the tooltips of the strip's slots, and the export's band of them.

#include "engine/entropy_profile.h"
#include "engine/local_entropy.h"
#include "pattern/legend_key.h"
#include "pattern/page_render.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {


// Pixels of `picture` that are drawn on: the ink of the words and swatches.
int InkPixels(const QImage& picture, QRect area) {
    // Counts pixels with any opacity; both area bounds are inclusive, as QRect's right() and
    // bottom() are.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 0) ++ink;
    return ink;
}

// `picture` laid on the pane's background, as the export shows it.
QImage OnPane(const QImage& picture) {
    // RGB32 has no alpha, so the picture's transparent parts take the pane colour. That matches
    // what DrawLegendBand paints onto a band filled with PaneBackground.
    QImage laid(picture.size(), QImage::Format_RGB32);
    laid.fill(PaneBackground);
    QPainter painter(&laid);
    painter.drawImage(0, 0, picture);
    return laid;
}

TEST(LegendKey, TheEntropyScaleIsMarkedAtBothEndsWithValuesAndUnit) {
    // Only the entropy colouring has end texts; its low end is fixed at 0 bits.
    EXPECT_EQ(LegendLowText(CellColouring::Entropy), QStringLiteral("0 bits"));
    // The top is the mean entropy of 256 random bytes, as the scale is calibrated.
    const QString top = QString::number(RandomBlockEntropy(EntropyWindow), 'f', 2);
    // Fixes the calibration: RandomBlockEntropy over EntropyWindow bytes rounds to 7.17, the
    // number the slot and class tips below also show.
    EXPECT_EQ(top, QStringLiteral("7.17"));
    EXPECT_EQ(LegendHighText(CellColouring::Entropy), top + QStringLiteral(" bits (random)"));
    // Value and class colourings have no end texts and no low picture; class uses the high picture
    // for its key instead.
    for (const CellColouring other : {CellColouring::Value, CellColouring::Class}) {
        EXPECT_TRUE(LegendLowText(other).isEmpty());
        EXPECT_TRUE(LegendHighText(other).isEmpty());
        EXPECT_TRUE(LegendLowPicture(other).isNull());
    }
    EXPECT_TRUE(LegendHighPicture(CellColouring::Value).isNull()) << "the designed strip stands alone";
}

TEST(LegendKey, ThePicturesAreWordsOnNothing) {
    const QImage low = LegendLowPicture(CellColouring::Entropy);
    const QImage high = LegendHighPicture(CellColouring::Entropy);
    // Both end pictures share the key height, leave the corner pixel transparent so the background
    // shows, and carry more than 20 inked pixels.
    for (const QImage* picture : {&low, &high}) {
        ASSERT_FALSE(picture->isNull());
        EXPECT_EQ(picture->height(), LegendKeyHeight);
        EXPECT_EQ(qAlpha(picture->pixel(0, 0)), 0) << "what is under them shows through";
        EXPECT_GT(InkPixels(*picture, picture->rect()), 20) << "words are drawn";
    }
    // "7.17 bits (random)" is longer than "0 bits", so the high picture is wider.
    EXPECT_GT(high.width(), low.width());
    // Cut to the room there is.
    EXPECT_EQ(LegendHighPicture(CellColouring::Entropy, 30).width(), 30);
}

TEST(LegendKey, TheClassKeyNamesTheFiveClassesEachBesideASwatchOfItsColour) {
    // Five items left to right, each with left and right pixel edges inside the key picture.
    const std::vector<LegendKeyItem> items = LegendKeyItems();
    ASSERT_EQ(items.size(), 5u);
    const QImage key = LegendHighPicture(CellColouring::Class);
    ASSERT_EQ(key.height(), LegendKeyHeight);
    // The key picture ends exactly at the last item's right edge.
    EXPECT_EQ(key.width(), items.back().right);
    const ByteClass order[] = {ByteClass::Zero, ByteClass::Control, ByteClass::Text, ByteClass::High, ByteClass::Ones};
    const char* names[] = {"zero (00h)", "control", "text", "high (80h-FEh)", "ones (FFh)"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(items[i].byteClass, order[i]);
        EXPECT_EQ(items[i].name, QLatin1String(names[i]));
        if (i > 0) EXPECT_GT(items[i].left, items[i - 1].right) << "apart";
        // The swatch's middle holds the class colour, even for the 1-pixel slots of 00h and FFh.
        EXPECT_EQ(key.pixel(items[i].left + 4, LegendKeyHeight / 2), ToRgb32(ClassColour(order[i])));
        // Its name follows it.
        EXPECT_GT(InkPixels(key, QRect(items[i].left + 11, 0, items[i].right - items[i].left - 11, LegendKeyHeight)), 10);
    }
    // Short of room, the short names; the pictures follow.
    const int full = items.back().right;
    // One pixel short of the full width switches to the short names "zero" and "high", and the
    // picture narrows to the new last edge.
    const std::vector<LegendKeyItem> short_ = LegendKeyItems(full - 1);
    EXPECT_EQ(short_[0].name, QStringLiteral("zero"));
    EXPECT_EQ(short_[3].name, QStringLiteral("high"));
    EXPECT_LT(short_.back().right, full);
    EXPECT_EQ(LegendHighPicture(CellColouring::Class, full - 1).width(), short_.back().right);
    EXPECT_EQ(LegendKeyItems(full).back().right, full) << "the full names where they fit";
}

TEST(LegendKey, ASlotTellsItsValueClassOrEntropy) {
    // Slot tips give hex, then decimal in brackets; for the class colouring the class name follows
    // after a colon.
    EXPECT_EQ(LegendSlotTip(CellColouring::Value, 0x41), QStringLiteral("Value 41h (65)"));
    EXPECT_EQ(LegendSlotTip(CellColouring::Class, 0x00), QStringLiteral("00h (0): zero"));
    EXPECT_EQ(LegendSlotTip(CellColouring::Class, 0x0A), QStringLiteral("0Ah (10): text"));
    EXPECT_EQ(LegendSlotTip(CellColouring::Class, 0x1B), QStringLiteral("1Bh (27): control"));
    EXPECT_EQ(LegendSlotTip(CellColouring::Class, 0xC3), QStringLiteral("C3h (195): high"));
    EXPECT_EQ(LegendSlotTip(CellColouring::Class, 0xFF), QStringLiteral("FFh (255): ones"));
    // Entropy slot 0 is 0.00 bits. Slot 255 is the calibrated top and anything above it, with the
    // window size in brackets.
    EXPECT_EQ(LegendSlotTip(CellColouring::Entropy, 0), QStringLiteral("0.00 bits - constant (256-byte window)"));
    EXPECT_EQ(LegendSlotTip(CellColouring::Entropy, 255),
              QStringLiteral("7.17 bits and more - random-like (256-byte window)"));
    // A slot's bits are those its level stands for, and their meaning is the read-out's.
    const std::optional<QString> middle = LegendSlotTip(CellColouring::Entropy, 128);
    ASSERT_TRUE(middle);
    // Reads the tip's leading number. The next lines check that EntropyLevel maps it back to slot
    // 128 and that the tip carries EntropyMeaning's word for it.
    const double bits = middle->section(QLatin1Char(' '), 0, 0).toDouble();
    EXPECT_EQ(EntropyLevel(bits), 128);
    EXPECT_TRUE(middle->contains(QLatin1String(EntropyMeaning(bits))));
    // Slots outside 0 to 255 have no tip.
    EXPECT_FALSE(LegendSlotTip(CellColouring::Value, -1));
    EXPECT_FALSE(LegendSlotTip(CellColouring::Entropy, 256));
}

TEST(LegendKey, AClassTellsItsValues) {
    EXPECT_EQ(LegendClassTip(ByteClass::Zero), QStringLiteral("zero: 00h"));
    EXPECT_EQ(LegendClassTip(ByteClass::Ones), QStringLiteral("ones: FFh"));
    // Text covers tab, line feed, carriage return and 20h-7Eh; control takes the rest below 20h,
    // except zero, plus 7Fh.
    EXPECT_EQ(LegendClassTip(ByteClass::Text), QStringLiteral("text: 09h-0Ah, 0Dh, 20h-7Eh"));
    EXPECT_EQ(LegendClassTip(ByteClass::Control), QStringLiteral("control: 01h-08h, 0Bh-0Ch, 0Eh-1Fh, 7Fh"));
    EXPECT_EQ(LegendClassTip(ByteClass::High), QStringLiteral("high: 80h-FEh"));
    EXPECT_TRUE(LegendHighTip(CellColouring::Entropy).startsWith(QStringLiteral("7.17 bits: ")));
    EXPECT_TRUE(LegendLowTip(CellColouring::Class).isEmpty());
}

TEST(LegendKey, TheExportsBandHoldsTheSamePictures) {
    for (const CellColouring colouring : {CellColouring::Class, CellColouring::Entropy}) {
        // The band is never narrower than the strip, LegendWidth.
        const int width = LegendBandWidth(colouring);
        EXPECT_GE(width, LegendWidth);
        QImage band(width, LegendKeyHeight, QImage::Format_RGB32);
        band.fill(PaneBackground);
        // Drawn at y 0 onto a pane-filled band so it can be compared pixel for pixel with OnPane
        // of the same pictures.
        DrawLegendBand(colouring, band, 0);
        const QImage high = LegendHighPicture(colouring);
        if (colouring == CellColouring::Class) {
            EXPECT_EQ(band.copy(0, 0, high.width(), LegendKeyHeight), OnPane(high)) << "the key from the left";
            // A key wider than the strip widens the band to the key's width.
            EXPECT_EQ(width, std::max(LegendWidth, high.width()));
        } else {
            const QImage low = LegendLowPicture(colouring);
            EXPECT_EQ(band.copy(0, 0, low.width(), LegendKeyHeight), OnPane(low)) << "0 bits under the strip's left end";
            // The high picture is right-aligned so that it ends at x = LegendWidth.
            EXPECT_EQ(band.copy(LegendWidth - high.width(), 0, high.width(), LegendKeyHeight), OnPane(high))
                << "the top's value ends under the strip's right end";
            EXPECT_EQ(width, LegendWidth);
        }
    }
    // Value has no pictures, so its band is just the strip's width.
    EXPECT_EQ(LegendBandWidth(CellColouring::Value), LegendWidth);
}

}  // namespace
