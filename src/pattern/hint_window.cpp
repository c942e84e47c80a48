#include "pattern/hint_window.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace {

// The application style with the program's short hint delay.
class HintDelayStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return TMyHintWindow::WakeUpDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void TMyHintWindow::Install() {
    if (dynamic_cast<HintDelayStyle*>(QApplication::style())) return;
    // A new style resets the fonts Qt keeps per widget class, so the hint font comes after it.
    QApplication::setStyle(new HintDelayStyle(QStyleFactory::create(QApplication::style()->name())));
    QToolTip::setFont(HintFont(QToolTip::font()));
}

QFont TMyHintWindow::HintFont(const QFont& defaultFont) {
    QFont font = defaultFont;
    // Liberation Mono has Courier New's metrics, for systems without the latter.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::TypeWriter);
    if (defaultFont.pointSizeF() > 0) font.setPointSizeF(defaultFont.pointSizeF() + 5);
    else font.setPixelSize(defaultFont.pixelSize() + 7);  // 5 points at 96 dpi
    font.setBold(true);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}
