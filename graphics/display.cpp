// The display over the platform's frame. The frame stands where video memory
// stood: presenting copies rows of the screen buffer into it, and only the
// mouse pointer is written into it directly. The pointer and the report path
// lie elsewhere and meet the display through the hooks they install.
#include "graphics/display.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "graphics/font.h"
#include "platform/platform.h"
#include "platform/written_blocks.h"

uint16_t* screenBuffer = nullptr;

namespace {
bool graphicsMode = false;
int32_t maxX = 0;
int32_t maxY = 0;
tPointerHook hidePointer = nullptr;
tPointerHook showPointer = nullptr;
tPointerHook releasePointer = nullptr;

void pointerOff() {
    if (hidePointer) hidePointer();
}
void pointerOn() {
    if (showPointer) showPointer();
}

// What a report does to the screen: the pointer goes, then the mode.
void releasePointerForReport() {
    if (releasePointer) releasePointer();
}
bool leaveGraphicsForReport() {
    const bool was = graphicsMode;
    if (was) restoreTextMode();
    return was;
}
void installReportHooks() { setReportHooks(releasePointerForReport, leaveGraphicsForReport); }

// The screen buffer, black and mapped at once: the first present reads all
// of it and the first drawings write all of it, and a page left unmapped
// would be mapped twice, once for that read and again for the writing.
uint16_t* blackBuffer(size_t count) {
    return static_cast<uint16_t*>(platform::allocateWritten(count, sizeof(uint16_t), true));
}

// Clips a rectangle to the screen; false when nothing is left.
bool clipToScreen(cRect& r) {
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > maxX) r.right = maxX;
    if (r.bottom > maxY) r.bottom = maxY;
    return r.left <= r.right && r.top <= r.bottom;
}
}  // namespace

void setPointerHooks(tPointerHook hide, tPointerHook show, tPointerHook release) {
    hidePointer = hide;
    showPointer = show;
    releasePointer = release;
    // A pointer can be up before the mode (the cursors need only the archive).
    installReportHooks();
}

bool isGraphicsMode() { return graphicsMode; }
int32_t screenWidth() { return maxX + 1; }
int32_t screenHeight() { return maxY + 1; }
int32_t screenMaxX() { return maxX; }
int32_t screenMaxY() { return maxY; }

void openDisplay(uint16_t mode) {
    if (graphicsMode) return;
    installReportHooks();
    loadFonts();
    logLine("Fonts loaded");
    int32_t w = 0, h = 0;
    switch (mode) {
        case vmMode640: w = 640, h = 480; break;
        case vmMode800: w = 800, h = 600; break;
        case vmMode1024: w = 1024, h = 768; break;
        default: break;
    }
    if (w == 0 || !platform::videoOpen(w, h)) reportFatal("Can't switch to VESA mode");
    maxX = w - 1;
    maxY = h - 1;
    screenBuffer = blackBuffer(static_cast<size_t>(w) * h);
    logLine("VESA mode set");
    if (screenBuffer) {
        logLine("Screen buffer allocated");
        graphicsMode = true;
    } else {
        logLine("Error allocationg screen buffer");
        // Nothing can be drawn without the buffer.
        graphicsMode = true;
        reportFatal("Out of memory");
    }
}

void restoreTextMode() {
    if (!graphicsMode) return;
    platform::videoClose();
    platform::freeWritten(screenBuffer);
    screenBuffer = nullptr;
    freeFonts();
    graphicsMode = false;
}

void presentRow(int32_t left, int32_t y, int32_t right, const uint16_t* pixels) {
    uint16_t* frame = platform::videoFrame();
    if (!frame || right < left) return;
    std::memcpy(frame + static_cast<size_t>(y) * screenWidth() + left, pixels,
                static_cast<size_t>(right - left + 1) * sizeof(uint16_t));
}

void presentAll() {
    if (!graphicsMode) return;
    uint16_t* frame = platform::videoFrame();
    if (!frame) return;
    pointerOff();
    std::memcpy(frame, screenBuffer, static_cast<size_t>(screenWidth()) * screenHeight() * sizeof(uint16_t));
    pointerOn();
    platform::videoUpdate(0, 0, maxX, maxY);
}

void presentRect(cRect rect) {
    if (!graphicsMode) return;
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right > maxX) rect.right = maxX;
    if (rect.bottom > maxY) rect.bottom = maxY;
    if (rect.left == 0 && rect.top == 0 && rect.right == maxX && rect.bottom == maxY) {
        presentAll();
        return;
    }
    if (rect.left > rect.right || rect.top > rect.bottom) return;
    pointerOff();
    for (int32_t y = rect.top; y <= rect.bottom; ++y)
        presentRow(rect.left, y, rect.right, screenBuffer + static_cast<size_t>(y) * screenWidth() + rect.left);
    pointerOn();
    platform::videoUpdate(rect.left, rect.top, rect.right, rect.bottom);
}

void putPixels(cRect rect, const uint16_t* pixels) {
    if (!graphicsMode || !pixels) return;
    const int32_t rowLength = rect.right - rect.left + 1;
    const cRect whole = rect;
    if (!clipToScreen(rect)) return;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        const uint16_t* src = pixels + static_cast<size_t>(y - whole.top) * rowLength + (rect.left - whole.left);
        std::memcpy(screenBuffer + static_cast<size_t>(y) * screenWidth() + rect.left, src,
                    static_cast<size_t>(rect.right - rect.left + 1) * sizeof(uint16_t));
    }
}

void getPixels(cRect rect, uint16_t* pixels) {
    if (!graphicsMode || !pixels) return;
    const int32_t rowLength = rect.right - rect.left + 1;
    const cRect whole = rect;
    if (!clipToScreen(rect)) return;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        uint16_t* dst = pixels + static_cast<size_t>(y - whole.top) * rowLength + (rect.left - whole.left);
        std::memcpy(dst, screenBuffer + static_cast<size_t>(y) * screenWidth() + rect.left,
                    static_cast<size_t>(rect.right - rect.left + 1) * sizeof(uint16_t));
    }
}

void putPixelsToScreen(cRect rect, const uint16_t* pixels, bool skipZero) {
    if (!graphicsMode || !pixels) return;
    uint16_t* frame = platform::videoFrame();
    if (!frame) return;
    const int32_t rowLength = rect.right - rect.left + 1;
    const cRect whole = rect;
    if (!clipToScreen(rect)) return;
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
        const uint16_t* src = pixels + static_cast<size_t>(y - whole.top) * rowLength;
        uint16_t* dst = frame + static_cast<size_t>(y) * screenWidth();
        for (int32_t x = rect.left; x <= rect.right; ++x) {
            uint16_t p = src[x - whole.left];
            if (!skipZero || p != 0) dst[x] = p;
        }
    }
    platform::videoUpdate(rect.left, rect.top, rect.right, rect.bottom);
}
