// The drawing operations of cView: each clips against the view, climbs to the
// owner with its origin added, and writes pixels into the screen buffer at the root.
#include <algorithm>
#include <cstring>

#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/glyphink.h"
#include "graphics/image.h"
#include "ui/group.h"
#include "ui/view.h"

namespace {

// The part of the screen buffer that the root may write: the root's extent,
// with its width as the row length, cut to the rows that the buffer holds.
using tRoot = cInkArea;

tRoot rootArea(const cView* root) {
    tRoot r;
    if (!screenBuffer) return r;
    r.stride = static_cast<int64_t>(root->extentX) + 1;
    if (r.stride <= 0) return r;
    const int64_t total = static_cast<int64_t>(screenWidth()) * screenHeight();
    r.pixels = screenBuffer;
    r.maxX = root->extentX;
    r.maxY = std::min<int64_t>(root->extentY, total / r.stride - 1);
    return r;
}

uint16_t* pixelAt(const tRoot& r, int64_t x, int64_t y) { return r.pixels + y * r.stride + x; }

// The window glass: the pixel scaled up by 255 / level and or-ed with the tint
// colour scaled by 255 / (255 - level), each channel cut to 8 bits.
uint16_t tintPixel(uint16_t p, uint16_t c, uint8_t level) {
    // Levels 0 and 255 would divide by zero; the program only uses 40.
    const uint32_t l = std::clamp<uint32_t>(level, 1, 254);
    const uint32_t d = 255 - l;
    const uint32_t tr = ((c >> 11) & 31) * 255 / d;
    const uint32_t tg = ((c >> 6) & 31) * 255 / d;
    const uint32_t tb = (c & 31) * 255 / d;
    const uint32_t nr = ((((p >> 11) & 31) * 255 / l) | tr) & 0xFF;
    const uint32_t ng = ((((p >> 6) & 31) * 255 / l) | tg) & 0xFF;
    const uint32_t nb = (((p & 31) * 255 / l) | tb) & 0xFF;
    return static_cast<uint16_t>(((ng * 63 / 255) << 5) + (nb * 31 / 255) + ((nr * 31 / 255) << 11));
}

// fillRect and tintRect share their clipping: both corners into the view, at every level.
void paintRect(cView* v, int64_t left, int64_t top, int64_t right, int64_t bottom, uint16_t colour, bool tint,
               uint8_t level) {
    for (;;) {
        left = std::max<int64_t>(left, 0);
        top = std::max<int64_t>(top, 0);
        right = std::min<int64_t>(right, v->extentX);
        bottom = std::min<int64_t>(bottom, v->extentY);
        if (right < left || bottom < top) return;
        if (!v->owner) break;
        left += v->originX;
        right += v->originX;
        top += v->originY;
        bottom += v->originY;
        v = v->owner;
    }
    const tRoot root = rootArea(v);
    right = std::min(right, root.maxX);
    bottom = std::min(bottom, root.maxY);
    for (int64_t y = top; y <= bottom; ++y) {
        uint16_t* row = pixelAt(root, 0, y);
        for (int64_t x = left; x <= right; ++x) row[x] = tint ? tintPixel(row[x], colour, level) : colour;
    }
}

// drawImagePart and copyImagePart: the rectangle is placed on the picture at (sx, sy).
void paintImage(cView* v, int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t sx, int64_t sy,
                const cImage* picture, bool transparent) {
    if (!picture || !picture->pixels) return;
    for (;;) {
        if (left > v->extentX || top > v->extentY || right < 0 || bottom < 0) return;
        if (left < 0) {
            sx -= left;
            left = 0;
        }
        if (top < 0) {
            sy -= top;
            top = 0;
        }
        right = std::min<int64_t>(right, v->extentX);
        bottom = std::min<int64_t>(bottom, v->extentY);
        if (right - left + 1 <= 0 || bottom < top) return;
        if (!v->owner) break;
        left += v->originX;
        right += v->originX;
        top += v->originY;
        bottom += v->originY;
        v = v->owner;
    }
    const tRoot root = rootArea(v);
    bottom = std::min(bottom, root.maxY);
    const int64_t w = picture->width;
    const int64_t h = picture->height;
    // The callers keep the source area inside the picture; reads outside it are skipped all the same.
    for (int64_t y = top; y <= bottom; ++y) {
        const int64_t srcRow = sy + y - top;
        if (srcRow < 0 || srcRow >= h) continue;
        const uint16_t* src = picture->pixels + srcRow * w;
        uint16_t* dst = pixelAt(root, 0, y);
        if (transparent) {
            for (int64_t x = left; x <= right; ++x) {
                const int64_t srcCol = sx + x - left;
                if (srcCol < 0 || srcCol >= w) continue;
                if (src[srcCol] != 0) dst[x] = src[srcCol];
            }
        } else {
            const int64_t count = std::min(right - left + 1, w - sx);
            if (sx < 0 || count <= 0) continue;
            std::memcpy(dst + left, src + sx, static_cast<size_t>(count) * sizeof(uint16_t));
        }
    }
}

}  // namespace

void cView::fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour) {
    paintRect(this, left, top, right, bottom, colour, false, 0);
}

void cView::tintRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour, uint8_t level) {
    paintRect(this, left, top, right, bottom, colour, true, level);
}

