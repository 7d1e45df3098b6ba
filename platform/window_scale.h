// Where the frame stands in a window of another size, and the window's
// picture drawn from it: the same rule for the SDL window and the headless
// twin (KELMO_WINDOW=WxH), so that what a test sees headless is what the
// window shows.
//
// Pixel-perfect (the default): in a window at least as large as the frame,
// the largest whole multiple that fits, centred, every frame pixel a solid
// block, the rest black. Smooth (F10), and always in a window smaller than
// the frame: the largest size that keeps the frame's aspect, centred, drawn
// by a whole-multiple upscale followed by a linear filter, so that edges stay
// sharp and no column of the frame is dropped.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dirty_region.h"

namespace platform {

// F10, which switches the window between pixel-perfect and smooth.
constexpr uint8_t smoothKeyScanCode = 0x44;

class cWindowScale {
public:
    // Places a frame of frameW x frameH in a window of windowW x windowH.
    void place(int frameW, int frameH, int windowW, int windowH, bool smoothAsked);

    // The window's size, as given to place.
    int windowWidth() const { return windowW; }
    int windowHeight() const { return windowH; }
    // The frame's rectangle in the window.
    int left() const { return x; }
    int top() const { return y; }
    int width() const { return w; }
    int height() const { return h; }
    // Smooth: asked for, or forced by a window smaller than the frame.
    bool smooth() const { return filtered; }
    // The whole multiple of a pixel-perfect placement; 0 when smooth.
    int multiple() const { return filtered ? 0 : n; }
    // The frame shown as it is, pixel for pixel in a window of its size.
    bool oneToOne() const { return !filtered && n == 1 && windowW == frameW && windowH == frameH; }

    // The frame pixel under a window pixel; false on the black border.
    bool toFrame(int wx, int wy, int& fx, int& fy) const;
    // The window pixel at the centre of a frame pixel.
    void toWindow(int fx, int fy, int& wx, int& wy) const;

    // Draws the window pixels that the frame's area reaches into `window`
    // (windowW x windowH 5-6-5 pixels) from `frame`; returns that rectangle
    // of the window (empty, right < left, when it reaches none).
    tArea draw(const uint16_t* frame, uint16_t* window, const tArea& area) const;
    // The whole window: the frame and its black border.
    void drawAll(const uint16_t* frame, uint16_t* window) const;

private:
    // For each window column (or row) of the frame's rectangle: the two
    // frame columns it takes from and the second one's weight (0-256).
    struct tTap {
        int first, second, weight;
    };
    static std::vector<tTap> taps(int frameSize, int shownSize);

    int frameW = 0, frameH = 0, windowW = 0, windowH = 0;
    int x = 0, y = 0, w = 0, h = 0, n = 1;
    bool filtered = false;
    std::vector<tTap> columns, rows;
};

}  // namespace platform

namespace platform {

// The scaling the reader chose last (F10): true for smooth. Kept in the state
// folder; pixel-perfect when nothing is kept.
bool smoothScalingKept();
void keepSmoothScaling(bool smooth);

}  // namespace platform
