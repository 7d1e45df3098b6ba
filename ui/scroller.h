// cScroller: a position within a range that tells its owner when either changes.
#pragma once
#include <cstdint>

#include "ui/view.h"

class cScroller : public cView {
public:
    int32_t step = 15;     // one small move
    int32_t page = 0;      // one large move
    int32_t minValue = 0;
    int32_t maxValue = 0;
    int32_t value = 0;

    cScroller(int32_t left, int32_t top, int32_t right, int32_t bottom);

    void setParams(int32_t step, int32_t page, int32_t min, int32_t max, int32_t value);
    void setValue(int32_t v);
    // Slot 8: tells the owner, then repaints.
    virtual void changed();
};
