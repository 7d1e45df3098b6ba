// cTimer: the tick and the elapsed time as of the last tick.
#include "ui/timer.h"

#include "graphics/font.h"
#include "platform/platform.h"
#include "ui/clock.h"
#include "ui/desktop.h"

cTimer::cTimer(int32_t left, int32_t top, int32_t right, int32_t bottom) : cView(left, top, right, bottom) {
    name = newString("Timer");
    idlePriority = 2;
    registerIdle(this);
    lastTick = platform::clockMs();
    startTime = lastTick;
    font = findFont("System", 16, 0);
}

cTimer::~cTimer() { unregisterIdle(this); }

void cTimer::idle() {
    const uint32_t now = platform::clockMs();
    if (now - lastTick > 500) {
        lastTick = now;
        drawView();
    }
}

// The time shown is that of the last tick; hours are not limited to two digits.
void cTimer::draw() {
    const uint32_t e = lastTick - startTime;
    const auto a = static_cast<int32_t>(e / 3600000);
    const auto b = static_cast<int32_t>((e / 60000) % 60);
    const auto c = static_cast<int32_t>((e / 1000) % 60);
    drawIndicator(this, font, "[" + zeroPad(a, 2) + ":" + zeroPad(b, 2) + ":" + zeroPad(c, 2) + "]");
}
