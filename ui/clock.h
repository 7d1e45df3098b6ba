// cClock: the time of day in brackets, repainted from the idle list about twice a second.
#pragma once
#include <cstdint>
#include <string>

#include "ui/view.h"

struct cFont;

// The decimal text of number ("-" before negative numbers), with "0"s put in
// front until it is at least width characters long.
std::string zeroPad(int32_t number, int32_t width);

class cClock : public cView {
public:
    uint32_t lastTick = 0;    // the millisecond clock at the last repaint request
    const cFont* font = nullptr;

    // Registers with the desktop's idle list; the desktop must exist.
    cClock(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~cClock() override;

    void idle() override;
    void draw() override;
};

// The indicators' look: the status colour with the bracketed text centred on it.
void drawIndicator(cView* view, const cFont* font, const std::string& text);
