#pragma once
// A label that never widens its window: each line of its text is cut with an ellipsis at
// the label's width, and the whole text stays at hand (tooltip, FullText).

#include <QLabel>
#include <QString>

class FittedLabel final : public QLabel {
public:
    using QLabel::QLabel;

    void SetFullText(const QString& text);
    [[nodiscard]] const QString& FullText() const { return full; }

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    QString full;
};
