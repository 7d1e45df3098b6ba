// The 16-bit display: mode switch, the off-screen screen buffer and the copies
// between pixel blocks, the screen buffer and the presented frame.
//
// Rules for every call here:
//  - Views paint into the screen buffer; nothing reaches the monitor until it
//    is presented (presentAll, presentRect), which copies rows into the
//    platform's frame with the mouse pointer hidden and tells the platform
//    which rectangle changed.
//  - Rectangles have both corners inclusive and are clipped to the screen;
//    what is left of one outside it is ignored, an empty one does nothing.
//  - Outside graphics mode every call but openDisplay does nothing (the size
//    queries answer for the last mode).
//  - Failures go through the fatal report: a mode the platform refuses is
//    "Can't switch to VESA mode", a buffer that cannot be had "Out of memory".
#pragma once
#include <cstdint>

#include "graphics/rect.h"

// Mode numbers as the command line chooses them.
enum : uint16_t { vmMode640 = 0x111, vmMode800 = 0x114, vmMode1024 = 0x117 };

// Packs 8-bit red, green and blue into a 5-6-5 pixel, each division truncating.
constexpr uint16_t packColour(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r * 31 / 255) << 11) + ((g * 63 / 255) << 5) + b * 31 / 255);
}

// Loads the fonts, opens the mode (one of vmMode640, vmMode800, vmMode1024)
// and allocates the screen buffer, black; logs "Fonts loaded", "VESA mode
// set" and "Screen buffer allocated". In graphics mode already it does
// nothing. Another mode number, or a mode the platform cannot open, is fatal.
void openDisplay(uint16_t mode);
// Back to text mode: closes the frame, frees the screen buffer and the fonts.
// Does nothing in text mode.
void restoreTextMode();
bool isGraphicsMode();
// The mode's size in pixels, and its largest x and y (size - 1).
int32_t screenWidth();
int32_t screenHeight();
int32_t screenMaxX();
int32_t screenMaxY();

// width x height pixels, row after row from the top; none outside graphics mode.
extern uint16_t* screenBuffer;

// Copies the whole screen buffer to the frame and presents it.
void presentAll();
// Copies the rectangle of the screen buffer to the frame and presents it; the
// whole screen goes as presentAll.
void presentRect(cRect rect);
// Copies right - left + 1 pixels into row y of the frame from left on, as
// they are: no clipping, no pointer, not presented (presentRect's inner step).
void presentRow(int32_t left, int32_t y, int32_t right, const uint16_t* pixels);
// Copies a block of rect's size, row after row, into the screen buffer, or
// the screen buffer into it; the part outside the screen is left out (of the
// block as well: its rows keep their length).
void putPixels(cRect rect, const uint16_t* pixels);
void getPixels(cRect rect, uint16_t* pixels);
// Writes a block straight into the frame and presents the rectangle, with
// zero pixels left out when skipZero is set; the screen buffer is not
// touched. Only the mouse pointer draws this way.
void putPixelsToScreen(cRect rect, const uint16_t* pixels, bool skipZero);

// The mouse pointer's part in presenting, installed by the pointer (the
// display does not know it otherwise): hide before rows of the screen buffer
// are copied into the frame and show after, so that the pointer stays on top;
// release frees the pointer and its cursors when a fatal report ends the
// graphics mode. Any may be none.
using tPointerHook = void (*)();
void setPointerHooks(tPointerHook hide, tPointerHook show, tPointerHook release);
