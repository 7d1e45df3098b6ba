// cScrollBar: the scroller as a thin strip filled from the top, moved by four
// keys and by the mouse: a press on the strip (or on the gap to its right:
// mouseWidth columns in all) puts the position at that point, and dragging
// moves it with the pointer until the button is released.
#pragma once
#include <cstdint>

#include "ui/scroller.h"

class cScrollBar : public cScroller {
public:
    cScrollBar(int32_t left, int32_t top, int32_t right, int32_t bottom);

    static constexpr int32_t mouseWidth = 12;

    void draw() override;
    void handleEvent(cEvent& event) override;

private:
    // The position for a row of the strip, the rule of the fill turned round.
    void moveToRow(int32_t row);
    bool dragging = false;
};
