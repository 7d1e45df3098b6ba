#include "platform/web/canvas_pixels.h"

#include <cstddef>

namespace platform {
namespace {

// Every 5-6-5 pixel's RGBA word, made at the first frame: a look-up is about
// three times quicker in WebAssembly than working the parts out per pixel.
const uint32_t* rgbaTable() {
    static std::vector<uint32_t> table;
    if (table.empty()) {
        table.resize(65536);
        for (uint32_t p = 0; p < 65536; ++p) {
            const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            // Little-endian: the word's low byte is R.
            table[p] = 0xFF000000u | (((b << 3) | (b >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((r << 3) | (r >> 2));
        }
    }
    return table.data();
}

}  // namespace

void cCanvasPixels::take(const uint16_t* frame, int stride, int left, int top, int w, int h) {
    const uint32_t* rgba = rgbaTable();
    pixels.resize(static_cast<size_t>(w) * h);
    uint32_t* to = pixels.data();
    for (int y = 0; y < h; ++y) {
        const uint16_t* from = frame + static_cast<size_t>(top + y) * stride + left;
        for (int x = 0; x < w; ++x) *to++ = rgba[from[x]];
    }
}

}  // namespace platform
