// Coalescing the changed rectangles of the frame.
#include "platform/dirty_region.h"

#include <algorithm>

namespace platform {
namespace {

bool touches(const tArea& a, const tArea& b) {
    // Corners are inclusive, so the + 1 also joins neighbours without overlap: right 9 touches
    // left 10, even diagonally.
    return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

tArea unite(const tArea& a, const tArea& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

void cDirtyRegion::add(tArea area) {
    if (area.left > area.right || area.top > area.bottom) return;
    // A merge can make the grown rectangle touch others, so merge until it
    // touches none.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < count; ++i) {
            if (!touches(areas[i], area)) continue;
            area = unite(areas[i], area);
            // The last rectangle fills the gap, so order is not kept; each merge lowers count,
            // which ends the loop.
            areas[i] = areas[--count];
            merged = true;
            break;
        }
    }
    // Here the new area touches none of the eight kept; one bounding box replaces them all, so the
    // write below stays inside the array.
    if (count == maxAreas) {
        for (int i = 0; i < count; ++i) area = unite(areas[i], area);
        count = 0;
    }
    areas[count++] = area;
}

bool cDirtyRegion::addOnScreen(tArea area, int width, int height) {
    // A rectangle wholly off the screen comes out inverted: with width 800, left 810 stays and
    // right becomes 799.
    area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width - 1),
            std::min(area.bottom, height - 1)};
    if (area.left > area.right || area.top > area.bottom) return false;
    add(area);
    return true;
}

}  // namespace platform
