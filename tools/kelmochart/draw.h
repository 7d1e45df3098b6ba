// A small canvas of flat colours, its 8-bit BMP, and text in the reader's .sft fonts.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace chart {

struct tRgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const tRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
constexpr tRgb rgb(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// A one-bit bitmap font as the reader keeps it: glyph cells of one height.
class cSft {
public:
    std::string face;
    uint8_t style = 0;
    int height = 0;
    std::array<int, 256> width{};       // -1 where the font has no glyph
    std::array<std::vector<uint8_t>, 256> bits;  // width x height, rows from the top

    cSft() { width.fill(-1); }
    // False, with the reason in error, when the file is not a whole .sft.
    bool load(const std::string& path, std::string& error);
    // The code's glyph, else code 0's, else none: the reader's lookup.
    int glyphOf(uint8_t code) const;
    int textWidth(const std::string& text) const;
};

class cCanvas {
public:
    int width, height;
    std::vector<tRgb> pixels;

    cCanvas(int w, int h, tRgb background);
    void set(int x, int y, tRgb c);
    tRgb get(int x, int y) const;
    void fill(int x0, int y0, int x1, int y1, tRgb c);  // corners inclusive, clipped
    void frame(int x0, int y0, int x1, int y1, tRgb c);
    void line(int x0, int y0, int x1, int y1, tRgb c);
    void disc(int cx, int cy, int r, tRgb c);
    void ring(int cx, int cy, int r, int thickness, tRgb c);
    // Text with its cell's top-left at (x, y); returns the width drawn. scale > 1 draws fat pixels.
    int text(const cSft& font, int x, int y, const std::string& s, tRgb c, int scale = 1);
    int textRight(const cSft& font, int right, int y, const std::string& s, tRgb c);
    int textCentre(const cSft& font, int centre, int y, const std::string& s, tRgb c);
    // The 8-bit BMP the reader reads: 40-byte header, the colours used, bottom-up rows.
    // Fails (empty result) when the picture holds more than 256 colours.
    std::string bmp() const;
};

}  // namespace chart
