/*
 * Builds the words, the class key and the tooltips that name what the class and entropy legends
 * show. Each picture is drawn in KeyFont, LegendKeyHeight tall, on a transparent image. The class
 * key's layout comes from KeyItems, which LegendHighPicture and LegendKeyItems both call, so the
 * positions a tooltip looks up match the pixels drawn. The entropy texts take their top from
 * RandomBlockEntropy for EntropyWindow bytes. LegendBandWidth and DrawLegendBand put the low and
 * high pictures together into the export's band.
 */
#include "pattern/legend_key.h"

#include "engine/entropy_profile.h"
#include "engine/local_entropy.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

constexpr int FontPixels = 10;
constexpr int SwatchSide = 8;
constexpr int SwatchGap = 3;  // from a swatch to its name
constexpr int ItemGap = 9;    // from a name to the next swatch
const QColor Ink(0x00, 0x00, 0x00);
const QColor SwatchEdge(0x50, 0x50, 0x50);  // so the black and the white swatch both show

// The faces the entropy plot uses, with the fallback they use where those are missing.
QFont KeyFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(FontPixels);
    return font;
}

// Transparent where nothing is drawn: in the window the group's frame and face show through,
// in the export the pane's background.
QImage BlankPicture(int width) {
    // std::max keeps the width at least 1, since a QImage of zero width is null; a picture from
    // here is never null.
    QImage picture(std::max(width, 1), LegendKeyHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

QImage TextPicture(const QString& text) {
    // An empty text gives a null picture, which callers read as nothing at that end.
    if (text.isEmpty()) return {};
    const QFont font = KeyFont();
    // One column more than the text's advance, the same margin KeyItems adds after each name.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 1;
    QImage picture = BlankPicture(width);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Ink);
    painter.drawText(QRect(0, 0, width, LegendKeyHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    return picture;
}

const char* ShortClassName(ByteClass byteClass) {
    switch (byteClass) {
    case ByteClass::Zero: return "zero";
    case ByteClass::Ones: return "ones";
    case ByteClass::Text: return "text";
    case ByteClass::Control: return "control";
    case ByteClass::High: return "high";
    }
    // Reached only for a value outside the enumerators; the name is then empty.
    return "";
}

// "0Bh", as the read-out writes values.
QString Hex(int value) { return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')) + QLatin1Char('h'); }

// Items run left to right from x = 0, each spanning its swatch, the gap, its name and one column
// more, the next starting ItemGap later. With a 40-pixel name the first item spans 0 to 52 (8 + 3
// + 40 + 1), and the second starts at 61.
std::vector<LegendKeyItem> KeyItems(bool shortNames) {
    const QFontMetrics metrics(KeyFont());
    std::vector<LegendKeyItem> items;
    int x = 0;
    for (const ByteClass byteClass : LegendClasses) {
        LegendKeyItem item;
        item.byteClass = byteClass;
        item.name = QLatin1String(shortNames ? ShortClassName(byteClass) : ClassName(byteClass));
        item.left = x;
        item.right = x + SwatchSide + SwatchGap + metrics.horizontalAdvance(item.name) + 1;
        x = item.right + ItemGap;
        items.push_back(item);
    }
    return items;
}

}  // namespace

QString LegendLowText(CellColouring colouring) {
    return colouring == CellColouring::Entropy ? QStringLiteral("0 bits") : QString();
}

QString LegendHighText(CellColouring colouring) {
    if (colouring != CellColouring::Entropy) return {};
    return QString::number(RandomBlockEntropy(EntropyWindow), 'f', 2) + QStringLiteral(" bits (random)");
}

std::vector<LegendKeyItem> LegendKeyItems(int maxWidth) {
    std::vector<LegendKeyItem> items = KeyItems(false);
    // The short names are tried only when the full key is wider than maxWidth; they may still not
    // fit, and LegendHighPicture then cuts the picture. items.back() needs LegendClasses to be
    // non-empty.
    if (maxWidth > 0 && items.back().right > maxWidth) items = KeyItems(true);
    return items;
}

QImage LegendLowPicture(CellColouring colouring) { return TextPicture(LegendLowText(colouring)); }

QImage LegendHighPicture(CellColouring colouring, int maxWidth) {
    if (colouring == CellColouring::Entropy) {
        const QImage text = TextPicture(LegendHighText(colouring));
        // A maxWidth of 0 or less means no limit; otherwise a wider picture is cut on the right,
        // not scaled.
        return maxWidth > 0 && text.width() > maxWidth ? text.copy(0, 0, maxWidth, text.height()) : text;
    }
    if (colouring != CellColouring::Class) return {};
    const std::vector<LegendKeyItem> items = LegendKeyItems(maxWidth);
    QImage picture = BlankPicture(items.back().right);
    QPainter painter(&picture);
    painter.setFont(KeyFont());
    // (12 - 8) / 2 = 2: the swatch starts two pixels down, centred in the picture's height.
    const int swatchTop = (LegendKeyHeight - SwatchSide) / 2;
    for (const LegendKeyItem& item : items) {
        const QRect swatch(item.left, swatchTop, SwatchSide, SwatchSide);
        painter.fillRect(swatch, QColor::fromRgb(ToRgb32(ClassColour(item.byteClass))));
        painter.setPen(SwatchEdge);
        // The outline is one pixel smaller on the right and bottom because QPainter's drawRect
        // with a 1-pixel pen covers one column and row more than the rectangle, 9 x 9 for an 8 x 8
        // swatch.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.setPen(Ink);
        const int textLeft = item.left + SwatchSide + SwatchGap;
        painter.drawText(QRect(textLeft, 0, item.right - textLeft, LegendKeyHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         item.name);
    }
    // Painting ends before the picture is copied or returned.
    painter.end();
    return maxWidth > 0 && picture.width() > maxWidth ? picture.copy(0, 0, maxWidth, picture.height()) : picture;
}

std::optional<QString> LegendSlotTip(CellColouring colouring, int slot) {
    if (slot < 0 || slot > 255) return std::nullopt;
    const QString value = Hex(slot) + QStringLiteral(" (") + QString::number(slot) + QLatin1Char(')');
    switch (colouring) {
    case CellColouring::Value: return QStringLiteral("Value ") + value;
    case CellColouring::Class:
        return value + QStringLiteral(": ") + QLatin1String(ShortClassName(ClassOf(static_cast<std::uint8_t>(slot))));
    case CellColouring::Entropy: {
        // The level's middle; the top level holds everything from its lower half up.
        const double top = RandomBlockEntropy(EntropyWindow);
        // Slot s stands for top * s / 255 bits: with a top of 7.17, slot 200 gives 5.62 bits.
        const double bits = top * slot / 255.0;
        const QString shown = QString::number(bits, 'f', 2) + (slot == 255 ? QStringLiteral(" bits and more") : QStringLiteral(" bits"));
        return shown + QStringLiteral(" - ") + QLatin1String(EntropyMeaning(bits, EntropyWindow)) +
               QStringLiteral(" (") + QString::number(EntropyWindow) + QStringLiteral("-byte window)");
    }
    }
    return std::nullopt;
}

QString LegendClassTip(ByteClass byteClass) {
    QStringList runs;
    // Collects each maximal run of values in the class: a value outside it is skipped, one inside
    // starts a run that grows while the next value matches, and the walk resumes after the run. A
    // run of one shows as a single value, as 7Fh.
    for (int value = 0; value < 256;) {
        if (ClassOf(static_cast<std::uint8_t>(value)) != byteClass) {
            ++value;
            continue;
        }
        int last = value;
        while (last < 255 && ClassOf(static_cast<std::uint8_t>(last + 1)) == byteClass) ++last;
        runs << (last == value ? Hex(value) : Hex(value) + QLatin1Char('-') + Hex(last));
        value = last + 1;
    }
    return QLatin1String(ShortClassName(byteClass)) + QStringLiteral(": ") + runs.join(QStringLiteral(", "));
}

QString LegendLowTip(CellColouring colouring) {
    if (colouring != CellColouring::Entropy) return {};
    return QStringLiteral("0 bits: one value repeated over the %1 bytes around the cell").arg(EntropyWindow);
}

QString LegendHighTip(CellColouring colouring) {
    if (colouring != CellColouring::Entropy) return {};
    return QStringLiteral("%1 bits: the mean entropy of %2 random bytes, the top of the scale;\n"
                          "compressed or encrypted data reaches it")
        .arg(QString::number(RandomBlockEntropy(EntropyWindow), 'f', 2))
        .arg(EntropyWindow);
}

int LegendBandWidth(CellColouring colouring) {
    const QImage low = LegendLowPicture(colouring);
    const QImage high = LegendHighPicture(colouring);
    // The low picture's room includes its gap before the high one; a missing picture adds nothing.
    const int lowWidth = low.isNull() ? 0 : low.width() + LegendKeyGap;
    // Never narrower than LegendWidth, so the band is at least as wide as the strip.
    return std::max({LegendWidth, lowWidth + (high.isNull() ? 0 : high.width())});
}

void DrawLegendBand(CellColouring colouring, QImage& picture, int top) {
    const QImage low = LegendLowPicture(colouring);
    const QImage high = LegendHighPicture(colouring);
    QPainter painter(&picture);
    if (!low.isNull()) painter.drawImage(0, top, low);
    if (high.isNull()) return;
    // By entropy the top's value ends under the strip's right end; the class key starts at
    // its left.
    const int lowRight = low.isNull() ? 0 : low.width() + LegendKeyGap;
    // By entropy the high picture ends at LegendWidth unless that would overlap the low one: a
    // 30-pixel low picture gives lowRight 34, the lowest start the high picture can get.
    const int left = colouring == CellColouring::Entropy ? std::max(lowRight, LegendWidth - high.width()) : 0;
    painter.drawImage(left, top, high);
}
