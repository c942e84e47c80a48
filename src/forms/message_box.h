#pragma once
#include <QMessageBox>
#include <QString>

// A modal box owned by no window, with one OK button; returns when it is closed.
void ShowBox(const QString& text, const QString& caption, QMessageBox::Icon icon);
