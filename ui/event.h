// The input record, the two polls that fill it, and message().
//
// Rules for every call here:
//  - The constants (ev, cm, kb) are in ui/constants.h.
//  - A poll leaves `what` at evNothing when it has nothing; it never waits.
//  - Keys come before the mouse: the desktop polls the keyboard first and
//    the mouse only when no key was waiting.
#pragma once
#include <cstdint>
#include <cstring>

#include "ui/constants.h"

class cView;
class cDesktop;

// The 12-byte input record. The two bytes after `what` are the button, the
// character and scan code, or the command; the last eight bytes are x and y of
// a mouse event or the `info` pointer of a command or broadcast. A pointer is
// eight bytes on this machine, so `info` covers y as well as x.
struct cEvent {
    uint16_t what = evNothing;
    union {
        uint16_t keyCode;
        uint16_t command;
        struct {
            uint8_t charCode;
            uint8_t scanCode;
        };
        uint8_t button;
    };
    union {
        struct {
            int32_t x;
            int32_t y;
        };
        unsigned char infoBytes[8];
    };

    cEvent() : keyCode(0), x(0), y(0) {}
    void* info() const {
        void* p;
        std::memcpy(&p, infoBytes, sizeof p);
        return p;
    }
    void setInfo(void* p) { std::memcpy(infoBytes, &p, sizeof p); }
};
static_assert(sizeof(cEvent) == 12, "the input record is 12 bytes");

// Mouse state shared with the cursors.
extern bool mousePresent;
extern int32_t mouseX;
extern int32_t mouseY;
extern uint16_t lastButtons;

// A change of the mouse since the last poll: evMouseDown or evMouseUp for a
// button that changed (1 left, 2 right in `button`; a release is reported
// before a press of the same poll), else evMouseMove for a new position;
// x and y always hold the position, and the pointer follows it. Nothing
// without a mouse.
void pollMouse(cEvent& event);
// A waiting key as evKeyDown: the character in the low byte, or 0 and the
// scan code in the high byte for an extended key.
void pollKeyboard(cEvent& event);
// Where the pointer is, as the last poll saw it.
void getMousePosition(int32_t& x, int32_t& y);
// The event has been handled: `what` becomes evNothing, which stops its
// offer to further views.
void clearEvent(cEvent& event);
// Hands a command or broadcast (what) to receiver's handleEvent at once and
// returns the event's info afterwards, which a handler may have replaced
// with an answer. None, and nothing done, for no receiver.
void* message(cView* receiver, uint16_t what, uint16_t command, void* info);
