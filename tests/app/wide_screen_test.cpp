// The windows on a 1920 x 1080 screen, laid out as on a common monitor: the class and
// entropy legends named beside the strip (the value palettes' strip as designed), tooltips on
// the legend's slots and words, and the profile window floating above the maximised pattern
// window that asked for it, opened wholly on the usable screen, with a click in it paging the
// pattern window in place, under it.

#include "cli/cli.h"
#include "cli/cli_run.h"
#include "core/image_pixels.h"
#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "forms/tool_window.h"
#include "main/bar_graph.h"
#include "main/unitMain.h"
#include "pattern/legend_key.h"
#include "pattern/page_render.h"
#include "viewkit/palettes.h"
#include "pattern/unitPattern.h"
#include "profile/entropy_plot.h"
#include "profile/entropy_window.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {


class WideScreen : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
        frm = std::make_unique<TfrmPattern>();
    }
    void TearDown() override {
        frm.reset();
        ResetSharedState();
    }

    template <typename T = QWidget>
    T* Find(const char* name) const {
        T* const found = frm->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void Colour(const char* action) { Find<QAction>(action)->trigger(); }
    // What the widget shows, as the screen gets it.
    static QImage Shown(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The words as the screen shows them, on the group's edge where they lie.
    static QImage OnScreen(QWidget* words) {
        return words->parentWidget()->grab(words->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // `picture` laid on `under`.
    static QImage Laid(const QImage& picture, QImage under) {
        QPainter painter(&under);
        painter.drawImage(0, 0, picture);
        return under;
    }
    static QImage OnPane(const QImage& picture) {
        QImage pane(picture.size(), QImage::Format_RGB32);
        pane.fill(PaneBackground);
        return Laid(picture, pane);
    }
    // Hovers `widget` at `at` as the window system does, and returns the tooltip shown.
    static QString TipAt(QWidget* widget, QPoint at) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    void Open(const QByteArray& bytes) {
        CurrentFile = files.Write(QStringLiteral("data.bin"), bytes);
        Document::Shared().Choose(CurrentFile, bytes.size());
        PatternPage = 0;
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }

    FixtureDir files;
    std::unique_ptr<TfrmPattern> frm;
};

// ---- the legends ----

TEST_F(WideScreen, TheValuePalettesLegendIsTheDesignedStripAlone) {
    QWidget* const strip = Find("PaintBox2");
    EXPECT_EQ(strip->size(), QSize(LegendWidth, LegendHeight));
    EXPECT_FALSE(Find("lblLegendLow")->isVisible());
    EXPECT_FALSE(Find("lblLegendHigh")->isVisible());
    QImage designed(LegendWidth, LegendHeight, QImage::Format_RGB32);
    DrawLegendPixels(PaletteForItem(DefaultPaletteItem), PixelsOf(designed));
    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    EXPECT_EQ(Shown(strip), designed);
    // Named by class and back: the strip and its surroundings as before.
    const QImage group = Shown(Find("RadioGroup1"));
    Colour("actColourClass");
    EXPECT_NE(Shown(Find("RadioGroup1")), group);
    Colour("actColourValue");
    EXPECT_FALSE(Find("lblLegendHigh")->isVisible());
    EXPECT_EQ(Shown(strip), designed);
    EXPECT_EQ(Shown(Find("RadioGroup1")), group);
}

// The words sit on the group's top edge beside the strip, within the group, clear of the
// radio items, and show exactly the pictures the export puts under its strip.
void ExpectBesideTheStrip(QWidget* words, QWidget* strip, bool right) {
    ASSERT_TRUE(words->isVisible());
    EXPECT_EQ(words->y(), strip->y());
    EXPECT_EQ(words->height(), LegendKeyHeight);
    if (right) EXPECT_EQ(words->x(), strip->x() + strip->width() + LegendKeyGap);
    else EXPECT_EQ(words->x() + words->width() + LegendKeyGap, strip->x());
    const QWidget* const group = strip->parentWidget();
    EXPECT_TRUE(group->rect().contains(words->geometry())) << "whole, within the group";
    for (const QRadioButton* item : group->findChildren<QRadioButton*>())
        EXPECT_FALSE(item->geometry().intersects(words->geometry())) << item->text().toStdString();
}

TEST_F(WideScreen, ByClassTheLegendNamesItsFiveClasses) {
    Open(QByteArray(1000, 'a'));
    const QImage bare = Shown(Find("RadioGroup1"));  // the group's edge with no words on it
    Colour("actColourClass");
    QWidget* const strip = Find("PaintBox2");
    QWidget* const key = Find("lblLegendHigh");
    ExpectBesideTheStrip(key, strip, true);
    EXPECT_FALSE(Find("lblLegendLow")->isVisible());
    // The whole names on a screen this wide, on the group's edge; the class colours in their
    // swatches.
    const QImage shown = OnScreen(key);
    EXPECT_EQ(shown, Laid(LegendHighPicture(CellColouring::Class), bare.copy(key->geometry())));
    for (const LegendKeyItem& item : LegendKeyItems())
        EXPECT_EQ(shown.pixel(item.left + 4, LegendKeyHeight / 2), ToRgb32(ClassColour(item.byteClass)));
    // The strip itself is the class colours, one slot a value.
    EXPECT_EQ(Shown(strip).pixel(0x00, 2), ToRgb32(ZeroColour));
    EXPECT_EQ(Shown(strip).pixel(0xFF, 2), ToRgb32(OnesColour));
}

TEST_F(WideScreen, ByEntropyTheScaleIsMarkedAtBothEnds) {
    Open(QByteArray(1000, 'a'));
    const QImage bare = Shown(Find("RadioGroup1"));
    Colour("actColourEntropy");
    QWidget* const strip = Find("PaintBox2");
    QWidget* const low = Find("lblLegendLow");
    QWidget* const high = Find("lblLegendHigh");
    ExpectBesideTheStrip(low, strip, false);
    ExpectBesideTheStrip(high, strip, true);
    EXPECT_EQ(OnScreen(low), Laid(LegendLowPicture(CellColouring::Entropy), bare.copy(low->geometry())));
    EXPECT_EQ(OnScreen(high), Laid(LegendHighPicture(CellColouring::Entropy), bare.copy(high->geometry())));
    Colour("actColourClass");
    EXPECT_FALSE(Find("lblLegendLow")->isVisible()) << "no low end by class";
}

TEST_F(WideScreen, TheWindowsWordsAreTheExportsPixelForPixel) {
    Open(QByteArray(1000, 'a'));
    for (const auto& [action, colour, colouring] :
         {std::tuple{"actColourClass", "class", CellColouring::Class},
          std::tuple{"actColourEntropy", "entropy", CellColouring::Entropy}}) {
        SCOPED_TRACE(colour);
        Colour(action);
        const std::string out = files.PathOf(QStringLiteral("export.png"));
        const CliRun run =
            RunCli({"--export-pattern", out, "--pane", "120x60", "--colour", colour, "--legend", CurrentFile});
        ASSERT_EQ(run.status, ExitSuccess) << run.err;
        const QImage exported = QImage(QString::fromStdString(out)).convertToFormat(QImage::Format_RGB32);
        const int band = 60 + LegendHeight;
        ASSERT_EQ(exported.height(), band + LegendKeyHeight);
        EXPECT_EQ(exported.copy(0, 60, LegendWidth, LegendHeight), Shown(Find("PaintBox2"))) << "the strip";
        // The same words, the window's on the group's edge, the export's on the pane's
        // background: the swatches' pixels alike, the ink where the other's is.
        QWidget* const high = Find("lblLegendHigh");
        const QImage words = LegendHighPicture(colouring, high->width());
        ASSERT_EQ(words.size(), high->size());
        const int highLeft = colouring == CellColouring::Class ? 0 : LegendWidth - words.width();
        EXPECT_EQ(exported.copy(highLeft, band, words.width(), LegendKeyHeight), OnPane(words));
        EXPECT_EQ(words, LegendHighPicture(colouring)) << "the window has room for the export's whole words";
        if (colouring == CellColouring::Entropy) {
            const QImage lowWords = LegendLowPicture(colouring);
            ASSERT_EQ(lowWords.size(), Find("lblLegendLow")->size());
            EXPECT_EQ(exported.copy(0, band, lowWords.width(), LegendKeyHeight), OnPane(lowWords));
        }
    }
}

TEST_F(WideScreen, HoveringTheLegendTellsWhatASlotOrAWordStandsFor) {
    Open(QByteArray(1000, 'a'));
    QWidget* const strip = Find("PaintBox2");
    EXPECT_EQ(TipAt(strip, QPoint(0x41, 2)), QStringLiteral("Value 41h (65)"));
    Colour("actColourClass");
    EXPECT_EQ(TipAt(strip, QPoint(0x00, 2)), QStringLiteral("00h (0): zero"));
    EXPECT_EQ(TipAt(strip, QPoint(0xFF, 2)), QStringLiteral("FFh (255): ones"));
    EXPECT_EQ(TipAt(strip, QPoint(0x7F, 2)), QStringLiteral("7Fh (127): control"));
    QWidget* const key = Find("lblLegendHigh");
    for (const LegendKeyItem& item : LegendKeyItems())
        EXPECT_EQ(TipAt(key, QPoint(item.left + 2, 6)), LegendClassTip(item.byteClass));
    Colour("actColourEntropy");
    EXPECT_EQ(TipAt(strip, QPoint(255, 2)), LegendSlotTip(CellColouring::Entropy, 255).value());
    EXPECT_EQ(TipAt(strip, QPoint(0, 2)), QStringLiteral("0.00 bits - constant (256-byte window)"));
    EXPECT_EQ(TipAt(Find("lblLegendLow"), QPoint(3, 6)), LegendLowTip(CellColouring::Entropy));
    EXPECT_EQ(TipAt(key, QPoint(3, 6)), LegendHighTip(CellColouring::Entropy));
}

// ---- the profile window ----

class WideScreenProfile : public WideScreen {
protected:
    // Opens the profile from the pattern window's menu, as the user does.
    void AskFromPatternMenu() {
        Find<QAction>("actEntropyProfile")->trigger();
        ASSERT_TRUE(profile.isVisible());
    }
    static QRect Outside(const QWidget& window) { return window.frameGeometry(); }

    TfrmEntropyProfile profile;
};

TEST_F(WideScreenProfile, FloatsAboveTheMaximisedPatternWindowThatAskedForIt) {
    Open(QByteArray(300'000, 'a'));
    ASSERT_TRUE(frm->isMaximized());
    AskFromPatternMenu();
    EXPECT_EQ(profile.parentWidget(), frm.get()) << "owned by the window it serves";
    EXPECT_TRUE(profile.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(profile.windowType(), Qt::Tool);
    EXPECT_TRUE(profile.isWindow());
    // Wholly on the usable screen, over the pattern window's lower part, clear of its buttons.
    const QRect usable = profile.screen()->availableGeometry();
    EXPECT_TRUE(usable.contains(Outside(profile))) << Outside(profile).bottom();
    EXPECT_LE(Outside(profile).bottom(), Outside(*frm).bottom() - OwnerBottomRoom + 1);
    for (const char* control : {"btnGo", "btnExit", "PaintBox2", "RadioGroup1", "cbxPixel", "UpDown1"}) {
        const QWidget* const covered = Find(control);
        EXPECT_FALSE(Outside(profile).intersects(QRect(covered->mapToGlobal(QPoint(0, 0)), covered->size())))
            << control << " stays in sight";
    }
    EXPECT_NEAR(Outside(profile).center().x(), Outside(*frm).center().x(), 2);
    EXPECT_EQ(profile.size(), QSize(DefaultPlotWidth, DefaultPlotHeight + 16)) << "its own size, room enough";

    // The main window's menu makes it the main window's own; where it stands stays.
    const QRect place = profile.geometry();
    TfrmMain main(CurrentFile);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.findChild<QAction*>(QStringLiteral("mnuEntropyProfile"))->trigger();
    EXPECT_EQ(profile.parentWidget(), &main);
    EXPECT_EQ(profile.windowType(), Qt::Tool);
    EXPECT_TRUE(profile.isVisible());
    EXPECT_EQ(profile.geometry(), place);
}

TEST_F(WideScreenProfile, AClickInItPagesThePatternWindowInPlaceUnderIt) {
    Open(QByteArray(3'000'000, 'a'));
    AnswerBoxes([this] { frm->findChild<QPushButton*>(QStringLiteral("btnGo"))->click(); });
    ASSERT_TRUE(frm->IsDrawn());
    AskFromPatternMenu();
    QElapsedTimer timer;
    timer.start();
    while (profile.Running() && timer.elapsed() < 20000) QTest::qWait(10);
    profile.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&profile));
    const PlotGeometry geometry = EntropyPlotGeometry(profile.width(), profile.height(), 3'000'000);
    AnswerBoxes([&] {
        QTest::mouseClick(&profile, Qt::LeftButton, {}, QPoint(geometry.area.right() - 2, geometry.area.center().y()));
    });
    ASSERT_TRUE(frm->OutlinedOffset());
    EXPECT_GT(*frm->OutlinedOffset(), 2'900'000) << "the page of the offset clicked";
    EXPECT_GT(PatternPage, 0);
    EXPECT_EQ(QApplication::activeWindow(), &profile) << "the pattern window did not come to the front";
    EXPECT_TRUE(profile.isVisible());
}

TEST_F(WideScreenProfile, ADoubleClickOnABarPagesAVisiblePatternWindowBehindTheMainWindow) {
    QByteArray bytes(6000, 'a');
    bytes[5000] = 'B';
    Open(bytes);
    TfrmMain main(CurrentFile);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QWidget* const graph = main.findChild<QWidget*>(QStringLiteral("PaintBox"));
    AnswerBoxes([&] {
        QTest::mouseDClick(graph, Qt::LeftButton, {}, QPoint(GraphCopyOffset + BarColumn('B'), 150));
    });
    EXPECT_EQ(frm->OutlinedOffset(), 5000);
    EXPECT_EQ(QApplication::activeWindow(), &main) << "the main window stays in front";
    // A hidden pattern window is shown as before.
    frm->hide();
    AnswerBoxes([&] {
        QTest::mouseDClick(graph, Qt::LeftButton, {}, QPoint(GraphCopyOffset + BarColumn('B'), 150));
    });
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(frm->OutlinedOffset(), 5000);
}

TEST_F(WideScreenProfile, OutlivesTheWindowThatOwnedIt) {
    Open(QByteArray(1000, 'a'));
    AskFromPatternMenu();
    ASSERT_EQ(profile.parentWidget(), frm.get());
    frm.reset();  // the pattern window goes first: the profile is let go of, never deleted with it
    EXPECT_EQ(profile.parentWidget(), nullptr);
    EXPECT_FALSE(profile.isVisible());
    profile.ShowFile();
    EXPECT_TRUE(profile.isVisible());
}

}  // namespace
