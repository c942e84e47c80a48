#pragma once
// What the pattern pane marks beyond the page itself, on screen only (a saved page is the
// cells alone): the selection tinted, the focus ringed, find hits outlined, the header cells
// of each signature hit outlined in a colour of their own. It also turns
// the pane's mouse into focus and selection: the pointer moves the focus, a click pins it,
// a drag selects from the pressed cell to the released one, Shift+click extends, Escape or
// a click without drag clears. And it gives the window its keys and menu items for find
// (Ctrl+F, F3 and Shift+F3 for the next and previous hit) and the selection; the views' items
// and keys are the menu builder's (viewkit/view_menu.h).

#include "core/byte_range.h"
#include "pattern/page_geometry.h"

#include <QColor>
#include <QObject>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMouseEvent;
class QPainter;
class QWidget;
class PaintSurface;

const QColor PaneSelectionTint(0x33, 0x66, 0xCC, 120);
const QColor PaneFocusRing(0xE0, 0x10, 0x10);
const QColor PaneHitOutline(0xFF, 0x8C, 0x00);
const QColor PaneSignatureOutline(0x80, 0x00, 0xC0);

class PaneMarks final : public QObject {
public:
    // The byte under a pane position (none off the cells or while no page is drawn).
    using OffsetAtFn = std::function<std::optional<std::int64_t>(QPoint position)>;
    // The page drawn: its layout and first byte; none while no page is drawn.
    struct Page {
        PageLayout layout;
        std::int64_t start = 0;
    };
    using PageFn = std::function<std::optional<Page>()>;
    // Builds the page that holds an offset, unless it is the page drawn.
    using PageToFn = std::function<void(std::int64_t offset)>;

    PaneMarks(QWidget* window, PaintSurface* pane, QMenu* menu, OffsetAtFn offsetAt, PageFn page, PageToFn pageTo);

    // The cells of `range` on a page laid out as `layout` from `pageStart`: up to three
    // rectangles (the first row's tail, the whole rows, the last row's head).
    [[nodiscard]] static std::vector<QRect> RangeRects(const PageLayout& layout, std::int64_t pageStart, ByteRange range);

    // Paints the marks over the page drawn.
    void Draw(QPainter& painter) const;
    // The pointer moved over the pane, onto `offset` or off the cells.
    void Pointed(std::optional<std::int64_t> offset);

private:
    void Press(QMouseEvent* event);
    void Release(QMouseEvent* event);
    static void DrawSignatureOutlines(QPainter& painter, const Page& shown);
    void RepaintRing();
    void UpdateMenu();

    QWidget* window;
    PaintSurface* pane;
    OffsetAtFn offsetAt;
    PageFn page;
    std::optional<std::int64_t> pressed;  // the cell a left button went down on
    bool dragged = false;
    QRect ringDrawn;
    QAction* actFind = nullptr;
    std::vector<QAction*> selectionItems;  // enabled while there is a selection
    QAction* actSelectPage = nullptr;
    QAction* actSelectAll = nullptr;
};
