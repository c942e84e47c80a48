// The signatures window's rows: parents told by the scan's own order, what sorts how, the
// extent of a hit without a size, the cap on rows, the header each mark outlines.

#include "signatures/signature_table.h"

#include <QLocale>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

namespace {

// Builds a hit with a fixed confidence of 90 and the description "d", so only offset, type, size
// and parent vary between rows. The parent is an index into the hits given to AddFound, not a row
// number.
SignatureHit Hit(std::int64_t offset, std::string type, std::optional<std::int64_t> size,
                 std::optional<std::int64_t> parent = std::nullopt) {
    SignatureHit hit;
    hit.offset = offset;
    hit.type = std::move(type);
    hit.size = size;
    hit.confidence = 90;
    hit.description = "d";
    hit.parent = parent;
    return hit;
}

QString Text(const SignatureTable& table, int row, int column) {
    return table.data(table.index(row, column), Qt::DisplayRole).toString();
}

TEST(SignatureTable, ParentsAreTheScansOwnIndexesWhateverCameBetween) {
    // The US locale makes sizes group with commas, as in "10,240".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SignatureTable table;
    table.AddFound({Hit(0, "tar", 10240), Hit(1536, "gzip", 2000, 0)});
    // The rule match is added between the two found batches, so it takes row 2 and pushes the png
    // down to row 3.
    table.AddMatches({Hit(1600, "yara:Secret", 6)});
    table.AddFound({Hit(1600, "png", 300, 1), Hit(20000, "elf", std::nullopt)});
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_FALSE(table.ParentRow(0));
    EXPECT_EQ(table.ParentRow(1), 0);
    EXPECT_FALSE(table.ParentRow(2));      // a rule match has no parent
    // The png's parent 1 counts only found hits (tar 0, gzip 1), so it names the gzip row and not
    // the rule match that now sits at row 2.
    EXPECT_EQ(table.ParentRow(3), 1);      // found index 1 is row 1, not row 2
    // Four leading spaces for a hit two levels deep: tar, then gzip, then png.
    EXPECT_EQ(Text(table, 3, SignatureTable::Type), QStringLiteral("    png"));  // two levels down
    // 1536 is 600h, shown as eight hex digits with an "h" suffix.
    EXPECT_EQ(Text(table, 1, SignatureTable::Offset), QStringLiteral("00000600h"));
    EXPECT_EQ(Text(table, 0, SignatureTable::Size), QStringLiteral("10,240"));
    // The elf hit has no size, so its cell describes how far its extent runs instead of showing a
    // number.
    EXPECT_EQ(Text(table, 4, SignatureTable::Size), QStringLiteral("to the next hit"));
    EXPECT_EQ(Text(table, 0, SignatureTable::Confidence), QStringLiteral("90%"));
    EXPECT_TRUE(table.data(table.index(3, 0), Qt::ToolTipRole).toString().contains(QStringLiteral("inside gzip at 00000600h")));
    // Restores the C locale so later tests do not inherit comma grouping.
    QLocale::setDefault(QLocale::c());
}

TEST(SignatureTable, SortsByNumbersAndPutsUnknownSizesLast) {
    SignatureTable table;
    // The ext4 offset needs more than 32 bits. The gzip size is unknown.
    table.AddFound({Hit(0x100000000, "ext4", 9), Hit(0x20000000, "gzip", std::nullopt), Hit(3, "elf", 100000)});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&table);
    // SortRole gives the proxy numbers rather than the displayed text.
    sorted.setSortRole(SignatureTable::SortRole);
    const auto order = [&](int column, Qt::SortOrder how) {
        sorted.sort(column, how);
        QStringList types;
        for (int row = 0; row < sorted.rowCount(); ++row)
            types << sorted.data(sorted.index(row, SignatureTable::Type)).toString();
        return types.join(QLatin1Char(' '));
    };
    // As text "100000000h" would come before "20000000h"; offsets sort as numbers.
    EXPECT_EQ(order(SignatureTable::Offset, Qt::AscendingOrder), QStringLiteral("elf gzip ext4"));
    // An unknown size sorts above every known size, so gzip comes last here and first in
    // descending order.
    EXPECT_EQ(order(SignatureTable::Size, Qt::AscendingOrder), QStringLiteral("ext4 elf gzip"));
    EXPECT_EQ(order(SignatureTable::Size, Qt::DescendingOrder), QStringLiteral("gzip elf ext4"));
}

