// Polling the mouse and the keyboard into events, and synchronous messages.
#include "ui/event.h"

#include "platform/platform.h"
#include "ui/cursor.h"
#include "ui/view.h"

// Turns the state of the mouse and the keyboard into at most one event per poll, and hands
// commands to a view directly, with no queue between. The position and button bits kept here are
// those of the earlier polls, so pollMouse can tell a change from a button held down or a pointer
// at rest.
bool mousePresent = false;
int32_t mouseX = 0;
int32_t mouseY = 0;
uint16_t lastButtons = 0;

void pollMouse(cEvent& event) {
    event.what = evNothing;
    if (!mousePresent) return;
    int x = 0, y = 0;
    uint16_t b = 0;
    platform::mouseState(x, y, b);
    event.x = static_cast<int32_t>(static_cast<uint16_t>(x));
    event.y = static_cast<int32_t>(static_cast<uint16_t>(y));
    event.scanCode = 0;
    if ((b & 1) && !(lastButtons & 1)) {
        event.what = evMouseDown;
        event.button = 1;
        lastButtons |= 1;
    }
    if ((b & 2) && !(lastButtons & 2)) {
        event.what = evMouseDown;
        event.button = 2;
        lastButtons |= 2;
    }
    if (!(b & 1) && (lastButtons & 1)) {
        event.what = evMouseUp;
        event.button = 1;
        lastButtons &= ~1u;
    }
    if (!(b & 2) && (lastButtons & 2)) {
        event.what = evMouseUp;
        event.button = 2;
        lastButtons &= ~2u;
    }
    if (event.x != mouseX || event.y != mouseY) {
        // The pointer comes off the frame while mouseX and mouseY still hold its old place, and is
        // drawn again at the new one. A button event in the same poll keeps its type.
        hideCursor();
        mouseX = event.x;
        mouseY = event.y;
        showCursor();
        if (event.what == evNothing) event.what = evMouseMove;
    }
}

void pollKeyboard(cEvent& event) {
    event.what = evNothing;
    if (!platform::keyWaiting()) return;
    int c = platform::keyRead();
    // A first read of 0 announces an extended key, whose scan code takes a second read.
    int s = c == 0 ? platform::keyRead() : 0;
    event.what = evKeyDown;
    event.charCode = static_cast<uint8_t>(c);
    event.scanCode = static_cast<uint8_t>(s);
}

void getMousePosition(int32_t& x, int32_t& y) {
    x = mouseX;
    y = mouseY;
}

void clearEvent(cEvent& event) { event.what = evNothing; }

void* message(cView* receiver, uint16_t what, uint16_t command, void* info) {
    if (!receiver) return nullptr;
    cEvent event;
    event.what = what;
    event.command = command;
    event.setInfo(info);
    receiver->handleEvent(event);
    // clearEvent changes only the type, so info comes back even from a handler that cleared the
    // event.
    return event.info();
}
