#pragma once
// What the main-window tests share: a fresh program state per test, the controls by their
// designed names, the paint box as it appears on screen, and a chooser in place of the dialog.

#include "document/shared_state.h"
#include "forms/screen_cursor.h"
#include "main/qstring_print.h"
#include "main/unitMain.h"
#include "support/answer_box.h"
#include "support/temp_files.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Silver = 0xFFC0C0C0;
constexpr int BoxWidth = 515;
constexpr int BoxHeight = 269;

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        SetScreenCursor(Qt::ArrowCursor);
    }
    void TearDown() override {
        SetScreenCursor(Qt::ArrowCursor);
        QLocale::setDefault(systemLocale);
    }

    template <typename Control = QWidget>
    static Control* Find(TfrmMain& frm, const char* name) {
        auto* const control = frm.findChild<Control*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // The paint box as the screen shows it: the panel behind it and the copied graph.
    static QImage PaintBoxPicture(TfrmMain& frm) {
        QWidget* const box = Find(frm, "PaintBox");
        return frm.grab(QRect(box->mapTo(&frm, QPoint(0, 0)), box->size())).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The chooser returns `path` (empty = cancelled); each request is kept.
    void ChooseOnNextOpen(TfrmMain& frm, const std::string& path) {
        frm.chooseFile = [this, path](QWidget*, const OpenRequest& request) {
            requests.push_back(request);
            return QByteArray::fromStdString(path);
        };
    }

    // Clicks "Open File" with `path` as the choice; returns the boxes it showed.
    SeenBox Open(TfrmMain& frm, const std::string& path) {
        ChooseOnNextOpen(frm, path);
        return AnswerBoxes([&] { Find<QPushButton>(frm, "btnOpen")->click(); });
    }

    static SeenBox Analyze(TfrmMain& frm) {
        return AnswerBoxes([&] { Find<QPushButton>(frm, "btnAna")->click(); });
    }

    // Starts the window as the program does with `argument` first on its command line.
    static std::unique_ptr<TfrmMain> Start(const std::string& argument, SeenBox& seen) {
        std::unique_ptr<TfrmMain> frm;
        seen = AnswerBoxes([&] { frm = std::make_unique<TfrmMain>(argument); });
        return frm;
    }

    FixtureDir files;
    std::vector<OpenRequest> requests;
    const QLocale systemLocale;
};

// "1,234" with the separator of the locale in force.
inline QString Grouped(const char* withCommas) {
    return QString::fromLatin1(withCommas).replace(QLatin1Char(','), QLocale().groupSeparator());
}