TEST(SignatureTable, AnExtentWithoutSizeRunsToTheNextHitOrTheEnd) {
    SignatureTable table;
    table.AddFound({Hit(100, "mbr", std::nullopt), Hit(100, "fat16", 50), Hit(400, "jpeg", std::nullopt),
                    Hit(900, "gif", 5000)});
    // The mbr hit has no size, so its extent runs to the next hit at a greater offset. The fat16
    // hit at the same offset 100 does not end it.
    EXPECT_EQ(table.Extent(0, 1000), (ByteRange{100, 400}));   // not the hit at its own offset
    // A known size gives offset plus size: 100 + 50.
    EXPECT_EQ(table.Extent(1, 1000), (ByteRange{100, 150}));
    EXPECT_EQ(table.Extent(2, 1000), (ByteRange{400, 900}));
    // 900 + 5000 would pass the file's length of 1000, so the end is cut to 1000.
    EXPECT_EQ(table.Extent(3, 1000), (ByteRange{900, 1000}));  // cut at the end
    // A row past the last one gives an empty range.
    EXPECT_EQ(table.Extent(7, 1000), ByteRange{});
}

TEST(SignatureTable, KeepsAtMostMaxRowsAndCountsTheRest) {
    SignatureTable table;
    // One row short of the cap, so only the first gzip of the next batch fits and the other two
    // are counted as dropped.
    std::vector<SignatureHit> many(SignatureTable::MaxRows - 1, Hit(0, "tar", 512));
    table.AddFound(many);
    table.AddFound({Hit(1, "gzip", 10), Hit(2, "gzip", 10), Hit(3, "gzip", 10)});
    EXPECT_EQ(table.rowCount(), static_cast<int>(SignatureTable::MaxRows));
    EXPECT_EQ(table.Dropped(), 2);
    // Clear empties the rows and also resets the dropped count.
    table.Clear();
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.Dropped(), 0);
}

// The count a scan ends with says how many hits were not listed, and how many not marked.
TEST(HitCountText, SaysHowManyAreNotShown) {
    // The group separator is passed in, so the text does not depend on the default locale.
    const QString comma = QStringLiteral(",");
    const struct {
        std::int64_t hits, listed, marked;
        const char* text;
    } cases[] = {
        {0, 0, 0, "0 hits."},
        {1, 1, 1, "1 hit."},
        {12345, 12345, 10000, "12,345 hits. The first 10,000 are marked."},
        {250000, 100000, 10000, "250,000 hits. The first 100,000 are listed; 150,000 more are not shown. The first 10,000 are marked."},
        {9000, 9000, 9000, "9,000 hits."},
    };
    // Each sentence is added only when it applies. "listed" below "hits" adds the unlisted count
    // (250,000 - 100,000 = 150,000), and "marked" below "listed" adds the marked count. When all
    // 9,000 are listed and marked, only the total is shown.
    for (const auto& c : cases) EXPECT_EQ(HitCountText(c.hits, c.listed, c.marked, comma).toStdString(), c.text);
}

// A format hit outlines min(size, 16) bytes, and 16 when its size is unknown. A "yara:" hit
// outlines its whole match, capped at 256.
TEST(HeaderBytes, AFormatsFirstSixteenOrARulesStringUpTo256) {
    EXPECT_EQ(HeaderBytes(Hit(0, "gzip", 5000)), 16);
    EXPECT_EQ(HeaderBytes(Hit(0, "gzip", 7)), 7);
    EXPECT_EQ(HeaderBytes(Hit(0, "jpeg", std::nullopt)), 16);
    EXPECT_EQ(HeaderBytes(Hit(0, "yara:Key", 40)), 40);
    EXPECT_EQ(HeaderBytes(Hit(0, "yara:Whole", 1 << 30)), 256);
}

}  // namespace
