// The one way text reaches the screen buffer: a glyph's ink runs (font.h)
// filled in the colour, cut to an area of the buffer. drawText and the views'
// writeChar and writeText all draw through it. Inline: text asks for it glyph
// after glyph.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/font.h"

// The pixels that may be written: columns 0..maxX and rows 0..maxY of rows
// `stride` pixels long from `pixels` on.
struct cInkArea {
    uint16_t* pixels = nullptr;
    int64_t stride = 0;
    int64_t maxX = -1;
    int64_t maxY = -1;
};

// n pixels from out on set to the colour (`four` is the colour four times).
// Text is made of short runs, so they are written four pixels at a time, the
// last four overlapping the ones before where n is not a multiple of four.
inline void fillInkRun(uint16_t* out, int64_t n, uint16_t colour, uint64_t four) {
    if (n >= 4) {
        uint16_t* const last = out + n - 4;
        for (; out < last; out += 4) std::memcpy(out, &four, sizeof four);
        std::memcpy(last, &four, sizeof four);
    } else {
        // One to three pixels: the first, the middle and the last cover them all.
        out[0] = colour;
        out[n >> 1] = colour;
        out[n - 1] = colour;
    }
}

// The glyph's ink with its cell's top left corner at (x, y) of the area,
// `height` rows high, cut by the area's four edges.
[[gnu::always_inline]] inline void fillGlyphInk(const cInkArea& area, int64_t x, int64_t y, const cGlyphInk& ink,
                                                int64_t height, uint16_t colour) {
    const int64_t width = ink.glyph->width;
    // The cell's rows and columns inside the area: [firstRow, rows) and [firstColumn, columns).
    const int64_t firstRow = y < 0 ? -y : 0;
    const int64_t firstColumn = x < 0 ? -x : 0;
    const int64_t rows = std::min<int64_t>(height, area.maxY - y + 1);
    const int64_t columns = std::min<int64_t>(width, area.maxX - x + 1);
    if (rows <= firstRow || columns <= firstColumn) return;
    // Where the cell's corner falls, which may lie before the area.
    const int64_t corner = y * area.stride + x;
    const uint64_t four = colour * UINT64_C(0x0001000100010001);
    const cInkRun* run = ink.runs;
    const cInkRun* const end = ink.runs + ink.count;
    if (firstRow == 0 && firstColumn == 0 && rows == height && columns == width) {
        // The whole cell is inside: every run as it is.
        uint16_t* const cell = area.pixels + corner;
        for (; run != end; ++run) fillInkRun(cell + run->row * area.stride + run->column, run->length, colour, four);
        return;
    }
    // Runs come top row first: the rows past the last inside end them.
    for (; run != end && run->row < rows; ++run) {
        if (run->row < firstRow) continue;
        const int64_t from = std::max<int64_t>(run->column, firstColumn);
        const int64_t to = std::min<int64_t>(run->column + run->length, columns);
        if (to > from) fillInkRun(area.pixels + (corner + run->row * area.stride + from), to - from, colour, four);
    }
}
