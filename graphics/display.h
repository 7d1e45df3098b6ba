// The 16-bit display: mode switch, the off-screen screen buffer and the copies
// between pixel blocks, the screen buffer and the presented frame.
#pragma once
#include <cstdint>

#include "graphics/rect.h"

// Mode numbers as the command line chooses them.
enum : uint16_t { vmMode640 = 0x111, vmMode800 = 0x114, vmMode1024 = 0x117 };

// Packs 8-bit red, green and blue into a 5-6-5 pixel, each division truncating.
constexpr uint16_t packColour(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r * 31 / 255) << 11) + ((g * 63 / 255) << 5) + b * 31 / 255);
}

// Loads the fonts, opens the mode and allocates the screen buffer.
void openDisplay(uint16_t mode);
// Back to text mode: closes the frame, frees the screen buffer and the fonts.
void restoreTextMode();
bool isGraphicsMode();
int32_t screenWidth();
int32_t screenHeight();
int32_t screenMaxX();
int32_t screenMaxY();

// width x height pixels, row after row from the top; none outside graphics mode.
extern uint16_t* screenBuffer;

void presentAll();
void presentRect(cRect rect);
void presentRow(int32_t left, int32_t y, int32_t right, const uint16_t* pixels);
void putPixels(cRect rect, const uint16_t* pixels);
void getPixels(cRect rect, uint16_t* pixels);
void putPixelsToScreen(cRect rect, const uint16_t* pixels, bool skipZero);

// The mouse pointer's part in presenting, installed by the pointer (the
// display does not know it otherwise): hide before rows of the screen buffer
// are copied into the frame and show after, so that the pointer stays on top;
// release frees the pointer and its cursors when a fatal report ends the
// graphics mode. Any may be none.
using tPointerHook = void (*)();
void setPointerHooks(tPointerHook hide, tPointerHook show, tPointerHook release);
