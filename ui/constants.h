// The constant families of the framework, gathered where a newcomer looks:
// event classes (ev), commands and broadcasts (cm), key codes (kb), view
// option bits (of), view state bits (sf), button flags (bf), and the colours
// shared by the controls and the application.
#pragma once
#include <cstdint>

// ---- event classes: cEvent::what ----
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

// ---- commands (evCommand) and broadcasts (evBroadcast): cEvent::command ----
// 1 to 4 end a dialog with that result; cmQuit ends the application's loop.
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

// ---- key codes: cEvent::keyCode of evKeyDown ----
// Extended keys: the scan code in the high byte, 0 in the low one.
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
    // Shift-Tab: 0 and the Tab key's scan code, as the BIOS gives it.
    kbShiftTab = 0x0F00,
};

// ---- view options (cView::options) and state (cView::state) ----
enum : uint32_t {
    ofCentreX = 0x01,      // centred across its owner when inserted
    ofCentreY = 0x02,      // centred down its owner when inserted
    ofSelectable = 0x04,   // can become the current view of its group
    ofTransparent = 0x10,  // paints nothing itself: drawView paints the owner
};

enum : uint32_t {
    sfSelected = 0x01,  // the current view of its group
    sfFocused = 0x02,   // on the path of the focus from the desktop
    sfVisible = 0x04,   // drawn and offered events
    sfModal = 0x08,     // running its own modal loop
};

// ---- colours: 5-6-5 pixels, packed from 8-bit red, green and blue as the
// display packs them ----
enum : uint16_t {
    accentColour = 0xFE20,     // (255, 200, 0): hot keys, focused titles, frames, scroll fill
    panelColour = 0x4285,      // (72, 84, 48): the status line and its indicators
    buttonColour = 0x000C,     // button face and scroll track
    inactiveColour = 0x7BCF,   // (125, 125, 125): titles of windows without the focus
    indicatorColour = 0xFE2D,  // clock and timer text
    linkColour = 0x001F,       // links, and the blue of the window tint
    whiteColour = 0xFFFF,
    blackColour = 0x0000,
};

// The glass of a window: tinted with this colour at this level.
enum : uint8_t { windowTintLevel = 40 };
enum : uint16_t { windowTintColour = 0x001F };

// ---- button flags ----
enum : uint8_t {
    bfToDesktop = 0x01,  // the command goes to the desktop instead of the owner
    bfOpaque = 0x10,     // an image button paints a background of its own
};
