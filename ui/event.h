// The input record, its classes and codes, the two polls, and message().
#pragma once
#include <cstdint>
#include <cstring>

class cView;
class cDesktop;

enum : uint16_t {
    evNothing = 0x0000,
    evMouseDown = 0x0001,
    evMouseUp = 0x0002,
    evMouseMove = 0x0004,
    evMouse = 0x000F,
    evKeyDown = 0x0010,
    evCommand = 0x0100,
    evBroadcast = 0x0200,
};

enum : uint16_t {
    cmOK = 1,
    cmCancel = 2,
    cmYes = 3,
    cmNo = 4,
    cmQuit = 5,
    cmFocused = 6,
    cmUnfocused = 7,
    cmValueChanged = 8,
};

// Extended key codes (scan code in the high byte).
enum : uint16_t {
    kbAltX = 0x2D00,
    kbUp = 0x4800,
    kbPgUp = 0x4900,
    kbDown = 0x5000,
    kbPgDn = 0x5100,
    // Keys of the text field and the reading keys.
    kbHome = 0x4700,
    kbLeft = 0x4B00,
    kbRight = 0x4D00,
    kbEnd = 0x4F00,
    kbDel = 0x5300,
    kbF3 = 0x3D00,
    kbAltLeft = 0x9B00,
    kbAltRight = 0x9D00,
    // The PC keyboard gives Shift-Space as a plain blank; the platform reports
    // it as 0 and the space bar's scan code, which no other key gives.
    kbShiftSpace = 0x3900,
};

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

void pollMouse(cEvent& event);
void pollKeyboard(cEvent& event);
void getMousePosition(int32_t& x, int32_t& y);
void clearEvent(cEvent& event);
void* message(cView* receiver, uint16_t what, uint16_t command, void* info);

// The one desktop, or none before it is built and after it is destroyed.
cDesktop* theDesktop();
void setTheDesktop(cDesktop* desktop);
