// cScrollBar: the scroller as a thin strip filled from the top, moved by four keys.
#pragma once
#include <cstdint>

#include "ui/scroller.h"

class cScrollBar : public cScroller {
public:
    cScrollBar(int32_t left, int32_t top, int32_t right, int32_t bottom);

    void draw() override;
    void handleEvent(cEvent& event) override;
};
