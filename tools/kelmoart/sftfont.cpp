// Kelmo .sft fonts for the artwork generator, read by the reader's font reader.
#include "sftfont.h"

#include <cstddef>
#include <utility>

#include "tools/common/font_file.h"

namespace art {

bool cSftFont::load(const std::string& path, std::string& error) {
    tools::tFontFile file;
    if (!tools::readFontFile(path, file, error)) return false;
    name = file.face;
    style = file.style;
    cellHeight = file.height;
    for (size_t code = 0; code < glyphs.size(); ++code) {
        present[code] = file.width[code] >= 0;
        glyphs[code].width = present[code] ? file.width[code] : 0;
        glyphs[code].bits = std::move(file.bits[code]);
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
