#pragma once
// What the pattern window tests share: a window on the offscreen screen (800 x 800, so a
// 720 x 720 pane: 12 x 12 cells of 60 px), fixture files, and ways to look at and drive the window.

#include "document/shared_state.h"
#include "forms/pattern_form.h"
#include "viewkit/palettes.h"
#include "pattern/unitPattern.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

constexpr int PaneWidth = 720;   // from the offscreen screen's 800 x 800
constexpr int PaneHeight = 720;
constexpr QRgb Background = 0xFFF0F0F0;

// Cell-size list items.
constexpr int Auto = 0;
constexpr int Size1 = 1;
constexpr int Size60 = 12;

// Colours of a few byte values in the "RYG" palette the window starts with.
constexpr QRgb RygRed = 0xFFFF0000;      // 00h
constexpr QRgb Ryg7F = 0xFFFFFE00;       // 7Fh: (255, 254, 0)
constexpr QRgb Ryg80 = 0xFFFDFF00;       // 80h: (253, 255, 0)
constexpr QRgb RygGreen = 0xFF00FF00;    // FFh

class PatternWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        frm = std::make_unique<TfrmPattern>();
        ASSERT_EQ(Pane()->size(), QSize(PaneWidth, PaneHeight)) << "tests assume Qt's offscreen 800 x 800 screen";
    }
    void TearDown() override {
        frm.reset();
        QLocale::setDefault(QLocale::c());
    }

    template <typename T = QWidget>
    T* Find(const char* name) const {
        T* const found = frm->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QWidget* Pane() const { return Find("PaintBox1"); }
    QPushButton* Go() const { return Find<QPushButton>("btnGo"); }
    QString PageText() const { return Find<QLabel>("lblPage")->text(); }
    QImage Picture() const { return Pane()->grab().toImage(); }
    // The colour in the middle of a cell (columns and rows from 0).
    QRgb Cell(const QImage& picture, int col, int row, int cellSize) const {
        return picture.pixel(col * cellSize + cellSize / 2, row * cellSize + cellSize / 2);
    }
    static QRgb Colour(int item, std::uint8_t value) { return ToRgb32(PaletteForItem(item)[value]); }

    // Makes `bytes` the file in work and shows the window, as the main window does.
    void Open(const QByteArray& bytes, const char* name = "data.bin") {
        CurrentFile = files.Write(QString::fromLatin1(name), bytes);
        PatternPage = 0;
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    void ChooseCellSize(int item) { Find<QComboBox>("cbxPixel")->setCurrentIndex(item); }
    // Clicks "Go !" and answers every box the build puts up.
    SeenBox Build() {
        return AnswerBoxes([this] { Go()->click(); });
    }
    // Moves the mouse to `at` in the pane the way the window system does (enter, move). It
    // comes from outside the pane, since Qt drops a move to where the pointer already is.
    void MoveMouse(QPoint at) {
        QTest::mouseMove(frm->windowHandle(), QPoint(1, 1));
        QTest::mouseMove(frm->windowHandle(), Pane()->mapTo(frm.get(), at));
    }
    void PressNext() { Find<UpDownButtons>("UpDown1")->NextButton()->click(); }
    void PressPrevious() { Find<UpDownButtons>("UpDown1")->PreviousButton()->click(); }

    // Runs `action` while the next build processes pending events: right after the build
    // has written its n-th progress caption, or (n = 0) just before its cell loop.
    void DuringBuild(int n, std::function<void()> action) {
        if (n == 0) {
            QTimer::singleShot(0, frm.get(), action);
            return;
        }
        auto seen = std::make_shared<int>(0);
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(frm.get(), &QWidget::windowTitleChanged, frm.get(),
                                       [this, seen, connection, n, action](const QString& title) {
            if (!title.endsWith(QStringLiteral(" %")) || ++*seen != n) return;
            QObject::disconnect(*connection);
            QTimer::singleShot(0, frm.get(), action);
        });
    }

    FixtureDir files;
    std::unique_ptr<TfrmPattern> frm;
};

inline QByteArray Filled(int count, char value) { return QByteArray(count, value); }

inline QByteArray Counting(int count) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}
