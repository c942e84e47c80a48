#pragma once
// Answers the next modal message box that `action` opens, and keeps what it said.

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <vector>

struct SeenBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;  // how many boxes were answered
    std::vector<Qt::CursorShape> cursors;  // the application's cursor while each box was up
};

inline SeenBox AnswerBoxes(const std::function<void()>& action) {
    SeenBox seen;
    QTimer poll;  // local, so it cannot fire after we return
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.text = box->text();
            seen.caption = box->windowTitle();
            seen.icon = box->icon();
            ++seen.count;
            const QCursor* const cursor = QApplication::overrideCursor();
            seen.cursors.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
            box->accept();
        }
    });
    poll.start(5);
    action();
    return seen;
}
