// cScrollBar: the five-pixel track with its fill, Up, Down, PgUp, PgDn, and
// the mouse.
#include "ui/scrollbar.h"

#include <algorithm>
#include <limits>

#include "ui/constants.h"

// Turns mouse rows and keys into values and paints the value as a fill from the top. Both input
// paths end in setValue; a press sets dragging, which lets later moves and the release be taken
// even outside the bar.
cScrollBar::cScrollBar(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : cScroller(left, top, right, bottom) {}

void cScrollBar::draw() {
    // Five pixels wide whatever the view's width; the proportion ignores minValue.
    fillRect(0, 0, 4, extentY, buttonColour);
    // The product is 64-bit so a large value cannot overflow: value 50 of 200 with extentY 99
    // gives 24, filling rows 0 to 24.
    const int64_t p = maxValue != 0 ? static_cast<int64_t>(value) * extentY / maxValue : 0;
    if (p > 0) fillRect(0, 0, 4, static_cast<int32_t>(std::min<int64_t>(p, extentY)), accentColour);
}

void cScrollBar::moveToRow(int32_t row) {
    // A drag beyond either end sticks there; the bottom row gives exactly maxValue.
    row = std::clamp(row, 0, std::max(extentY, 0));
    const int64_t v = extentY > 0 ? static_cast<int64_t>(row) * maxValue / extentY : 0;
    setValue(static_cast<int32_t>(v));
}

void cScrollBar::handleEvent(cEvent& event) {
    if (event.what == evMouseDown || event.what == evMouseMove || event.what == evMouseUp) {
        // The DOS bar ignored the mouse; a reader expects to press and drag it.
        const cPoint p = makeLocal(cPoint{event.x, event.y});
        if (event.what == evMouseDown && event.button == 1 && p.x >= 0 && p.x < mouseWidth && p.y >= 0 &&
            p.y <= extentY) {
            dragging = true;
            moveToRow(p.y);
            clearEvent(event);
        } else if (dragging && event.what == evMouseMove) {
            moveToRow(p.y);
            clearEvent(event);
        } else if (dragging && event.what == evMouseUp) {
            dragging = false;
            clearEvent(event);
        }
        // Mouse events not used here stay uncleared, so the group offers them to further views.
        return;
    }
    if (event.what != evKeyDown) return;
    int64_t target;
    switch (event.keyCode) {
        case kbUp: target = static_cast<int64_t>(value) - step; break;
        case kbPgUp: target = static_cast<int64_t>(value) - page; break;
        case kbDown: target = static_cast<int64_t>(value) + step; break;
        case kbPgDn: target = static_cast<int64_t>(value) + page; break;
        default: return;
    }
    // Pinned to the int32_t range before the cast, so a step near either limit cannot wrap.
    setValue(static_cast<int32_t>(std::clamp<int64_t>(target, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max())));
    clearEvent(event);
}
