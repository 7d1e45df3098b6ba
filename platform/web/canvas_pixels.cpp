#include "platform/web/canvas_pixels.h"

#include <cstddef>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace platform {
namespace {

// One 5-6-5 pixel's RGBA word. Little-endian: the word's low byte is R.
uint32_t rgbaOf(uint32_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | (((b << 3) | (b >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((r << 3) | (r >> 2));
}

// A row of n pixels. With the browser's vector instructions eight pixels go
// at a time, their parts widened side by side (some four times quicker than
// a look-up table of the 65536 words, which the row's pixels scatter over).
void takeRow(const uint16_t* from, uint32_t* to, int n) {
    int x = 0;
#ifdef __wasm_simd128__
    const v128_t low5 = wasm_i16x8_splat(31), low6 = wasm_i16x8_splat(63), alpha = wasm_i16x8_splat(-256);
    for (; x + 8 <= n; x += 8) {
        const v128_t p = wasm_v128_load(from + x);
        const v128_t r = wasm_u16x8_shr(p, 11);
        const v128_t g = wasm_v128_and(wasm_u16x8_shr(p, 5), low6);
        const v128_t b = wasm_v128_and(p, low5);
        const v128_t r8 = wasm_v128_or(wasm_i16x8_shl(r, 3), wasm_u16x8_shr(r, 2));
        const v128_t g8 = wasm_v128_or(wasm_i16x8_shl(g, 2), wasm_u16x8_shr(g, 4));
        const v128_t b8 = wasm_v128_or(wasm_i16x8_shl(b, 3), wasm_u16x8_shr(b, 2));
        // R, G in each pixel's low half-word, B and 255 in its high one.
        const v128_t rg = wasm_v128_or(r8, wasm_i16x8_shl(g8, 8));
        const v128_t ba = wasm_v128_or(b8, alpha);
        wasm_v128_store(to + x, wasm_i16x8_shuffle(rg, ba, 0, 8, 1, 9, 2, 10, 3, 11));
        wasm_v128_store(to + x + 4, wasm_i16x8_shuffle(rg, ba, 4, 12, 5, 13, 6, 14, 7, 15));
    }
#endif
    for (; x < n; ++x) to[x] = rgbaOf(from[x]);
}

}  // namespace

void cCanvasPixels::take(const uint16_t* frame, int stride, int left, int top, int w, int h) {
    // The buffer only grows: a smaller rectangle after a larger one (the
    // status line after a page) neither gives it back nor clears it anew.
    const size_t n = static_cast<size_t>(w) * h;
    if (pixels.size() < n) pixels.resize(n);
    uint32_t* to = pixels.data();
    for (int y = 0; y < h; ++y, to += w) takeRow(frame + static_cast<size_t>(top + y) * stride + left, to, w);
}

}  // namespace platform
