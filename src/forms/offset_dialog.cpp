/*
 * Shows Qt's text input dialog with `current` filled in and returns the typed text unparsed.
 */
#include "forms/offset_dialog.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> AskOffsetWithDialog(QWidget* parent, const QString& current) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QStringLiteral("Go to offset"),
                                               QStringLiteral("Offset (decimal, or hexadecimal as 0x2F4 or 2F4h):"),
                                               QLineEdit::Normal, current, &ok);
    // An accepted empty entry still returns an empty string.
    if (!ok) return std::nullopt;
    return text;
}
