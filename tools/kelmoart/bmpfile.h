// Turning a canvas into the reader's 8-bit BMP, and writing .cur cursor files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

// The reader's 5-6-5 packing of an 8-bit colour (each division truncating).
uint16_t pack565(int r, int g, int b);
// The 8-bit colour that stands for a 5-6-5 value: packs back to exactly that value.
void unpack565(uint16_t v, int& r, int& g, int& b);

struct tBmpOptions {
    // The picture is drawn with 0 as see-through: pixels of opacity below one half take
    // palette index 0 = (0, 0, 0), and no other colour may pack to 0.
    bool transparent = false;
    // Blended under half-covered pixels of a transparent picture: what it is drawn over.
    tColour matte{};
    // Ordered dithering before the reduction to 5-6-5, for smooth gradients.
    bool dither = false;
};

// The whole BMP file: 40-byte information header, palette of the colours used right
// after it, bottom-up rows padded to 4 bytes.
std::string encodeBmp(const cCanvas& canvas, const tBmpOptions& options);

// A .cur file with one picture of 5-6-5 pixels, rows from the top.
std::string encodeCursor(const std::string& setName, const std::string& cursorName, int offsetX, int offsetY, int width,
                         int height, const std::vector<uint16_t>& pixels);

}  // namespace art
