// cScrollBar: the five-pixel track with its fill, and Up, Down, PgUp, PgDn.
#include "ui/scrollbar.h"

#include <algorithm>
#include <limits>

#include "ui/constants.h"

// Draws the scroller's value as a filled part of the track and turns four keys into new values,
// which setValue limits to the range and reports to the owner.
cScrollBar::cScrollBar(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : cScroller(left, top, right, bottom) {}

void cScrollBar::draw() {
    // Five pixels wide whatever the view's width; the proportion ignores minValue.
    fillRect(0, 0, 4, extentY, buttonColour);
    // The product is taken in 64 bits so that it cannot overflow. Value 50 of 200 with extentY 99
    // gives 4950 / 200 = 24; a maxValue of 0 gives no fill.
    const int64_t p = maxValue != 0 ? static_cast<int64_t>(value) * extentY / maxValue : 0;
    if (p > 0) fillRect(0, 0, 4, static_cast<int32_t>(std::min<int64_t>(p, extentY)), accentColour);
}

void cScrollBar::handleEvent(cEvent& event) {
    if (event.what != evKeyDown) return;
    int64_t target;
    switch (event.keyCode) {
        case kbUp: target = static_cast<int64_t>(value) - step; break;
        case kbPgUp: target = static_cast<int64_t>(value) - page; break;
        case kbDown: target = static_cast<int64_t>(value) + step; break;
        case kbPgDn: target = static_cast<int64_t>(value) + page; break;
        default: return;
    }
    // The 64-bit target is cut to 32 bits before setValue applies the range, so a step near the
    // limit does not wrap round.
    setValue(static_cast<int32_t>(std::clamp<int64_t>(target, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max())));
    clearEvent(event);
}
