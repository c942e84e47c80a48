// The pattern window's pane, grabbed as the screen gets it, against --export-pattern of the
// same file, page, cell size and palette: the two must agree pixel for pixel; and likewise
// the byte-pairs window's grid against --export-digram.

#include "cli/cli.h"
#include "cli/cli_run.h"
#include "document/document.h"
#include "document/shared_state.h"
#include "pairs/pairs_window.h"
#include "pattern/pattern_window_fixture.h"
#include "support/temp_files.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::optional<QPoint> FirstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return QPoint(x, y);
    return std::nullopt;
}

class PatternWindowAndExport : public PatternWindowTest {
protected:
    QImage Exported(const std::vector<std::string>& options) {
        const std::string out = files.PathOf(QStringLiteral("export.png"));
        std::vector<std::string> args = {"--export-pattern", out, "--pane", "720x720"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(CurrentFile);
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, ExitSuccess) << run.err;
        return QImage(QString::fromStdString(out), "PNG").convertToFormat(QImage::Format_RGB32);
    }
    void ExpectSame(const std::vector<std::string>& options) {
        const QImage shown = Picture().convertToFormat(QImage::Format_RGB32);
        const QImage exported = Exported(options);
        ASSERT_EQ(shown.size(), exported.size());
        const std::optional<QPoint> difference = FirstDifference(shown, exported);
        EXPECT_FALSE(difference) << "differs at " << difference->x() << "," << difference->y();
    }
};

