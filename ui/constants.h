// Colours and button flags shared by the framework's controls and the application.
#pragma once
#include <cstdint>

// 5-6-5 pixels, packed from 8-bit red, green and blue as the display packs them.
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

// Button flags.
enum : uint8_t {
    bfToDesktop = 0x01,  // the command goes to the desktop instead of the owner
    bfOpaque = 0x10,     // an image button paints a background of its own
};
