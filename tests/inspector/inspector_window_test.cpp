// The byte inspector window: the focus boxed where the Document puts it, values and blanks
// past the end, a file that shrinks under a pinned focus, keys that extend the selection,
// the caption and tint of a selection, find with its notes; and the pattern pane's marks.

#include "inspector/unitInspector.h"

#include "document/document.h"
#include "document/shared_state.h"
#include "document/view_events.h"
#include "document/view_requests.h"
#include "inspector/hex_rows.h"
#include "inspector/value_decode.h"
#include "pattern/pane_marks.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QImage>
#include <QLineEdit>
#include <QComboBox>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray Counting(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

class InspectorWindow : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        file = dir.Write(QStringLiteral("count.bin"), Counting(1000));
        Document::Shared().Choose(file, 1000);
        frm = std::make_unique<TfrmInspector>();
        frm->resize(700, 600);
        frm->OpenOver(nullptr);
        QTest::qWait(20);
    }
    void TearDown() override {
        frm.reset();
        ResetSharedState();
        QLocale::setDefault(QLocale::c());
    }
    QImage DumpPicture() const { return frm->Dump()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    FixtureDir dir;
    std::string file;
    std::unique_ptr<TfrmInspector> frm;
};

TEST_F(InspectorWindow, BoxesTheFocusAndShowsItsValues) {
    struct Case {
        std::int64_t focus;
        const char* uint8;
    };
    const Case cases[] = {{0, "0"}, {0x10, "16"}, {0xFF, "255"}, {999, "231"}};
    for (const Case& c : cases) {
        Document::Shared().SetFocus(c.focus, false);
        const QImage shown = DumpPicture();
        const std::int64_t row = (c.focus - frm->TopRow()) / HexRowBytes;
        const QRect cell = frm->Painter().HexCell(static_cast<int>(row), static_cast<int>(c.focus % 16),
                                                 OffsetDigits(1000));
        EXPECT_EQ(QColor(shown.pixel(cell.left() + 1, cell.center().y())), FocusBoxColour) << c.focus;
        EXPECT_NE(QColor(shown.pixel(cell.center())), FocusBoxColour) << c.focus;
        EXPECT_TRUE(frm->ValuesText().contains(QStringLiteral("uint8     %1").arg(QLatin1String(c.uint8))))
            << c.focus << frm->ValuesText().toStdString();
    }
    // The last byte: a 16-bit value needs a byte the file lacks, so it is a blank.
    EXPECT_TRUE(frm->ValuesText().contains(QRegularExpression(QStringLiteral("uint16 LE\\s+\\n|uint16 LE\\s+uint16"))))
        << frm->ValuesText().toStdString();
}

TEST_F(InspectorWindow, AFileThatShrinksUnderAPinnedFocusIsToldNotShownAsZeros) {
    Document::Shared().SetFocus(900, true);
    Document::Shared().Select({880, 920});
    ASSERT_TRUE(frm->ValuesText().contains(QStringLiteral("uint8")));
    QFile(QString::fromStdString(file)).resize(500);
    Document::Shared().SetFocus(901, true);
    EXPECT_TRUE(frm->ValuesText().contains(QStringLiteral("past its end"))) << frm->ValuesText().toStdString();
    EXPECT_EQ(Document::Shared().Focus(), 901);
    // Nothing else changes: the selection, the pin, the file in work and its size as chosen.
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{880, 920}));
    EXPECT_TRUE(Document::Shared().FocusPinned());
    EXPECT_EQ(Document::Shared().Path(), file);
    EXPECT_EQ(Document::Shared().Size(), 1000);
}

TEST_F(InspectorWindow, ShiftArrowsExtendTheSelectionBothWaysAndTheCaptionTellsIt) {
    Document::Shared().SetFocus(0x20, true);
    frm->setFocus();
    QTest::keyClick(frm.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(frm.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{0x20, 0x32}));
    EXPECT_TRUE(frm->windowTitle().endsWith(QStringLiteral("selection 20h to 31h, 18 bytes"))) << frm->windowTitle().toStdString();
    // Back past the anchor: the selection turns around it.
    for (int i = 0; i < 3; ++i) QTest::keyClick(frm.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{0x01, 0x21}));
    EXPECT_TRUE(frm->StatsText().contains(QStringLiteral("Length 32"))) << frm->StatsText().toStdString();
    // A selected byte's cell is tinted: it differs from the same byte's unselected picture.
    const QRect cell = frm->Painter().HexCell(0, 5, OffsetDigits(1000));
    const QRgb tinted = DumpPicture().pixel(cell.center() + QPoint(0, 4));
    Document::Shared().Select({});
    EXPECT_NE(DumpPicture().pixel(cell.center() + QPoint(0, 4)), tinted);
    QTest::keyClick(frm.get(), Qt::Key_Escape);
    EXPECT_FALSE(Document::Shared().FocusPinned());
}