TEST_F(PatternWindowAndExport, AutoCellsAndPages) {
    // 600,000 bytes do not fit the 720 x 720 pane even at size 1: two pages.
    Open(Scrambled(600'000, 12345));
    Build();
    ExpectSame({});
    AnswerBoxes([this] { PressNext(); });
    ExpectSame({"--page", "2"});
}

TEST_F(PatternWindowAndExport, FixedCellSizesAndPalettes) {
    struct Case {
        int item;
        const char* cell;
        const char* palette;
        int bytes;
        int nextPresses;
    };
    const Case cases[] = {{Size60, "60", "Gray", 200, 1},   {5, "5", "RGB", 30'000, 1},
                          {Auto, "auto", "Green", 1000, 0}, {Size1, "1", "Cyan", 520'000, 1},
                          {9, "15", "RYG", 5'000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << ", " << c.palette);
        frm->hide();  // the window reads the new file when it is shown again
        Open(Scrambled(c.bytes, 12345));
        ChooseCellSize(c.item);
        Find<QRadioButton>(c.palette)->click();
        Build();
        for (int press = 0; press < c.nextPresses; ++press) AnswerBoxes([this] { PressNext(); });
        ExpectSame({"--cell", c.cell, "--palette", c.palette, "--page", std::to_string(c.nextPresses + 1)});
    }
}

// A file with every kind of region: zeros, text, scrambled bytes, controls and high bytes.
QByteArray Regions() {
    QByteArray bytes(70'000, '\0');
    for (int i = 0; i < 120'000; ++i) bytes.append("The quick brown fox jumps over the lazy dog.\r\n"[i % 46]);
    bytes += Scrambled(200'000, 77);
    for (int i = 0; i < 90'000; ++i) bytes.append(static_cast<char>(i % 3 == 0 ? 0x01 : 0x80 + i % 127));
    bytes += QByteArray(80'000, '\xFF');
    return bytes;
}

TEST_F(PatternWindowAndExport, ColouringByClassOrLocalEntropyGivesTheExportsPixels) {
    Open(Regions());  // 560,000 bytes: two pages at size 1
    Build();
    ExpectSame({});
    // Chosen with a page drawn: the page is painted again at once, without a build.
    Find<QAction>("actColourEntropy")->trigger();
    EXPECT_EQ(frm->Colouring(), CellColouring::Entropy);
    ExpectSame({"--colour", "entropy"});
    Find<QAction>("actColourClass")->trigger();
    ExpectSame({"--colour", "class"});
    // Later builds keep the choice; the second page's windows reach back into the first.
    AnswerBoxes([this] { PressNext(); });
    ExpectSame({"--colour", "class", "--page", "2"});
    Find<QAction>("actColourEntropy")->trigger();
    ExpectSame({"--colour", "entropy", "--page", "2"});
    Find<QAction>("actColourValue")->trigger();
    ExpectSame({"--page", "2"});
}

TEST_F(PatternWindowAndExport, TheLegendShowsTheScaleInUse) {
    Open(QByteArray(100, 'a'));
    QWidget* const legend = Find("PaintBox2");
    const QImage palette = legend->grab().toImage();
    Find<QAction>("actColourClass")->trigger();
    const QImage classes = legend->grab().toImage();
    Find<QAction>("actColourEntropy")->trigger();
    const QImage scale = legend->grab().toImage();
    EXPECT_NE(classes, palette);
    EXPECT_NE(scale, classes);
    // The scale runs from dark (0 bits) at the left to bright (8 bits) at the right.
    const int y = scale.height() / 2;
    EXPECT_LT(qGray(scale.pixel(0, y)), 30);
    EXPECT_GT(qGray(scale.pixel(scale.width() - 1, y)), 200);
    // Pixel for pixel the strip --legend adds below the exported pane.
    for (const auto& [action, colour] : {std::pair{"actColourClass", "class"}, std::pair{"actColourEntropy", "entropy"}}) {
        Find<QAction>(action)->trigger();
        const QImage shown = legend->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage strip = Exported({"--colour", colour, "--legend"});
        const int rows = std::min(shown.height(), strip.height() - 720);
        ASSERT_GT(rows, 0);
        EXPECT_EQ(shown.copy(0, 0, shown.width(), rows), strip.copy(0, 720, shown.width(), rows)) << colour;
    }
    // The palettes are for "Byte value" only: greyed meanwhile, a click on one changes nothing.
    EXPECT_FALSE(Find<QRadioButton>("Gray")->isEnabled());
    Find<QRadioButton>("Gray")->click();
    EXPECT_EQ(legend->grab().toImage(), scale);
    Find<QAction>("actColourValue")->trigger();
    EXPECT_TRUE(Find<QRadioButton>("Gray")->isEnabled());
    Find<QRadioButton>("Gray")->click();
    EXPECT_NE(legend->grab().toImage(), palette);  // now the gray palette
}

TEST_F(PatternWindowAndExport, ByLocalEntropyTheReadOutHasASixthLine) {
    Open(QByteArray(3000, '\0') + Scrambled(3000, 5));
    ChooseCellSize(Size60);
    Build();
    MoveMouse(QPoint(30, 30));
    EXPECT_EQ(frm->HoverHint().count(QStringLiteral("\r\n")), 4);  // the designed five lines
    Find<QAction>("actColourEntropy")->trigger();
    MoveMouse(QPoint(30, 30));
    const QStringList lines = frm->HoverHint().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[5], QStringLiteral("Entropy: 0.00 bits - constant"));  // the bits and what they mean
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Offset (hex): 0")));
}

}  // namespace

// The byte-pairs window's grid, grabbed, against --export-digram of the same file at the
// grid's size, on each scale and with exclusions.
TEST(PairsWindowAndExport, TheExportIsTheGridPixelForPixel) {
    ResetSharedState();
    FixtureDir dir;
    QByteArray bytes = Scrambled(40'000, 777);
    bytes.append(QByteArray(5000, '\0'));
    bytes.append("the quick brown fox jumps over the lazy dog\n");
    const std::string path = dir.Write(QStringLiteral("mixed.bin"), bytes);
    Document::Shared().Choose(path, bytes.size());
    TfrmBytePairs frm;
    frm.OpenOver(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm.Counted(); }, 5000));
    auto* const grid = frm.findChild<QWidget*>(QStringLiteral("pbxPairs"));
    const std::string size = std::to_string(grid->width()) + "x" + std::to_string(grid->height());
    struct Case {
        int scaleItem;
        bool no00;
        std::vector<std::string> options;
    };
    const Case cases[] = {{0, false, {}}, {1, false, {"--scale", "linear"}}, {0, true, {"--exclude", "00"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        frm.findChild<QComboBox*>(QStringLiteral("cbxScale"))->setCurrentIndex(c.scaleItem);
        frm.findChild<QCheckBox*>(QStringLiteral("cbxNo00"))->setChecked(c.no00);
        const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::string out = dir.PathOf(QStringLiteral("pairs.png"));
        std::vector<std::string> args = {"--export-digram", out, "--plot", size};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        const CliRun run = RunCli(args);
        ASSERT_EQ(run.status, ExitSuccess) << run.err;
        const QImage exported = QImage(QString::fromStdString(out), "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), exported.size());
        const std::optional<QPoint> difference = FirstDifference(shown, exported);
        EXPECT_FALSE(difference) << "differs at " << difference->x() << "," << difference->y();
    }
    ResetSharedState();
}
