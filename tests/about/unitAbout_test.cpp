/*
 * Tests the about window: its texts, hints, sizes and places, the colours it draws, how its links
 * change colour on hover, clicks, focus, hiding and placement. Each test makes an AboutFixture,
 * whose openUrl hook records URLs instead of opening them. Children are found by object name.
 * Drawn colours are read by grabbing a widget into an RGB32 image and sampling given pixels, or
 * the pixel that differs most from the background. The global frmAbout is checked to follow the
 * window's life.
 */
#include "about/unitAbout.h"

#include "document/shared_state.h"
#include "support/answer_box.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable failure messages for the Qt values compared below.
void PrintTo(const QColor& c, std::ostream* os) { *os << c.name().toStdString(); }
void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << ", " << p.y() << ")"; }
void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}
void PrintTo(const QUrl& u, std::ostream* os) { *os << u.toString().toStdString(); }

namespace {

// A window whose links only record where they would go: no test may start a browser.
struct AboutFixture {
    // Owned by the fixture. A test resets it to check that frmAbout is cleared when the window is
    // destroyed.
    std::unique_ptr<TfrmAbout> frm;
    std::vector<QUrl> opened;

    AboutFixture() : frm(std::make_unique<TfrmAbout>()) {
        // Replaced in the constructor, before any click, so every link a test clicks lands in
        // opened.
        frm->openUrl = [this](const QUrl& url) { opened.push_back(url); };
    }
    // Defaults to QLabel. A missing child records a failure but still returns null, so callers
    // that use the pointer assert on it first.
    template <typename T = QLabel>
    T* Child(const char* name) const {
        T* const child = frm->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
};

// RGB32 makes every sampled pixel opaque, so it can be compared with plain QColor values.
QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The pixel of the label's text that lies farthest from its background: the colour the text
// is really drawn in, whatever the anti-aliasing did at its edges.
QColor InkOf(QLabel* label) {
    const QImage picture = Grab(label);
    const QColor background = label->palette().color(QPalette::Window);
    QColor ink = background;
    // Starting at -1 means the first pixel is always taken, since every distance is at least 0. A
    // tie keeps the earlier pixel, and an empty image returns the background itself.
    int farthest = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A sum of channel differences: black on (240,240,240) is 720, the largest possible
            // against that background.
            const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                 std::abs(c.blue() - background.blue());
            if (distance > farthest) {
                farthest = distance;
                ink = c;
            }
        }
    return ink;
}

// Blue must exceed the larger of red and green by more than 100. (0,0,255) gives 255; (80,80,200)
// gives 120.
bool IsBlueInk(QColor c) { return c.blue() - std::max(c.red(), c.green()) > 100; }
bool IsGrey(QColor c) {
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) <= 12;
}
// Black ink is a grey with red below 100; white ink, below, is a grey with red above 230.
bool IsBlackInk(QColor c) { return IsGrey(c) && c.red() < 100; }
bool IsWhiteInk(QColor c) { return IsGrey(c) && c.red() > 230; }

// Sets the application's palette for one test and puts the old one back however the test ends.
class ScopedAppPalette {
public:
    explicit ScopedAppPalette(const QPalette& palette) : saved(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ScopedAppPalette() { QApplication::setPalette(saved); }
    // No copies, so the saved palette is restored exactly once.
    ScopedAppPalette(const ScopedAppPalette&) = delete;
    ScopedAppPalette& operator=(const ScopedAppPalette&) = delete;

private:
    const QPalette saved;
};

void SendEnter(QWidget* widget) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    // sendEvent delivers at once, so the colour the label sets is already there when the test
    // grabs it.
    QApplication::sendEvent(widget, &enter);
}
void SendLeave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

}  // namespace

