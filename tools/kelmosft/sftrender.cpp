// Renders a TrueType or OpenType font at one pixel height into the reader's
// one-bit .sft format: the code of kelmosft, and of kelmodat build.
#include "tools/kelmosft/sftrender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/endian.h"

namespace {

// A glyph as the reader keeps it: a cell of width x height, one byte a pixel.
struct tCell {
    int width = 0;
    std::vector<uint8_t> bits;
};

[[noreturn]] void fail(const std::string& text) {
    throw std::runtime_error(text);
}

// The capital that stands for a lower-case Latin-1 letter in small capitals, or 0.
uint32_t capitalOf(uint32_t code) {
    if (code >= 'a' && code <= 'z') return code - 32;
    if (code >= 0xE0 && code <= 0xFE && code != 0xF7) return code - 32;
    if (code == 0xFF) return 0x178;  // y with diaeresis has its capital outside Latin-1
    return 0;
}

class cRenderer {
public:
    explicit cRenderer(const tSftOptions& options) : o(options) {
        try {
            open();
        } catch (...) {
            if (face) FT_Done_Face(face);
            if (library) FT_Done_FreeType(library);
            throw;
        }
    }

    // The face opened and set to the cell's size; the constructor undoes it when it fails.
    void open() {
        if (FT_Init_FreeType(&library)) fail("FreeType does not start");
        if (FT_New_Face(library, o.fontPath.c_str(), 0, &face)) fail("cannot read the font " + o.fontPath);
        if (!FT_IS_SCALABLE(face)) fail(o.fontPath + " is not a scalable font");
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) fail(o.fontPath + " has no Unicode character map");
        loadFlags = FT_LOAD_TARGET_MONO;
        if (o.hinting == "auto") loadFlags |= FT_LOAD_FORCE_AUTOHINT;
        if (o.hinting == "none") loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_MONOCHROME;

        // The pixel size whose ascender and descender together are the cell height.
        double ascender = face->ascender, descender = -face->descender;
        if (ascender + descender <= 0) fail(o.fontPath + " has no ascender and descender");
        size = o.size > 0 ? o.size : o.height * face->units_per_EM / (ascender + descender);
        setSize(size);
        // The baseline splits the cell in the ratio of the ascender to the descender.
        baseline =
            o.baseline >= 0 ? o.baseline : static_cast<int>(std::lround(o.height * ascender / (ascender + descender)));
        if (baseline >= o.height) baseline = o.height - 1;
    }

    ~cRenderer() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    double pixelSize() const { return size; }
    int baselineRow() const { return baseline; }

    bool hasCharacter(uint32_t code) const { return FT_Get_Char_Index(face, code) != 0; }

    // Renders one character into its cell; false when the font lacks it. `cut` counts
    // the ink pixels that fell outside the cell.
    bool render(uint32_t code, tCell& cell, int& cut) {
        uint32_t capital = o.smallCaps > 0 ? capitalOf(code) : 0;
        if (capital && !hasCharacter(capital)) capital = 0;
        uint32_t shown = capital ? capital : code;
        FT_UInt index = FT_Get_Char_Index(face, shown);
        if (index == 0) return false;
        setSize(capital ? size * o.smallCaps : size);
        if (FT_Load_Glyph(face, index, loadFlags) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO))
            fail("FreeType cannot render character " + std::to_string(code));
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.rows > 0) fail("FreeType gave a glyph with grey levels");

        // The cell is the advance wide: the bitmap sits at its bearing inside it, and the
        // format has no spacing of its own, so tracking widens the cell on the right.
        int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        cell.width = std::max(advance, 0) + o.tracking;
        cell.bits.assign(static_cast<size_t>(cell.width) * o.height, 0);
        cut = 0;
        for (unsigned r = 0; r < bm.rows; ++r) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            for (unsigned c = 0; c < bm.width; ++c) {
                if (!(row[c >> 3] & (0x80 >> (c & 7)))) continue;
                int x = slot->bitmap_left + static_cast<int>(c);
                int y = baseline - slot->bitmap_top + static_cast<int>(r);
                if (x < 0 || x >= cell.width - o.tracking || y < 0 || y >= o.height) {
                    ++cut;
                    continue;
                }
                cell.bits[static_cast<size_t>(y) * cell.width + x] = 1;
            }
        }
        return true;
    }

    // Ink rows of a rendered cell: the first and last row with ink, -1 when empty.
    static void inkRows(const tCell& cell, int height, int& top, int& bottom) {
        top = bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < cell.width; ++x)
                if (cell.bits[static_cast<size_t>(y) * cell.width + x]) {
                    if (top < 0) top = y;
                    bottom = y;
                }
    }

