// Kelmo .sft fonts as the artwork generator reads them, for labels drawn into pictures.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct tGlyph {
    int width = 0;
    std::vector<uint8_t> bits;  // width x height, rows from the top, non-zero is ink
};

class cSftFont {
public:
    // Reads a font file; false (with a reason in `error`) when it is not a whole .sft.
    bool load(const std::string& path, std::string& error);

    const std::string& face() const { return name; }
    uint8_t styleByte() const { return style; }
    int height() const { return cellHeight; }
    // The glyph of a code, else the one of code 0, else none: as the reader looks them up.
    const tGlyph* glyph(uint8_t code) const;
    int textWidth(const std::string& text) const;
    // The lowest row with ink in the letters of the font: the baseline's row.
    int baselineRow() const;

private:
    std::string name;
    uint8_t style = 0;
    int cellHeight = 0;
    std::array<tGlyph, 256> glyphs{};
    std::array<bool, 256> present{};
};

}  // namespace art
