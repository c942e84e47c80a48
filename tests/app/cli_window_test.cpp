// The pattern window's pane, grabbed as the screen gets it, against --export-pattern of the
// same file, page, cell size and palette: the two must agree pixel for pixel.

#include "app/cli.h"
#include "app/cli_run.h"
#include "pattern/pattern_window_fixture.h"
#include "support/temp_files.h"

#include <QImage>
#include <QRadioButton>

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

}  // namespace
