#include "map/map_scale_layer.h"

#include "core/text_format.h"
#include "map/map_scale.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr std::uint32_t EdgeDark = 0xA0000000u;   // premultiplied: black, alpha 160
constexpr std::uint32_t EdgeLight = 0xA0A0A0A0u;  // white, alpha 160

QString OffsetLabel(std::int64_t offset) { return HexUpper(static_cast<std::uint64_t>(offset), 1) + QLatin1Char('h'); }

// A label a user can read on any colour: white letters edged black, beside a marker of the
// pixel (a white dot in a black square).
void DrawLabel(QPainter& painter, QPoint pixel, const QString& text, QRect at) {
    painter.fillRect(QRect(pixel - QPoint(2, 2), QSize(5, 5)), Qt::black);
    painter.fillRect(QRect(pixel - QPoint(1, 1), QSize(3, 3)), Qt::white);
    const QPoint base = at.bottomLeft() - QPoint(0, painter.fontMetrics().descent());
    painter.setPen(Qt::black);
    for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) painter.drawText(base + d, text);
    painter.setPen(Qt::white);
    painter.drawText(base, text);
}

}  // namespace

MapScaleLayer::MapScaleLayer(QWidget* over) : QWidget(over->parentWidget()), map(over) {
    setObjectName(QStringLiteral("MapScale"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    map->installEventFilter(this);
    Follow();
}

void MapScaleLayer::Follow() {
    setGeometry(map->geometry());
    raise();
}

bool MapScaleLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == map && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) Follow();
    return QWidget::eventFilter(watched, event);
}

void MapScaleLayer::Show(ByteRange shown, int w, int h, MapLayout walked, const std::vector<std::int32_t>& order) {
    if (shown == range && w == width && h == height && walked == layout && !scale.isNull()) return;
    range = shown;
    width = w;
    height = h;
    layout = walked;
    scale = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    scale.fill(Qt::transparent);
    const MapScale made = ScaleOf(range, w, h, order);
    auto* const pixels = reinterpret_cast<std::uint32_t*>(scale.bits());
    const auto stride = static_cast<std::size_t>(scale.bytesPerLine() / 4);
    for (const std::int32_t at : made.edges) {
        const int x = at % w, y = at / w;
        // Dotted, so the edge shows on dark and light pixels alike.
        pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = ((x + y) & 1) != 0 ? EdgeLight : EdgeDark;
    }
    QPainter painter(&scale);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    std::vector<QRect> taken;
    for (const ScaleLabel& label : made.labels) {
        const QString text = OffsetLabel(label.offset);
        QRect at(label.x + 4, label.y + 3, metrics.horizontalAdvance(text) + 2, metrics.height());
        // Kept on the map: moved left of or above its pixel near the right or bottom side.
        if (at.right() >= w) at.moveRight(label.x - 4);
        if (at.bottom() >= h) at.moveBottom(label.y - 3);
        // A label that would cover another is left out; its marker stays.
        const bool covered = std::any_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(at); });
        if (!covered) taken.push_back(at.adjusted(-2, -2, 2, 2));
        DrawLabel(painter, QPoint(label.x, label.y), covered ? QString() : text, at);
    }
    update();
}

void MapScaleLayer::paintEvent(QPaintEvent*) {
    if (range.Empty() || scale.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, scale);
}
