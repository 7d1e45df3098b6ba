// Reading Kelmo .sft fonts for the artwork generator.
#include "sftfont.h"

#include <cstddef>
#include <fstream>
#include <iterator>

namespace art {

// Loads a font file into a table of 256 glyphs, which the lookups below then read. The file is a
// header (name length, name, style byte, 16-bit cell height) followed by glyph records up to the
// end: code, 16-bit width, then one byte per pixel. Call load first, and use the font only if it
// returned true, since a failure can leave it partly filled.
bool cSftFont::load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t p = 0;
    auto need = [&](size_t n) { return p + n <= data.size(); };
    auto s16 = [&]() {
        int v = static_cast<int16_t>(data[p] | (data[p + 1] << 8));
        p += 2;
        return v;
    };
    // The first test guards the read of data[0] in the second. A name of 4 bytes needs 1 + 4 + 3 =
    // 8 bytes.
    if (!need(1) || !need(1 + data[0] + 3)) {
        error = path + " is too short for a font header";
        return false;
    }
    size_t nameLength = data[p++];
    name.assign(reinterpret_cast<const char*>(&data[p]), nameLength);
    p += nameLength;
    style = data[p++];
    cellHeight = s16();
    if (cellHeight <= 0) {
        error = path + " has no rows";
        return false;
    }
    while (p < data.size()) {
        if (!need(3)) {
            error = path + " ends inside a glyph record";
            return false;
        }
        uint8_t code = data[p++];
        int width = s16();
        // A negative width is taken as 0 here, as it would turn into a huge size_t; the next test
        // rejects it.
        size_t bytes = static_cast<size_t>(width < 0 ? 0 : width) * cellHeight;
        if (width < 0 || !need(bytes)) {
            error = path + " ends inside a glyph bitmap";
            return false;
        }
        glyphs[code].width = width;
        glyphs[code].bits.assign(data.begin() + static_cast<ptrdiff_t>(p),
                                 data.begin() + static_cast<ptrdiff_t>(p + bytes));
        present[code] = true;
        p += bytes;
    }
    return true;
}

// Callers must handle null, which comes back when neither the code nor code 0 was loaded.
const tGlyph* cSftFont::glyph(uint8_t code) const {
    if (present[code]) return &glyphs[code];
    if (present[0]) return &glyphs[0];
    return nullptr;
}

int cSftFont::textWidth(const std::string& text) const {
    int width = 0;
    for (char ch : text)
        if (const tGlyph* g = glyph(static_cast<uint8_t>(ch))) width += g->width;
    return width;
}

int cSftFont::baselineRow() const {
    // The flat bottoms of x, m and H all end on the baseline.
    int row = -1;
    for (uint8_t code : {'x', 'm', 'H'}) {
        if (!present[code]) continue;
        const tGlyph& g = glyphs[code];
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.bits[static_cast<size_t>(y) * g.width + x] && y > row) row = y;
    }
    // Without ink in those letters the bottom row of the cell stands in.
    return row < 0 ? cellHeight - 1 : row;
}

}  // namespace art
