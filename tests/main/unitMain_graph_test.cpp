// The main window's bar graph and read-out, checked on the picture the screen gets and on
// the label after real mouse moves.

#include "main/main_window_fixture.h"

#include <QApplication>
#include <QtTest/QTest>

#include <string_view>

using namespace std::string_view_literals;

namespace {

// The file of the worked example: with 00h left out, the largest count is 4.
QByteArray ExampleBytes() {
    // The counts are A 4, B 1, C 3, D 2, 00h 9 and FFh 4. The 00h box starts checked, so the 9 is
    // left out, and A and FFh share the top count of 4.
    return QByteArray(4, 'A') + QByteArray(1, 'B') + QByteArray(3, 'C') + QByteArray(2, 'D') + QByteArray(9, '\0') +
           QByteArray(4, '\xFF');
}

// The first red row of a paint-box column, or BoxHeight when it has none.
int FirstRedRow(const QImage& picture, int x) {
    // Scans down from row 0. BoxHeight as the not-found answer is one past the last row, so a loop
    // from it up to BoxHeight runs zero times.
    for (int y = 0; y < picture.height(); ++y)
        if (picture.pixel(x, y) == Red) return y;
    return BoxHeight;
}

using Graph = MainWindowTest;

// The bar heights fit 254 × count ÷ maximum, with halves going to the even neighbour: 254 × 1 ÷ 4
// = 63.5 gives 64, and 254 × 3 ÷ 4 = 190.5 gives 190.
TEST_F(Graph, BarsLandInColumnTwoVPlusThreeWithTheirRoundedHeights) {
    const auto frm = std::make_unique<TfrmMain>(files.Write("example", ExampleBytes()));
    const QImage picture = PaintBoxPicture(*frm);  // drawn before the window was ever shown
    ASSERT_EQ(picture.size(), QSize(BoxWidth, BoxHeight));
    struct Case { int value; int firstRed; const char* why; };
    const Case cases[] = {
        {0x41, 16, "count 4 of 4: 254 high, the top two rows above the box's edge"},
        {0x42, 206, "count 1: 63.5 goes to 64"},
        {0x43, 80, "count 3: 190.5 goes to 190"},
        {0x44, 143, "count 2: 127"},
        {0xFF, 16, "the last value, column 513"},
        {0x45, BoxHeight, "count 0: its one pixel falls below the box"},
        {0x00, BoxHeight, "00h is left out by its checked box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Value v owns column 2v + 3, so 41h (65) lands in column 133 and FFh (255) lands in
        // column 513.
        const int x = 2 * c.value + 3;
        EXPECT_EQ(FirstRedRow(picture, x), c.firstRed);
        // Every row from the first red one down to the bottom must be red, because a bar is a
        // solid line and not just a mark at its top.
        for (int y = c.firstRed; y < BoxHeight; ++y) ASSERT_EQ(picture.pixel(x, y), Red) << "row " << y;
        EXPECT_EQ(picture.pixel(x, c.firstRed - 1), White);
        // Column 2v + 2 staying clear shows that each bar is one pixel wide, with a gap between
        // neighbours.
        EXPECT_EQ(FirstRedRow(picture, x - 1), BoxHeight) << "the column before a bar stays clear";
    }
    // The picture starts two pixels in: the panel's bevel shows above and left of it.
    EXPECT_EQ(picture.pixel(100, 2), White);
    EXPECT_NE(picture.pixel(100, 1), White);
    EXPECT_EQ(picture.pixel(2, 100), White);
    EXPECT_NE(picture.pixel(1, 100), White);
    EXPECT_EQ(picture.pixel(514, 268), White) << "the bitmap's last columns are cut off, not squeezed in";
}

// The picture taken before the window ever showed must equal the one taken after showing and a
// forced repaint.
TEST_F(Graph, SurvivesShowingAndRepainting) {
    TfrmMain frm(files.Write("example", ExampleBytes()));
    const QImage before = PaintBoxPicture(frm);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    frm.repaint();
    EXPECT_EQ(PaintBoxPicture(frm), before);
}

// Opening a second file clears everything from the bevel inward (x and y from 2) to Silver and
// sets the maximum to 0. Only Analyze draws bars again.
TEST_F(Graph, ChoosingAnotherFileWipesItToThePanelColour) {
    TfrmMain frm(files.Write("example", ExampleBytes()));
    Open(frm, files.Write("next", QByteArray("zz")));
    const QImage picture = PaintBoxPicture(frm);
    for (int y = 2; y < BoxHeight; ++y)
        for (int x = 2; x < BoxWidth; ++x) ASSERT_EQ(picture.pixel(x, y), Silver) << x << "," << y;
    EXPECT_EQ(frm.CountMaximum(), 0);
    EXPECT_FALSE(frm.HasValidCounts()) << "the old counts are not the new file's: no read-out until it is counted";

    Analyze(frm);
    // The new file holds two 'z' bytes, which is also the top count of 2, so its bar is full
    // height and starts at row 16, like A's bar in the first test.
    EXPECT_EQ(FirstRedRow(PaintBoxPicture(frm), 2 * 'z' + 3), 16) << "the next count draws again";
}

TEST_F(Graph, CountWithNothingLeftKeepsWhatIsShown) {
    struct Case { QByteArray bytes; const char* why; };
    // Checking the 01h and 80h boxes leaves every byte of the first case out, so both cases count
    // zero bytes.
    const Case cases[] = {{QByteArray("\x01\x01\x01\x80\x80", 5), "bars drawn before stay"},
                          {QByteArray(), "an empty file: the panel stays"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetSharedState();
        TfrmMain frm(files.Write("few", c.bytes));
        const QImage before = PaintBoxPicture(frm);
        Find<QCheckBox>(frm, "cbxNo01")->setChecked(true);
        Find<QCheckBox>(frm, "cbxNo80")->setChecked(true);
        // A count of zero shows no box and draws nothing. Yet the 01h count drops from 3 to 0, and
        // the counts stay valid.
        EXPECT_EQ(Analyze(frm).count, 0);
        EXPECT_EQ(frm.Counts()[0x01], 0) << "the counts behind the picture did change";
        EXPECT_TRUE(frm.HasValidCounts());
        EXPECT_EQ(PaintBoxPicture(frm), before);
    }
    EXPECT_EQ(PaintBoxPicture(*std::make_unique<TfrmMain>(files.Write("none", QByteArray()))).pixel(100, 100), Silver);
}

TEST_F(Graph, FailedCountLeavesTheGraph) {
    const std::string path = files.Write("example", ExampleBytes());
    TfrmMain frm(path);
    const QImage before = PaintBoxPicture(frm);
    // Removing the file after the start-up count makes the next count fail with one box, while the
    // picture from start-up remains.
    QFile::remove(QString::fromLocal8Bit(path.c_str()));
    EXPECT_EQ(Analyze(frm).count, 1);
    EXPECT_EQ(PaintBoxPicture(frm), before);
}

class Readout : public MainWindowTest {
protected:
    // The window on screen, so that mouse moves reach it.
    void Show(TfrmMain& frm) {
        frm.show();
        // A failed ASSERT here ends only Show, not the calling test, so a window that never
        // appears is reported and the test carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    }
    // Moves in the paint box's own coordinates and reads lblByte straight after, so the label must
    // change while the move is being delivered.
    static QString LabelAfterMove(TfrmMain& frm, QPoint at) {
        QTest::mouseMove(Find(frm, "PaintBox"), at);
        return Find<QLabel>(frm, "lblByte")->text();
    }
};

// The cases fit value = x ÷ 2 − 1 in whole numbers, held to 255. For example, x 133 reads 65
// (41h), x 3 reads 0, and x 514 would give 256 but reads 255.
TEST_F(Readout, MouseOverTheGraphNamesValueCharacterAndCount) {
    QByteArray bytes(1234, 'A');
    bytes += QByteArray(3, '\0') + QByteArray(2, '\xE4') + QByteArray(5, '&');
    TfrmMain frm(files.Write("readout", bytes));
    Show(frm);
    struct Case { QPoint at; std::u16string_view expected; const char* why; };
    // The 1,234 'A' bytes test the comma grouping. 00h reads count 0 even though the file has
    // three of them, because its box is checked.
    const Case cases[] = {
        {{133, 200}, u"X:133 / Y:200\r\n065d - 41h - \"A\"\r\nCount: 1,234"sv, "worked example"},
        {{21, 7}, u"X:021 / Y:007\r\n009d - 09h - \" \"\r\nCount: 0"sv, "a tab shows a blank"},
        {{3, 9}, u"X:003 / Y:009\r\n000d - 00h - \"\0\"\r\nCount: 0"sv, "00h is left out: count 0"},
        {{459, 268}, u"X:459 / Y:268\r\n228d - E4h - \"\u00E4\"\r\nCount: 2"sv, "E4h shows a with diaeresis"},
        {{79, 1}, u"X:079 / Y:001\r\n038d - 26h - \" \"\r\nCount: 5"sv, "the ampersand shows a blank"},
        {{514, 100}, u"X:514 / Y:100\r\n255d - FFh - \"\u00FF\"\r\nCount: 0"sv, "the right edge is 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LabelAfterMove(frm, c.at),
                  QString::fromUtf16(c.expected.data(), static_cast<qsizetype>(c.expected.size())));
    }
}

// From the choice of another file until its count succeeds, the read-out has no counts
// of the file in work and does nothing.
TEST_F(Readout, AnotherFileChosenIsNotReadOutBeforeItIsCounted) {
    const std::string first = files.Write("first", QByteArray(40, 'e'));
    const std::string second = files.Write("second", QByteArray(7, 'e'));
    TfrmMain frm(first);
    Show(frm);
    const QPoint overE(2 * ('e' + 1), 100);  // the columns of bar 'e'
    const QString counted = LabelAfterMove(frm, overE);
    EXPECT_TRUE(counted.endsWith(QStringLiteral("Count: 40"))) << counted.toStdString();
    // Choosing the second file drops the valid counts, so moving 5 rows lower over the same bar
    // must not refresh the label with the old count of 40.
    Open(frm, second);
    EXPECT_EQ(LabelAfterMove(frm, overE + QPoint(0, 5)), counted) << "the label keeps its text";
    Analyze(frm);
    EXPECT_TRUE(LabelAfterMove(frm, overE).endsWith(QStringLiteral("Count: 7")));
}

TEST_F(Readout, WithoutValidCountsTheLabelKeepsItsText) {
    TfrmMain idle("");
    Show(idle);
    EXPECT_EQ(LabelAfterMove(idle, {40, 40}), QStringLiteral("v0.80 beta")) << "before any count";
    idle.hide();

    const std::string path = files.Write("gone", QByteArray("AB"));
    TfrmMain frm(path);
    Show(frm);
    const QString shown = LabelAfterMove(frm, {133, 50});
    // The first file had a valid count when the label was read. Removing it and counting again
    // fails, and a move a few pixels away must then leave the text alone.
    QFile::remove(QString::fromLocal8Bit(path.c_str()));
    Analyze(frm);
    EXPECT_EQ(LabelAfterMove(frm, {135, 52}), shown) << "after a failed count";
}

TEST_F(Readout, CrossHairOverTheGraphOnly) {
    TfrmMain frm(files.Write("cursor", QByteArray("AB")));
    Show(frm);
    QTest::mouseMove(Find(frm, "PaintBox"), {50, 50});
    EXPECT_EQ(ScreenCursor(), Qt::CrossCursor) << "entering the paint box";
    QTest::mouseMove(Find(frm, "btnOpen"), {5, 5});
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor) << "leaving it";
    QTest::mouseMove(Find(frm, "PaintBox"), {60, 60});
    ASSERT_EQ(ScreenCursor(), Qt::CrossCursor);

    QWidget other;
    other.show();
    // Making frm active first ensures that activating the other widget is a real loss of
    // activation for frm.
    QApplication::setActiveWindow(&frm);
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor) << "the window losing activation";
}

}  // namespace
