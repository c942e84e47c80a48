#pragma once
// The question of the pattern window's Ctrl+G: which offset to go to.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Asks for the offset, offering `current`; nothing when cancelled. Tests put their own in
// place of the dialog.
using AskOffsetFn = std::function<std::optional<QString>(QWidget* parent, const QString& current)>;

[[nodiscard]] std::optional<QString> AskOffsetWithDialog(QWidget* parent, const QString& current);