// A line that reaches the last column stops one pixel short of it: the length
// is cut to extentX - x, not extentX - x + 1. Kept on purpose: pages and
// pictures were laid out against it.
void cView::hLine(int32_t x0, int32_t y0, int32_t length0, uint16_t colour) {
    cView* v = this;
    int64_t x = x0, y = y0, length = length0;
    for (;;) {
        x = std::max<int64_t>(x, 0);
        y = std::max<int64_t>(y, 0);
        if (x + length > v->extentX) length = v->extentX - x;
        if (y > v->extentY || length < 0) return;
        if (!v->owner) break;
        x += v->originX;
        y += v->originY;
        v = v->owner;
    }
    const tRoot root = rootArea(v);
    if (y > root.maxY) return;
    uint16_t* row = pixelAt(root, 0, y);
    for (int64_t i = x; i < x + length && i <= root.maxX; ++i) row[i] = colour;
}

void cView::vLine(int32_t x0, int32_t y0, int32_t length0, uint16_t colour) {
    cView* v = this;
    int64_t x = x0, y = y0, length = length0;
    for (;;) {
        x = std::max<int64_t>(x, 0);
        y = std::max<int64_t>(y, 0);
        if (y + length > v->extentY) length = v->extentY - y;
        if (x > v->extentX || length < 0) return;
        if (!v->owner) break;
        x += v->originX;
        y += v->originY;
        v = v->owner;
    }
    const tRoot root = rootArea(v);
    if (x > root.maxX) return;
    for (int64_t i = y; i < y + length && i <= root.maxY; ++i) *pixelAt(root, x, i) = colour;
}

// Built from the four clipped lines, so a frame around the whole extent lacks
// its bottom-right pixel.
void cView::frameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour) {
    hLine(left, top, right - left + 1, colour);
    hLine(left, bottom, right - left + 1, colour);
    vLine(left, top, bottom - top + 1, colour);
    vLine(right, top, bottom - top + 1, colour);
}

void cView::drawImage(int32_t left, int32_t top, int32_t right, int32_t bottom, const cImage* picture) {
    paintImage(this, left, top, right, bottom, 0, 0, picture, true);
}

void cView::drawImagePart(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sx, int32_t sy,
                          const cImage* picture) {
    paintImage(this, left, top, right, bottom, sx, sy, picture, true);
}

void cView::copyImage(int32_t left, int32_t top, int32_t right, int32_t bottom, const cImage* picture) {
    paintImage(this, left, top, right, bottom, 0, 0, picture, false);
}

void cView::copyImagePart(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sx, int32_t sy,
                          const cImage* picture) {
    paintImage(this, left, top, right, bottom, sx, sy, picture, false);
}

// The cell must fit into the height of the view and of every owner, or the
// character is not drawn at all; horizontally only its left column is tested,
// so a character that starts inside is drawn whole and cut by the screen edge.
cGlyph* cView::writeChar(int32_t x0, int32_t y0, uint8_t code, const cFont* font, uint16_t colour) {
    if (!font) return nullptr;
    cView* v = this;
    int64_t x = x0, y = y0;
    for (;;) {
        if (x < 0 || y < 0 || y + font->height > v->extentY || x > v->extentX) return nullptr;
        if (!v->owner) break;
        x += v->originX;
        y += v->originY;
        v = v->owner;
    }
    cGlyph* glyph = fontGlyph(font, code);
    if (!glyph) return nullptr;
    fillGlyphInk(rootArea(v), x, y, *textGlyphInk(fontInk(font), font, code), font->height, colour);
    if (font->style & fsUnderlined)
        v->hLine(static_cast<int32_t>(x), static_cast<int32_t>(y + font->height - 1), glyph->width, colour);
    return glyph;
}

// A character that is not drawn (outside the view) still takes its measured room,
// so the rest of a text that starts off the left edge stays in its place.
// The tests of writeChar are made once for the whole text: the row against
// every level's height, the left column as a range of x that every level allows.
void cView::writeText(int32_t x, int32_t y, const char* text, const cFont* font, uint16_t colour) {
    if (!text) return;
    if (!font) return;  // writeChar draws nothing and no glyph gives room
    bool rowFits = true;
    int64_t lowest = INT64_MIN, highest = INT64_MAX;  // the x in this view's terms that every level takes
    int64_t offsetX = 0, rowY = y;                    // this view's origin in the root's terms, the row there
    cView* v = this;
    for (;;) {
        if (rowY < 0 || rowY + font->height > v->extentY) rowFits = false;
        lowest = std::max<int64_t>(lowest, -offsetX);
        highest = std::min<int64_t>(highest, static_cast<int64_t>(v->extentX) - offsetX);
        if (!v->owner) break;
        offsetX += v->originX;
        rowY += v->originY;
        v = v->owner;
    }
    const tRoot root = rowFits ? rootArea(v) : tRoot{};
    // A text that is not drawn is only measured.
    cFontInk* fontRuns = rowFits ? fontInk(font) : nullptr;
    for (const char* p = text; *p; ++p) {
        const uint8_t code = static_cast<uint8_t>(*p);
        const cGlyphInk* ink = fontRuns ? glyphInk(fontRuns, code) : nullptr;
        const cGlyph* glyph = ink ? ink->glyph : fontGlyph(font, code);
        if (!glyph) continue;
        if (rowFits && x >= lowest && x <= highest) {
            fillGlyphInk(root, x + offsetX, rowY, ink ? *ink : *looseGlyphInk(font, code), font->height, colour);
            if (font->style & fsUnderlined)
                v->hLine(static_cast<int32_t>(x + offsetX), static_cast<int32_t>(rowY + font->height - 1), glyph->width,
                         colour);
        }
        x += glyph->width;
    }
}
