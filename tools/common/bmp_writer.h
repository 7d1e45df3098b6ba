// The one writer of the reader's 8-bit BMP pictures, for the editors' tools
// and the tests' fixtures: the 14-byte file header, the 40-byte information
// header, the palette as given (blue, green, red, 0 each) and the rows of
// indices bottom row first, each padded with zeros to 4 bytes. 72 dots per
// inch, no compression.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/endian.h"

namespace tools {

struct tBmpColour {
    uint8_t r = 0, g = 0, b = 0;
};

// indices: width x height palette indices, top row first. coloursUsed is
// what the header says of the palette: its size by default, or 0 where the
// picture means "256" by it (the palette given then holds 256 entries).
inline std::string bmp8(uint32_t width, uint32_t height, const std::vector<tBmpColour>& palette,
                        const std::vector<uint8_t>& indices, bool zeroColoursUsed = false) {
    const uint32_t stride = (width + 3) / 4 * 4;
    const uint32_t dataOffset = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    const uint32_t imageBytes = stride * height;
    std::string out;
    out.reserve(dataOffset + imageBytes);
    out += "BM";
    appendLe32(out, dataOffset + imageBytes);
    appendLe32(out, 0);
    appendLe32(out, dataOffset);
    appendLe32(out, 40);
    appendLe32(out, width);
    appendLe32(out, height);
    appendLe16(out, 1);
    appendLe16(out, 8);
    appendLe32(out, 0);
    appendLe32(out, imageBytes);
    appendLe32(out, 2835);  // 72 dots per inch
    appendLe32(out, 2835);
    appendLe32(out, zeroColoursUsed ? 0 : static_cast<uint32_t>(palette.size()));
    appendLe32(out, 0);
    for (const tBmpColour& c : palette) {
        appendLe8(out, c.b);
        appendLe8(out, c.g);
        appendLe8(out, c.r);
        appendLe8(out, 0);
    }
    for (uint32_t y = height; y-- > 0;) {
        out.append(reinterpret_cast<const char*>(indices.data()) + static_cast<size_t>(y) * width, width);
        out.append(stride - width, '\0');
    }
    return out;
}

}  // namespace tools
