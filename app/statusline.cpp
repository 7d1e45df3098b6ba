// cStatusLine.
#include "app/statusline.h"

#include <cstring>

#include "graphics/font.h"
#include "ui/clock.h"
#include "platform/platform.h"
#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/timer.h"

// Draws a band with a text at the left and keeps two child views, a clock and a timer, at the
// right. Each later text goes through setStatusText, which stores a copy and redraws. showBriefly
// also puts the view on the idle list, and idle() brings back "Ready" and leaves the list once the
// time is up.
cStatusLine::cStatusLine(cRect rect) : cGroup(rect.left, rect.top, rect.right, rect.bottom) {
    statusText = nullptr;
    insert(new cClock(extentX - 100, 2, extentX - 1, extentY - 2));
    insert(new cTimer(extentX - 200, 2, extentX - 101, extentY - 2));
    statusText = newString("Ready");
    statusFont = findFont("System", 16, 0);
}

cStatusLine::~cStatusLine() {
    if (brief) unregisterIdle(this);
    freeString(statusText);
    statusText = nullptr;
}

void cStatusLine::draw() {
    fillRect(0, 0, extentX, extentY, panelColour);
    if (statusText) writeText(10, 4, statusText, statusFont, whiteColour);
    cGroup::draw();
}

void cStatusLine::setStatusText(const char* text) {
    // Copying before freeing lets a caller pass statusText itself.
    char* copy = newString(text);
    freeString(statusText);
    statusText = copy;
    drawView();
}

void cStatusLine::showBriefly(const char* text, uint32_t ms) {
    // A call while a brief text still shows only restarts the time, so the view is registered
    // once.
    if (!brief) registerIdle(this);
    brief = true;
    briefFrom = platform::clockMs();
    briefFor = ms;
    setStatusText(text);
}

void cStatusLine::idle() {
    if (!brief || platform::clockMs() - briefFrom < briefFor) return;
    brief = false;
    unregisterIdle(this);
    setStatusText("Ready");
}

void loadingMessage(const char* name, char (&message)[statusMessageSize]) {
    static constexpr char head[] = "Loading page `";
    constexpr size_t headLength = sizeof head - 1;
    // With a head of 14 characters this is 64: a 70-character name is cut to 64, the apostrophe
    // lands at index 78 and the terminator at 79.
    const size_t room = statusMessageSize - headLength - 2;  // the apostrophe and the terminator
    size_t length = name ? std::strlen(name) : 0;
    if (length > room) length = room;
    std::memcpy(message, head, headLength);
    if (length) std::memcpy(message + headLength, name, length);
    message[headLength + length] = '\'';
    message[headLength + length + 1] = '\0';
}
