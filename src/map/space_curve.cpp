#include "map/space_curve.h"

#include <cstdlib>
#include <utility>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// Division rounding towards minus infinity, as the curve's halving needs for the negative
// directions.
int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// The generalised Hilbert curve of a rectangle, walked from (x, y) along the major axis
// (ax, ay) with the minor axis (bx, by): split in two along a long major axis, else in
// three (a step across, along, and back), each part a smaller curve of the same kind.
class Walker {
public:
    Walker(int width, std::vector<std::int32_t>& out) : width(width), out(out) {}

    void Walk(int x, int y, int ax, int ay, int bx, int by) {
        const int w = std::abs(ax + ay);
        const int h = std::abs(bx + by);
        const int dax = Sign(ax), day = Sign(ay);
        const int dbx = Sign(bx), dby = Sign(by);
        if (h == 1) {
            for (int i = 0; i < w; ++i, x += dax, y += day) Visit(x, y);
            return;
        }
        if (w == 1) {
            for (int i = 0; i < h; ++i, x += dbx, y += dby) Visit(x, y);
            return;
        }
        int ax2 = FloorHalf(ax), ay2 = FloorHalf(ay);
        int bx2 = FloorHalf(bx), by2 = FloorHalf(by);
        const int w2 = std::abs(ax2 + ay2);
        const int h2 = std::abs(bx2 + by2);
        if (2 * w > 3 * h) {
            if ((w2 % 2) != 0 && w > 2) ax2 += dax, ay2 += day;
            Walk(x, y, ax2, ay2, bx, by);
            Walk(x + ax2, y + ay2, ax - ax2, ay - ay2, bx, by);
        } else {
            if ((h2 % 2) != 0 && h > 2) bx2 += dbx, by2 += dby;
            Walk(x, y, bx2, by2, ax2, ay2);
            Walk(x + bx2, y + by2, ax, ay, bx - bx2, by - by2);
            Walk(x + (ax - dax) + (bx2 - dbx), y + (ay - day) + (by2 - dby), -bx2, -by2, -(ax - ax2), -(ay - ay2));
        }
    }

private:
    void Visit(int x, int y) { out.push_back(y * width + x); }

    const int width;
    std::vector<std::int32_t>& out;
};

}  // namespace

std::vector<std::int32_t> CurveOrder(int width, int height, MapLayout layout) {
    std::vector<std::int32_t> order;
    if (width <= 0 || height <= 0) return order;
    order.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (layout == MapLayout::Linear) {
        for (std::int32_t i = 0; i < width * height; ++i) order.push_back(i);
        return order;
    }
    // A walk from one corner to the next along its major axis alternates the two colours of
    // a chessboard, so it ends on the colour the cell count allows only when the width is
    // even or the height odd; else it goes along the height, which then works out.
    Walker walker(width, order);
    if (width % 2 == 0 || height % 2 == 1) walker.Walk(0, 0, width, 0, 0, height);
    else walker.Walk(0, 0, 0, height, width, 0);
    return order;
}
