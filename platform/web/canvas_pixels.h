// The canvas's pixels: the frame's 5-6-5 pixels as the RGBA bytes an
// ImageData holds (R, G, B, 255 in memory), each part widened by repeating
// its top bits, as the window and the PNG snapshots widen them. Done in the
// program rather than by the page, which then only puts the bytes on.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

class cCanvasPixels {
public:
    // The w x h rectangle at (left, top) of a frame `stride` pixels wide, row
    // after row; what data() points at until the next call.
    void take(const uint16_t* frame, int stride, int left, int top, int w, int h);
    const uint32_t* data() const { return pixels.data(); }

private:
    std::vector<uint32_t> pixels;
};

}  // namespace platform
