// cClock: the tick, the time of day as text, and the indicator look shared with cTimer.
#include "ui/clock.h"

#include "core/collection.h"
#include "graphics/font.h"
#include "platform/platform.h"
#include "ui/constants.h"
#include "ui/desktop.h"

// Shows the time of day as bracketed text. The constructor puts the view on the idle list and the
// destructor takes it off; idle asks for a repaint once more than 500 ms have passed, and draw
// reads the time afresh, so a late tick never adds up to a wrong time.
std::string zeroPad(int32_t number, int32_t width) {
    // The sign counts towards the width: -5 at width 4 gives "00-5".
    std::string text = std::to_string(number);
    // Zeros go in front of everything, a minus sign included.
    if (static_cast<int64_t>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

void drawIndicator(cView* view, const cFont* font, const std::string& text) {
    view->fillRect(0, 0, view->extentX, view->extentY, panelColour);
    const int32_t height = font ? font->height : 0;
    const int32_t x = (view->extentX + 1 - textWidth(text.c_str(), font)) / 2;
    const int32_t y = (view->extentY + 1 - height) / 2 + 1;
    view->writeText(x, y, text.c_str(), font, indicatorColour);
}

cClock::cClock(int32_t left, int32_t top, int32_t right, int32_t bottom) : cView(left, top, right, bottom) {
    name = newString("Clock");
    idlePriority = 2;
    registerIdle(this);
    lastTick = platform::clockMs();
    font = findFont("System", 16, 0);
}

cClock::~cClock() { unregisterIdle(this); }

void cClock::idle() {
    const uint32_t now = platform::clockMs();
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFF00 to 0x100 is 512.
    if (now - lastTick > 500) {
        lastTick = now;
        drawView();
    }
}

void cClock::draw() {
    int h = 0, m = 0, s = 0;
    platform::timeOfDay(h, m, s);
    drawIndicator(this, font, "[" + zeroPad(h, 2) + ":" + zeroPad(m, 2) + ":" + zeroPad(s, 2) + "]");
}
