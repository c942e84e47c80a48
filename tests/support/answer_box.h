#pragma once
// Answers the next modal message box that `action` opens, and keeps what it said.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

struct SeenBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;  // how many boxes were answered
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
            box->accept();
        }
    });
    poll.start(5);
    action();
    return seen;
}
