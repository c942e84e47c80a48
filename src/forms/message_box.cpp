#include "forms/message_box.h"

void ShowBox(const QString& text, const QString& caption, QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // file names and texts are shown, never interpreted
    box.exec();
}