TEST_F(InspectorWindow, FindsWithWildcardsWrapsAndRefusesBadPatterns) {
    FindStrip* const bar = frm->Finder();
    bar->Open();
    struct Bad {
        const char* text;
    };
    for (const Bad b : {Bad{""}, Bad{"7F 4"}, Bad{"7F ?"}}) {
        bar->Entry()->setText(QString::fromLatin1(b.text));
        Document::Shared().SetFocus(3, true);
        bar->FindNext(false);
        EXPECT_FALSE(bar->Note().isEmpty()) << b.text;
        EXPECT_EQ(Document::Shared().Focus(), 3) << b.text;  // nothing else changed
    }
    bar->Entry()->setText(QStringLiteral("FE FF ?? 01"));
    bar->FindNext(false);
    EXPECT_EQ(Document::Shared().Focus(), 0xFE);
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{0xFE, 0x102}));
    bar->FindNext(false);
    EXPECT_EQ(Document::Shared().Focus(), 0x1FE);
    bar->FindNext(false);
    EXPECT_EQ(Document::Shared().Focus(), 0x2FE);
    bar->FindNext(false);  // 0x3FE is past the end: wraps to the first
    EXPECT_EQ(Document::Shared().Focus(), 0xFE);
    EXPECT_TRUE(bar->Note().contains(QStringLiteral("Passed the end")));
    bar->FindNext(true);
    EXPECT_EQ(Document::Shared().Focus(), 0x2FE);
    // The keys, in an inspector that no pattern window owns.
    QTest::keyClick(frm.get(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Document::Shared().Focus(), 0x1FE);
    QTest::keyClick(frm.get(), Qt::Key_F3);
    EXPECT_EQ(Document::Shared().Focus(), 0x2FE);
    // At the file's start: the first byte itself.
    bar->Entry()->setText(QStringLiteral("00 01 02"));
    bar->FindAll();
    EXPECT_EQ(ViewEvents::Shared().Hits(), (std::vector<std::int64_t>{0, 0x100, 0x200, 0x300}));
    EXPECT_EQ(ViewEvents::Shared().HitLength(), 3);
    Document::Shared().Choose(file, 1000);  // another choice: the marks go
    EXPECT_TRUE(ViewEvents::Shared().Hits().empty());
}

// "Save selection as...": the exact bytes over several pieces of a copy, into a file that
// appears whole; a file shorter than the selection, or a target that cannot be made, leaves
// the target as it was and says why.
TEST_F(InspectorWindow, SavingTheSelectionCopiesItsExactBytesAllOrNothing) {
    const QByteArray bytes = Scrambled((5 << 20) / 2 + 7, 11);  // more than two pieces of a copy
    const std::string big = dir.Write(QStringLiteral("big.bin"), bytes);
    Document::Shared().Choose(big, bytes.size());
    const QString out = QString::fromStdString(dir.PathOf(QStringLiteral("out.bin")));
    QString asked;
    frm->chooseSaveFile = [&](QWidget*, const SaveRequest& request) {
        asked = request.suggestedPath;
        return out;
    };
    struct Case { ByteRange range; };
    for (const Case c : {Case{{0, 1}}, Case{{17, 17 + (2 << 20)}}, Case{{1000, bytes.size()}}}) {
        SCOPED_TRACE(c.range.start);
        Document::Shared().Select(c.range);
        EXPECT_EQ(AnswerBoxes([&] { frm->SaveSelection(); }).count, 0);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == bytes.mid(c.range.start, c.range.Length()));
    }
    EXPECT_TRUE(asked.endsWith(QStringLiteral("big.bin-000003E8.bin"))) << asked.toStdString();

    QFile(QString::fromStdString(big)).resize(2 << 20);  // shorter than the selection now
    const SeenBox shrunk = AnswerBoxes([&] { frm->SaveSelection(); });
    EXPECT_EQ(shrunk.count, 1);
    EXPECT_TRUE(shrunk.text.contains(QStringLiteral("cannot be read"))) << shrunk.text.toStdString();
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.size(), bytes.size() - 1000) << "the last saved file stands";
    EXPECT_EQ(Document::Shared().Selection(), (ByteRange{1000, bytes.size()})) << "nothing else changes";

    Document::Shared().Select({0, 100});
    frm->chooseSaveFile = [&](QWidget*, const SaveRequest&) { return QString::fromStdString(dir.PathOf("no/such/out")); };
    const SeenBox unmade = AnswerBoxes([&] { frm->SaveSelection(); });
    EXPECT_EQ(unmade.count, 1);
    EXPECT_TRUE(unmade.text.startsWith(QStringLiteral("Can't save the selection as"))) << unmade.text.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.PathOf("no/such/out"))));
}

