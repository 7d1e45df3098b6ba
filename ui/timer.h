// cTimer: the time since it was built in brackets, repainted from the idle list.
#pragma once
#include <cstdint>

#include "ui/view.h"

struct cFont;

class cTimer : public cView {
public:
    uint32_t lastTick = 0;   // the millisecond clock at the last repaint request
    uint32_t startTime = 0;  // the millisecond clock at construction
    const cFont* font = nullptr;

    // Registers with the desktop's idle list; the desktop must exist.
    cTimer(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~cTimer() override;

    void idle() override;
    void draw() override;
};
