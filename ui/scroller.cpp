// cScroller: clamping, the page rule and the change report.
#include "ui/scroller.h"

#include <algorithm>

#include "ui/group.h"

cScroller::cScroller(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : cView(left, top, right, bottom), page(extentY - 15) {
    eventMask = 0xFFFF;
}

void cScroller::setParams(int32_t aStep, int32_t aPage, int32_t min, int32_t max, int32_t aValue) {
    const int32_t lo = std::min(min, max);
    const int32_t hi = std::max(min, max);
    const int32_t v = std::clamp(aValue, lo, hi);
    step = aStep;
    page = aPage;
    if (static_cast<int64_t>(aStep) + aPage > extentY) page = extentY - aStep;
    // A change of step or page alone is not reported.
    if (lo == minValue && hi == maxValue && v == value) return;
    minValue = lo;
    maxValue = hi;
    value = v;
    changed();
}

void cScroller::setValue(int32_t v) { setParams(step, page, minValue, maxValue, v); }

void cScroller::changed() {
    message(owner, evBroadcast, cmValueChanged, this);
    drawView();
}