private:
    void setSize(double px) {
        if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(px * 64)), 72, 72))
            fail("the font cannot be set to " + std::to_string(px) + " pixels");
    }

    const tSftOptions& o;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Int32 loadFlags = 0;
    double size = 0;
    int baseline = 0;
};

// Code 0, drawn for every character the font lacks: a hollow box standing on the baseline
// as tall as a capital.
tCell fallbackBox(int height, int baseline, int capTop) {
    int top = std::clamp(capTop, 0, baseline);
    int boxHeight = baseline - top;
    if (boxHeight < 3) {
        top = std::max(0, baseline - 3);
        boxHeight = baseline - top;
    }
    int boxWidth = std::max(3, (boxHeight * 3 + 2) / 5);
    tCell cell;
    cell.width = boxWidth + 2;  // a blank column on either side keeps boxes apart
    cell.bits.assign(static_cast<size_t>(cell.width) * height, 0);
    for (int y = top; y < baseline && y < height; ++y)
        for (int x = 1; x <= boxWidth; ++x)
            if (y == top || y == baseline - 1 || x == 1 || x == boxWidth)
                cell.bits[static_cast<size_t>(y) * cell.width + x] = 1;
    return cell;
}

// The rendering itself; its failures are thrown inside this file only.
std::string render(const tSftOptions& o, tSftReport& report) {
    cRenderer renderer(o);

    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c) codes.push_back(c);
    for (uint32_t c = 160; c <= 255; ++c) codes.push_back(c);

    std::string out;
    out.push_back(static_cast<char>(o.face.size()));
    out += o.face;
    out.push_back(static_cast<char>(o.style));
    appendLe16(out, o.height);

    // The box of code 0 is as tall as the capital H of this rendering.
    int capTop = 0;
    {
        tCell h;
        int cut = 0;
        int bottom = 0;
        if (renderer.render('H', h, cut)) cRenderer::inkRows(h, o.height, capTop, bottom);
        if (capTop < 0) capTop = 0;
    }
    std::vector<std::pair<uint32_t, tCell>> cells;
    cells.emplace_back(0, fallbackBox(o.height, renderer.baselineRow(), capTop));
    int missing = 0, cutGlyphs = 0;
    std::string cutList;
    for (uint32_t code : codes) {
        tCell cell;
        int cut = 0;
        if (!renderer.render(code, cell, cut)) {
            ++missing;
            continue;
        }
        if (cut > 0) {
            ++cutGlyphs;
            cutList += " " + std::to_string(code) + "(" + std::to_string(cut) + ")";
        }
        cells.emplace_back(code, std::move(cell));
    }

    for (const auto& [code, cell] : cells) {
        out.push_back(static_cast<char>(code));
        appendLe16(out, cell.width);
        for (uint8_t b : cell.bits) out.push_back(static_cast<char>(b));
    }

    report.pixelSize = renderer.pixelSize();
    report.baseline = renderer.baselineRow();
    report.glyphs = cells.size();
    report.missing = missing;
    report.cutGlyphs = cutGlyphs;
    report.cutList = cutList;
    return out;
}

}  // namespace

bool renderSft(const tSftOptions& options, std::string& sft, tSftReport& report, std::string& why) {
    if (options.height < 1 || options.height > 255) {
        why = "the cell height is 1 to 255 pixels";
        return false;
    }
    if (options.face.empty() || options.face.size() > 255) {
        why = "the face name is 1 to 255 bytes";
        return false;
    }
    try {
        sft = render(options, report);
        return true;
    } catch (const std::runtime_error& e) {
        why = e.what();
        return false;
    }
}
