#pragma once
// The map's offset scale on screen: a see-through layer over the map, so the map's own
// pixels stay those the command line exports. Slice edges dotted black and white, each
// slice's first offset written beside a marker where the walk enters it. It keeps to the
// place and size of the map it lies over and lets the mouse through to it.

#include "core/byte_range.h"
#include "map/space_curve.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

class MapScaleLayer final : public QWidget {
public:
    // A layer over `map`, a sibling of it (so grabbing the map leaves the scale out).
    explicit MapScaleLayer(QWidget* map);

    // The scale of `range` over the top width x height pixels walked in `order` (laid out as
    // `layout`); made again only when one of them changed. An empty range shows none.
    void Show(ByteRange range, int width, int height, MapLayout layout, const std::vector<std::int32_t>& order);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();

    QWidget* map;
    QImage scale;  // the edges and labels, transparent elsewhere
    ByteRange range;
    int width = 0, height = 0;
    MapLayout layout = MapLayout::Hilbert;
};
