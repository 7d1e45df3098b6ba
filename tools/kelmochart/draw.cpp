// The canvas of kelmochart, its BMP (through the tools' writer) and its .sft
// fonts (through the reader's font reader).
#include "tools/kelmochart/draw.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "tools/common/bmp_writer.h"
#include "tools/common/font_file.h"

namespace chart {

// Loads bitmap fonts, paints flat shapes and text into one array of colours, and turns that array
// into an 8-bit BMP. A font must be loaded before it is drawn with; a failed load leaves its
// fields untouched. Painting ends in set or fill, which drop what falls outside the picture, so
// callers may pass coordinates beyond its edges. text and textWidth find glyphs through the same
// glyphOf, which keeps measured and drawn widths equal at scale 1. bmp collects its palette from
// the finished pixels, so it comes after the painting.
bool cSft::load(const std::string& path, std::string& error) {
    tools::tFontFile file;
    if (!tools::readFontFile(path, file, error)) return false;
    face = file.face;
    style = file.style;
    height = file.height;
    width = file.width;
    bits = std::move(file.bits);
    return true;
}

// The result indexes width and bits, so callers must test for -1 first.
int cSft::glyphOf(uint8_t code) const {
    if (width[code] >= 0) return code;
    if (width[0] >= 0) return 0;
    return -1;
}

int cSft::textWidth(const std::string& text) const {
    int w = 0;
    for (char ch : text) {
        int g = glyphOf(static_cast<uint8_t>(ch));
        if (g >= 0) w += width[g];
    }
    return w;
}

cCanvas::cCanvas(int w, int h, tRgb background) : width(w), height(h), pixels(static_cast<size_t>(w) * h, background) {}

void cCanvas::set(int x, int y, tRgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
}

// Unlike set, this does not check its range: x and y must lie inside the picture.
tRgb cCanvas::get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

void cCanvas::fill(int x0, int y0, int x1, int y1, tRgb c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // Clipping a rectangle wholly outside leaves the start past the end, so the loops do nothing:
    // x 500 to 510 on a width of 480 becomes 500 to 479.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width - 1);
    y1 = std::min(y1, height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) pixels[static_cast<size_t>(y) * width + x] = c;
}

void cCanvas::frame(int x0, int y0, int x1, int y1, tRgb c) {
    fill(x0, y0, x1, y0, c);
    fill(x0, y1, x1, y1, c);
    fill(x0, y0, x0, y1, c);
    fill(x1, y0, x1, y1, c);
}

void cCanvas::line(int x0, int y0, int x1, int y1, tRgb c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the error from before either step, so one pass can move diagonally: (0,
        // 0) to (4, 2) goes by (1, 1), (2, 1) and (3, 2).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void cCanvas::disc(int cx, int cy, int r, tRgb c) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) set(cx + x, cy + y, c);
}

void cCanvas::ring(int cx, int cy, int r, int thickness, tRgb c) {
    int inner = r - thickness;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            // With r 20 and thickness 3 the squared distance must be above 289 and at most 400.
            int d = x * x + y * y;
            if (d <= r * r && d > inner * inner) set(cx + x, cy + y, c);
        }
}

int cCanvas::text(const cSft& font, int x, int y, const std::string& s, tRgb c, int scale) {
    int start = x;
    for (char ch : s) {
        int g = font.glyphOf(static_cast<uint8_t>(ch));
        if (g < 0) continue;
        int w = font.width[g];
        for (int row = 0; row < font.height; ++row)
            for (int col = 0; col < w; ++col)
                if (font.bits[g][static_cast<size_t>(row) * w + col])
                    fill(x + col * scale, y + row * scale, x + col * scale + scale - 1, y + row * scale + scale - 1, c);
        x += w * scale;
    }
    return x - start;
}

// The last glyph's cell ends at right - 1; the result is the width drawn, not a position.
int cCanvas::textRight(const cSft& font, int right, int y, const std::string& s, tRgb c) {
    return text(font, right - font.textWidth(s), y, s, c);
}

int cCanvas::textCentre(const cSft& font, int centre, int y, const std::string& s, tRgb c) {
    return text(font, centre - font.textWidth(s) / 2, y, s, c);
}

std::string cCanvas::bmp() const {
    std::vector<tRgb> palette;
    std::map<uint32_t, uint8_t> index;
    std::vector<uint8_t> indices(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const tRgb& p = pixels[i];
        uint32_t key = static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b;
        auto found = index.find(key);
        if (found == index.end()) {
            // Tested only for a colour not yet in the palette: 256 colours pass, the 257th fails,
            // and the cast below never wraps.
            if (palette.size() == 256) return "";
            found = index.emplace(key, static_cast<uint8_t>(palette.size())).first;
            palette.push_back(p);
        }
        indices[i] = found->second;
    }
    std::vector<tools::tBmpColour> colours;
    for (const tRgb& p : palette) colours.push_back({p.r, p.g, p.b});
    return tools::bmp8(static_cast<uint32_t>(width), static_cast<uint32_t>(height), colours, indices);
}

}  // namespace chart