// Over an owner low on the screen the inspector opens wholly on it; a value line far longer
// than the window (64 control characters written as escapes) is cut, not widening it; and
// when a selection's figures and a hit list take room, the dump keeps its rows and the
// focus row stays in the grabbed picture.
TEST_F(InspectorWindow, OpensOnTheScreenNeverWidensAndKeepsTheFocusRowInSight) {
    const std::string controls = dir.Write(QStringLiteral("controls.bin"), QByteArray(4000, '\x01'));
    Document::Shared().Choose(controls, 4000);
    Document::Shared().SetFocus(0, true);
    const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(usable.right() - 400, usable.bottom() - 420, 390, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TfrmInspector fresh;
    const int widthAsMade = fresh.width();
    fresh.OpenOver(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    QTest::qWait(20);
    EXPECT_TRUE(usable.contains(fresh.frameGeometry())) << "opened wholly on the screen";
    EXPECT_EQ(fresh.width(), widthAsMade) << "the long value line does not widen it";
    EXPECT_TRUE(fresh.ValuesText().contains(QStringLiteral("\\x01").repeated(MaxDecodedChars)));
    EXPECT_TRUE(fresh.findChild<QLabel*>(QStringLiteral("lblValues"))->text().contains(QChar(0x2026))) << "cut";

    // The focus on the last row shown; then the selection's figures and the hit list take room.
    const std::int64_t lastRow = fresh.TopRow() + std::int64_t{fresh.Rows() - 1} * HexRowBytes + 5;
    Document::Shared().SetFocus(lastRow, true);
    Document::Shared().Select({0, 600});
    fresh.Finder()->Open();
    fresh.Finder()->Entry()->setText(QStringLiteral("01 01 01"));
    fresh.Finder()->FindAll();
    QTest::qWait(20);
    ASSERT_TRUE(fresh.Finder()->HitList()->isVisible());
    EXPECT_EQ(fresh.width(), widthAsMade);
    EXPECT_TRUE(usable.contains(fresh.frameGeometry()));
    EXPECT_GE(fresh.Rows(), TfrmInspector::MinDumpRows);
    const QLabel* const values = fresh.findChild<QLabel*>(QStringLiteral("lblValues"));
    EXPECT_GE(values->height(), values->sizeHint().height()) << "no line of the values squeezed off";
    const QImage shown = fresh.Dump()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::int64_t row = (lastRow - fresh.TopRow()) / HexRowBytes;
    const QRect cell = fresh.Painter().HexCell(static_cast<int>(row), static_cast<int>(lastRow % HexRowBytes),
                                               OffsetDigits(4000));
    ASSERT_LE(cell.bottom(), shown.height() - 1) << "the focus row is inside the dump";
    EXPECT_EQ(QColor(shown.pixel(cell.left() + 1, cell.center().y())), FocusBoxColour);
}

// The find bar's row of buttons stays under the pointer while the list of hits appears.
TEST_F(InspectorWindow, TheFindBarsButtonsStayPutAsItsHitListAppears) {
    FindStrip* const bar = frm->Finder();
    emit ViewRequests::Shared().FindWanted(nullptr);
    QTest::qWait(20);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_FALSE(bar->HitList()->isVisible());
    const char* const names[] = {"btnFindPrevious", "btnFindNext", "btnFindAll", "edtFind"};
    std::vector<QPoint> before;
    for (const char* name : names) before.push_back(frm->findChild<QWidget*>(QLatin1String(name))->mapTo(frm.get(), QPoint()));
    bar->Entry()->setText(QStringLiteral("00 01"));
    frm->findChild<QPushButton*>(QStringLiteral("btnFindAll"))->click();
    QTest::qWait(20);
    ASSERT_TRUE(bar->HitList()->isVisible());
    ASSERT_EQ(bar->HitList()->count(), 4);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(frm->findChild<QWidget*>(QLatin1String(names[i]))->mapTo(frm.get(), QPoint()), before[i]) << names[i];
    EXPECT_GE(frm->Rows(), TfrmInspector::MinDumpRows);
}

TEST(PaneMarksRects, CoverTheRangeOnThePageOnly) {
    PageLayout layout;
    layout.cellSize = 10;
    layout.gridCols = 8;
    layout.gridRows = 4;  // a page of 32 bytes
    struct Case {
        ByteRange range;
        std::vector<QRect> expected;
    };
    const Case cases[] = {
        {{102, 105}, {QRect(20, 0, 30, 10)}},                                                  // within a row
        {{106, 118}, {QRect(60, 0, 20, 10), QRect(0, 10, 80, 10), QRect(0, 20, 20, 10)}},  // tail, row, head
        {{90, 102}, {QRect(0, 0, 20, 10)}},                                                    // from before the page
        {{130, 200}, {QRect(60, 30, 20, 10)}},                                                 // past the page
        {{140, 150}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PaneMarks::RangeRects(layout, 100, c.range), c.expected) << c.range.start;
}

}  // namespace