TEST(TfrmAbout, ShowsDesignedTexts) {
    AboutFixture f;
    EXPECT_EQ(f.frm->windowTitle(), QStringLiteral("About..."));
    // Constructing the window sets frmAbout to it.
    EXPECT_EQ(frmAbout, f.frm.get());
    struct Case { const char* name; const char* text; };
    const Case cases[] = {{"lblVersion", "version 0.80 beta"}, {"lblTolvane", "Quarvel"}, {"lblWeb_", "Web :"},
                          {"lblEMail_", "eMail :"},            {"lblBlack", ""},          {"lblMe", "by Quarvel team"},
                          {"lblCopyright", "(c) 2026 Quarvel"}, {"lblWeb", "quarvel.example.org"},
                          {"lblEMail", "qv@example.org"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* const label = f.Child(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(f.Child<QPushButton>("bitbtnOK")->text(), QStringLiteral("OK"));
    f.frm.reset();
    EXPECT_EQ(frmAbout, nullptr) << "no reference to a destroyed window";
}

TEST(TfrmAbout, LinksCarryHintsAndHandCursor) {
    AboutFixture f;
    struct Case { const char* name; const char* hint; };
    const Case cases[] = {{"lblWeb", "Visit website !"}, {"lblEMail", "Write email !"}, {"lblVersion", "More info..."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* const label = f.Child(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->toolTip(), QString::fromLatin1(c.hint));
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(TfrmAbout, DesignedLayout) {
    AboutFixture f;
    // Equal minimum and maximum sizes fix the window at 326 × 134.
    EXPECT_EQ(f.frm->minimumSize(), QSize(326, 134));
    EXPECT_EQ(f.frm->maximumSize(), QSize(326, 134));
    EXPECT_EQ(f.Child<QGroupBox>("GroupBox")->geometry(), QRect(8, 0, 310, 128));
    struct Case { const char* name; QRect geometry; };
    const Case cases[] = {{"lblBlack", {16, 9, 285, 44}},     {"lblTolvane", {10, 0, 287, 50}},
                          {"lblCopyright", {98, 96, 106, 12}}, {"lblEMail", {46, 78, 78, 15}},
                          {"lblWeb_", {8, 58, 36, 14}},        {"lblEMail_", {8, 78, 36, 14}},
                          {"lblVersion", {204, 35, 91, 14}},   {"lblMe", {12, 35, 85, 14}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel* const label = f.Child(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), c.geometry);
        EXPECT_TRUE(f.Child<QGroupBox>("GroupBox")->isAncestorOf(label));
    }
    QPushButton* const ok = f.Child<QPushButton>("bitbtnOK");
    EXPECT_EQ(ok->geometry(), QRect(212, 80, 85, 25));
    // The OK button sits in the same parent as the black plate, not among the labels.
    EXPECT_EQ(ok->parentWidget(), f.Child("lblBlack")->parentWidget());
    QLabel* const web = f.Child("lblWeb");
    EXPECT_EQ(web->pos(), QPoint(46, 58));
    EXPECT_EQ(web->height(), 15);
    EXPECT_GE(web->width(), QFontMetrics(web->font()).horizontalAdvance(web->text()));  // sized to its text
}

// A substitute font wider than the designed one would cut the texts at their labels' edges.
TEST(TfrmAbout, EveryTextFitsItsLabel) {
    AboutFixture f;
    for (QLabel* const label : f.frm->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Each label's text width, measured in its own font, must not exceed the label's width.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    }
}

TEST(TfrmAbout, TitlePlateCastsShadowAndLabelsPaintTheirColours) {
    AboutFixture f;
    QWidget* const client = f.Child("lblBlack")->parentWidget();
    const QImage picture = Grab(client);
    const QColor face = client->palette().color(QPalette::Window);
    struct Case { QPoint at; QColor expected; const char* why; };
    // The black plate at (16,9) 285 × 44 covers x 16..300 and y 9..52. The title plate above it
    // covers x 10..296 and y 0..49. Black therefore shows only in x 297..300 and y 50..52. That is
    // why (297,9) is black while (15,51), (301,30) and (150,53) show the face colour.
    const Case cases[] = {
        {{297, 9}, Qt::black, "right shadow strip, first column, top row"},
        {{300, 30}, Qt::black, "right shadow strip, last column"},
        {{16, 50}, Qt::black, "bottom shadow strip, first column"},
        {{300, 52}, Qt::black, "bottom right corner of the shadow"},
        {{15, 51}, face, "left of the shadow"},
        {{301, 30}, face, "right of the shadow"},
        {{150, 53}, face, "below the shadow"},
        {{296, 2}, Qt::white, "title plate's own background"},
        {{11, 49}, Qt::white, "title plate's bottom left, below the credit"},
        {{204, 35}, QColor(128, 128, 128), "version label"},
        {{12, 48}, QColor(128, 128, 128), "credit label"},
        {{98, 107}, QColor(128, 128, 128), "copyright label"},
        {{8, 58}, QColor(174, 183, 255), "Web : label"},
        {{43, 91}, QColor(174, 183, 255), "eMail : label"},
        {{123, 92}, client->palette().color(QPalette::Button), "e-mail link, button face"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(picture.pixelColor(c.at), c.expected) << c.at.x() << "," << c.at.y();
    }
}

// The labels' text colours, as drawn: white on the grey plates, black on the web link.
TEST(TfrmAbout, LabelsDrawTheirTextColours) {
    AboutFixture f;
    for (const char* const name : {"lblVersion", "lblMe", "lblCopyright"}) {
        SCOPED_TRACE(name);
        const QColor ink = InkOf(f.Child(name));
        EXPECT_TRUE(IsWhiteInk(ink)) << ink.name().toStdString();
    }
    EXPECT_TRUE(IsBlackInk(InkOf(f.Child("lblWeb"))));
}

TEST(TfrmAbout, LinksTurnBlueOnEnterAndBlackOnLeave) {
    // A text colour that is not black, so that "black after leaving" cannot come from the default.
    QPalette reddish = QApplication::palette();
    reddish.setColor(QPalette::WindowText, QColor(150, 0, 0));
    // Made before the fixture, so the window is built under the reddish palette. It is destroyed
    // after the fixture, so the old palette returns once the window is gone.
    const ScopedAppPalette palette(reddish);
    AboutFixture f;
    QLabel* const email = f.Child("lblEMail");
    QLabel* const web = f.Child("lblWeb");
    const QColor startInk = InkOf(email);
    // Under the (150,0,0) palette, red exceeds blue by 150, well above the 60 required.
    EXPECT_GT(startInk.red(), startInk.blue() + 60) << "the e-mail label starts in the default text colour";
    EXPECT_TRUE(IsBlackInk(InkOf(web))) << "the web label starts black";

    struct Step { QLabel* label; bool enter; bool blueAfter; const char* why; };
    const Step steps[] = {{email, true, true, "mouse onto the e-mail label"},
                          {email, false, false, "mouse off it"},
                          {email, true, true, "onto it again"},
                          {web, true, true, "mouse onto the web label"},
                          {web, false, false, "mouse off it"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        s.enter ? SendEnter(s.label) : SendLeave(s.label);
        const QColor ink = InkOf(s.label);
        // The label's palette must hold exactly blue after an enter and exactly black after a
        // leave.
        EXPECT_EQ(s.label->palette().color(QPalette::WindowText), s.blueAfter ? QColor(0, 0, 255) : QColor(0, 0, 0));
        EXPECT_TRUE(s.blueAfter ? IsBlueInk(ink) : IsBlackInk(ink)) << ink.name().toStdString();
    }
    // The e-mail label's last step was an enter.
    EXPECT_TRUE(IsBlueInk(InkOf(email))) << "the e-mail label keeps what its last event set";
}

TEST(TfrmAbout, LinksOpenTheirFixedTargets) {
    struct Case { const char* name; const char* url; };
    const Case cases[] = {{"lblEMail", "mailto:qv@example.org"}, {"lblWeb", "https://quarvel.example.org"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so opened holds only this click's URL.
        AboutFixture f;
        QLabel* const label = f.Child(c.name);
        ASSERT_NE(label, nullptr);
        label->setText(QStringLiteral("somewhere else"));  // the target is not read from the label
        QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_EQ(f.opened.size(), 1u);
        EXPECT_EQ(f.opened[0], QUrl(QString::fromLatin1(c.url)));
        EXPECT_TRUE(f.opened[0].isValid());
    }
}

TEST(TfrmAbout, OnlyALeftClickInsideOpensALink) {
    AboutFixture f;
    QLabel* const web = f.Child("lblWeb");
    QTest::mouseClick(web, Qt::RightButton);
    QTest::mousePress(web, Qt::LeftButton);
    // Released at (-5,5), outside the label, so the press and release do not count as a click
    // inside it.
    QTest::mouseRelease(web, Qt::LeftButton, {}, QPoint(-5, 5));  // dragged off before letting go
    SendEnter(web);
    SendLeave(web);
    EXPECT_TRUE(f.opened.empty());
    QTest::mouseClick(f.Child("lblMe"), Qt::LeftButton);
    QTest::mouseClick(f.Child("lblTolvane"), Qt::LeftButton);
    EXPECT_TRUE(f.opened.empty());
}

TEST(TfrmAbout, VersionClickShowsTheNoteAndStaysOpen) {
    AboutFixture f;
    f.frm->show();
    // Reports the message boxes shown while the click runs: how many there were, and their
    // caption, icon and text.
    const SeenBox seen = AnswerBoxes([&] { QTest::mouseClick(f.Child("lblVersion"), Qt::LeftButton); });
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.caption, QStringLiteral("Please note..."));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    // The note's lines are separated by \r\n, and the test compares the text exactly.
    EXPECT_EQ(seen.text, QStringLiteral("Please note that this is still beta. There are some known bugs with\r\n"
                                        "display cutting in the pattern analyzer on some files, and maybe\r\n"
                                        "exception handling and memory management. I will fix this later..."));
    EXPECT_TRUE(f.frm->isVisible());
    EXPECT_TRUE(f.opened.empty());
}

TEST(TfrmAbout, OkHasTheFocusAtEveryShowing) {
    AboutFixture f;
    QPushButton* const ok = f.Child<QPushButton>("bitbtnOK");
    QLabel* const web = f.Child("lblWeb");
    // Lets the label take the focus, so that each new showing must move the focus back to OK.
    web->setFocusPolicy(Qt::StrongFocus);  // somewhere else the focus could stay
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        f.frm->show();
        EXPECT_EQ(f.frm->focusWidget(), ok);
        web->setFocus();
        ASSERT_EQ(f.frm->focusWidget(), web);
        f.frm->hide();
    }
}

TEST(TfrmAbout, OkEnterAndCloseHideWithoutDestroying) {
    // key 0 means a mouse click on OK, and -1 means close(); any other value is a key code.
    // toWindow sends that key to the window rather than to its focused widget.
    struct Case { const char* why; int key; bool toWindow; };
    const Case cases[] = {{"click on OK", 0, false},
                          {"Return on the focused OK", Qt::Key_Return, false},
                          {"Enter on the window", Qt::Key_Enter, true},
                          {"Return on the window", Qt::Key_Return, true},
                          {"the close box", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AboutFixture f;
        QPushButton* const ok = f.Child<QPushButton>("bitbtnOK");
        // Each way of hiding is tried twice, to show the window can be shown again. frmAbout still
        // points to it afterwards.
        for (int showing = 1; showing <= 2; ++showing) {
            f.frm->show();
            ASSERT_TRUE(f.frm->isVisible());
            if (c.key == 0) QTest::mouseClick(ok, Qt::LeftButton);
            else if (c.key < 0) f.frm->close();
            else QTest::keyClick(c.toWindow ? static_cast<QWidget*>(f.frm.get()) : f.frm->focusWidget(),
                                 static_cast<Qt::Key>(c.key));
            EXPECT_FALSE(f.frm->isVisible()) << "showing " << showing;
        }
        EXPECT_EQ(frmAbout, f.frm.get());
        EXPECT_TRUE(f.opened.empty());
    }
}

TEST(TfrmAbout, CentredWhenFirstShownThenStaysWhereItWasPut) {
    AboutFixture f;
    f.frm->show();
    const QRect screen = f.frm->screen()->availableGeometry();
    // On the first showing, the frame's centre matches the centre of the usable screen area.
    EXPECT_EQ(f.frm->frameGeometry().center(), screen.center());
    f.frm->hide();
    // Moved while hidden; the second showing must keep this place rather than centre the window
    // again.
    f.frm->move(screen.topLeft() + QPoint(10, 20));
    f.frm->show();
    EXPECT_EQ(f.frm->pos(), screen.topLeft() + QPoint(10, 20));
}

// The check mark is green on the working button and grey on the disabled one.
TEST(TfrmAbout, OkGlyphGreenWhenEnabledGreyWhenDisabled) {
    AboutFixture f;
    QPushButton* const ok = f.Child<QPushButton>("bitbtnOK");
    const auto greenPixels = [](const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Counts pixels whose green exceeds the larger of red and blue by more than 60;
                // each passing pixel adds the bool's 1.
                count += c.green() - std::max(c.red(), c.blue()) > 60;
            }
        return count;
    };
    EXPECT_GE(greenPixels(Grab(ok)), 10);
    ok->setEnabled(false);
    // Once the button is disabled, no pixel of it may be green-dominant.
    EXPECT_EQ(greenPixels(Grab(ok)), 0);
}
