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
#include <algorithm>
#include <cstddef>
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

    // The same on a window's picture of another pixel format: rows `pitch`
    // bytes apart from `window` on, each pixel a tPixel that colour() gives
    // for the 5-6-5 colour that the 5-6-5 picture has there.
    template <typename tPixel, typename tColour>
    tArea drawAs(const uint16_t* frame, uint8_t* window, size_t pitch, const tArea& area, tColour colour) const;
    template <typename tPixel, typename tColour>
    void drawAllAs(const uint16_t* frame, uint8_t* window, size_t pitch, tColour colour) const;

private:
    // For each window column (or row) of the frame's rectangle: the two
    // frame columns it takes from and the second one's weight (0-256).
    struct tTap {
        int first, second, weight;
    };
    static std::vector<tTap> taps(int frameSize, int shownSize);
    // a and b, 5-6-5, mixed with b's weight out of 256.
    static uint16_t mix(uint16_t a, uint16_t b, int weight) {
        if (weight == 0 || a == b) return a;
        const int keep = 256 - weight;
        const int r = (((a >> 11) & 31) * keep + ((b >> 11) & 31) * weight + 128) >> 8;
        const int g = (((a >> 5) & 63) * keep + ((b >> 5) & 63) * weight + 128) >> 8;
        const int bl = ((a & 31) * keep + (b & 31) * weight + 128) >> 8;
        return static_cast<uint16_t>(r << 11 | g << 5 | bl);
    }
    // The frame's area cut to the frame (`from`) and the window's rectangle
    // that its pixels reach (`to`); false when it reaches none.
    bool reach(const tArea& area, tArea& from, tArea& to) const;

    int frameW = 0, frameH = 0, windowW = 0, windowH = 0;
    int x = 0, y = 0, w = 0, h = 0, n = 1;
    bool filtered = false;
    std::vector<tTap> columns, rows;
};

template <typename tPixel, typename tColour>
tArea cWindowScale::drawAs(const uint16_t* frame, uint8_t* window, size_t pitch, const tArea& area,
                           tColour colour) const {
    tArea from, to;
    if (!reach(area, from, to)) return {0, 0, -1, -1};
    auto row = [window, pitch](int wy) { return reinterpret_cast<tPixel*>(window + static_cast<size_t>(wy) * pitch); };
    // Copies of what the loops read, which the pixels written cannot reach.
    const int k = n, left = from.left, right = from.right, x0 = x, y0 = y;
    if (!filtered) {
        // Each frame pixel a block of k x k: the block's first row drawn,
        // then copied. The usual multiples, one and two, go without an inner
        // loop, which at such counts costs more than the pixels it writes.
        const size_t count = static_cast<size_t>(to.right - to.left + 1);
        for (int fy = from.top; fy <= from.bottom; ++fy) {
            const uint16_t* source = frame + static_cast<size_t>(fy) * frameW;
            tPixel* const start = row(y0 + fy * k) + to.left;
            tPixel* out = start;
            if (k == 1) {
                for (int fx = left; fx <= right; ++fx) *out++ = colour(source[fx]);
            } else if (k == 2) {
                for (int fx = left; fx <= right; ++fx, out += 2) out[0] = out[1] = colour(source[fx]);
            } else {
                for (int fx = left; fx <= right; ++fx) {
                    const tPixel p = colour(source[fx]);
                    for (int i = 0; i < k; ++i) *out++ = p;
                }
            }
            for (int i = 1; i < k; ++i) std::copy_n(start, count, row(y0 + fy * k + i) + to.left);
        }
        return to;
    }
    const tTap* const columnTaps = columns.data();
    const tTap* const rowTaps = rows.data();
    for (int wy = to.top; wy <= to.bottom; ++wy) {
        const tTap ty = rowTaps[wy - y0];
        const uint16_t* upper = frame + static_cast<size_t>(ty.first) * frameW;
        const uint16_t* lower = frame + static_cast<size_t>(ty.second) * frameW;
        tPixel* out = row(wy);
        for (int wx = to.left; wx <= to.right; ++wx) {
            const tTap tx = columnTaps[wx - x0];
            const uint16_t a = mix(upper[tx.first], upper[tx.second], tx.weight);
            const uint16_t b = mix(lower[tx.first], lower[tx.second], tx.weight);
            out[wx] = colour(mix(a, b, ty.weight));
        }
    }
    return to;
}

template <typename tPixel, typename tColour>
void cWindowScale::drawAllAs(const uint16_t* frame, uint8_t* window, size_t pitch, tColour colour) const {
    for (int wy = 0; wy < windowH; ++wy)
        std::fill_n(reinterpret_cast<tPixel*>(window + static_cast<size_t>(wy) * pitch), windowW, colour(0));
    drawAs<tPixel>(frame, window, pitch, {0, 0, frameW - 1, frameH - 1}, colour);
}

}  // namespace platform

namespace platform {

// The scaling the reader chose last (F10): true for smooth. Kept in the state
// folder; pixel-perfect when nothing is kept.
bool smoothScalingKept();
void keepSmoothScaling(bool smooth);

}  // namespace platform
