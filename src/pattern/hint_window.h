#pragma once
// The program's hint window settings: every hint of every window in bold "Courier New",
// five points above the default hint size, shown after a 10 ms rest. Qt has no hint
// window class to replace, so installing sets the application's tooltip font and a style
// with the short delay. Installing again changes nothing.

#include <QFont>

class TMyHintWindow final {
public:
    static void Install();
    // The hint font made from the default tooltip font.
    [[nodiscard]] static QFont HintFont(const QFont& defaultFont);
    static constexpr int WakeUpDelayMs = 10;
};
