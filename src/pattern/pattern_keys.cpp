// Keys of the pattern window: Page Down and Page Up page like the up-down buttons, Home and
// End go to the first and the last page, Ctrl+G to the page that holds a typed offset.

#include "pattern/unitPattern.h"

#include "app/shared_state.h"
#include "forms/message_box.h"
#include "pattern/page_jump.h"

#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>

std::optional<QString> AskOffsetWithDialog(QWidget* parent, const QString& current) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, QStringLiteral("Go to offset"),
                                               QStringLiteral("Offset (decimal, or hexadecimal as 0x2F4 or 2F4h):"),
                                               QLineEdit::Normal, current, &ok);
    if (!ok) return std::nullopt;
    return text;
}

void TfrmPattern::ConnectKeys() {
    // Window shortcuts come before the focused control's own keys, so Page Down pages even
    // while the cell-size list (which would step its items) has the focus.
    const auto onKey = [this](const QKeySequence& keys, const std::function<void()>& handler) {
        auto* const shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    onKey(QKeySequence(Qt::Key_PageDown), [this] { UpDown1Click(UpDown1, UpDownButtons::Next); });
    onKey(QKeySequence(Qt::Key_PageUp), [this] { UpDown1Click(UpDown1, UpDownButtons::Previous); });
    onKey(QKeySequence(Qt::Key_Home), [this] { HomeKeyPress(); });
    onKey(QKeySequence(Qt::Key_End), [this] { EndKeyPress(); });
    onKey(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { GoToOffsetKeyPress(); });
}

// Like the previous button at offset 0, a key that would not move the page builds nothing.
// During a build the click on btnGo is its stop request, as with paging.
void TfrmPattern::HomeKeyPress() {
    if (PatternPage == 0) return;
    PatternPage = 0;
    btnGo->click();
}

// The last page is measured on the bytes in memory; once they are released (the window was
// hidden) another file may be read by the next build, so End waits for it.
void TfrmPattern::EndKeyPress() {
    if (!PatternLoaded) return;
    const std::optional<std::int64_t> last = LastPageStart(PatternSize, PageStep);
    if (!last || *last == PatternPage) return;
    PatternPage = *last;
    btnGo->click();
}

void TfrmPattern::GoToOffsetKeyPress() {
    // The question is modal: asked inside a running build it would hold that build up.
    if (BuildRunning() || !PatternLoaded || !askOffset) return;
    const std::optional<QString> text = askOffset(this, OffsetClipText(PatternPage));
    if (!text || BuildRunning() || !PatternLoaded) return;
    const OffsetEntry entry = CheckOffsetEntry(*text, PatternSize);
    if (entry.check != OffsetCheck::Ok) {
        ShowBox(OffsetEntryError(entry.check, *text, PatternSize, QLocale().groupSeparator()), QStringLiteral("ERROR"),
                QMessageBox::Warning);
        return;
    }
    PatternPage = PageHolding(entry.offset, PageStep);
    btnGo->click();  // always: the user asked for this page, shown or not
}
