// What the byte-pairs window says of a pair: the bytes in hex and as characters, its count
// and share, grouped by the separator given (the machine's locale cannot matter).

#include "pairs/pair_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PairText, NamesCountsAndShares) {
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {PairName(0x4D, 0x5A), QStringLiteral("4Dh 5Ah - 'M' 'Z'")},
        {PairName(0x00, 0x0A), QStringLiteral("00h 0Ah - ' ' ' '")},
        {PairName(0xE9, 0x7F), QStringLiteral("E9h 7Fh - '\u00E9' ' '")},
        {PairReadout(0x4D, 0x5A, 1234, 246'800, QStringLiteral(",")),
         QStringLiteral("4Dh 5Ah - 'M' 'Z' - Count: 1,234 - 0.50 % of 246,800 pairs")},
        {PairReadout(0x00, 0x00, 1, 5'000'000'000, QStringLiteral(".")),
         QStringLiteral("00h 00h - ' ' ' ' - Count: 1 - 2e-08 % of 5.000.000.000 pairs")},
        {PairReadout(0x41, 0x42, 0, 1, QStringLiteral(",")),
         QStringLiteral("41h 42h - 'A' 'B' - Count: 0 - 0.00 % of 1 pair")},
        {PairsCaption(QStringLiteral("a.out")), QStringLiteral("Byte pairs - a.out")},
        {PairsCaption({}), QStringLiteral("Byte pairs")},
        {PairAbsentText(0xDE, 0xAD), QStringLiteral("DEh ADh does not occur")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text.toStdString(), c.expected.toStdString());
}

}  // namespace
