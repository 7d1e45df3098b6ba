// kelmosft: renders a TrueType or OpenType font at one pixel height into a one-bit .sft font.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/file_identity.h"

namespace {

const char usageText[] =
    "usage: kelmosft FONT --height N --face NAME [options] -o OUT.sft\n"
    "\n"
    "Renders the ISO 8859-1 characters (32-126 and 160-255) of a TrueType or\n"
    "OpenType font as one-bit glyphs of N pixel rows into a Kelmo .sft font,\n"
    "with a hollow box as code 0 for every character the font lacks.\n"
    "\n"
    "  --height N        cell height in pixels (1-255)\n"
    "  --face NAME       face name stored in the font (the reader looks it up)\n"
    "  --style S         style byte: 0 plain, 2 bold (default 0)\n"
    "  -o, --output OUT  the .sft file to write\n"
    "  --size PX         render at this pixel size instead of the one whose\n"
    "                    ascender and descender fill the cell exactly\n"
    "  --baseline ROW    put the baseline under this cell row (0 is the top)\n"
    "  --hinting MODE    native (the font's own instructions, the default),\n"
    "                    auto (FreeType's autohinter) or none\n"
    "  --tracking N      blank columns added to every glyph's advance\n"
    "  --small-caps F    draw lower-case letters as capitals scaled by F\n"
    "                    (0.5-1.0; 1.0 gives all capitals)\n"
    "  --report          print the metrics and the glyphs cut by the cell\n"
    "  -h, --help        this text\n";

struct tOptions {
    std::string fontPath;
    std::string outPath;
    std::string face;
    int height = 0;
    int style = 0;
    double size = 0;    // 0: from the ascender and descender
    int baseline = -1;  // -1: from the ascender and descender
    std::string hinting = "native";
    int tracking = 0;
    double smallCaps = 0;  // 0: lower case stays lower case
    bool report = false;
};

// A glyph as the reader keeps it: a cell of width x height, one byte a pixel.
struct tCell {
    int width = 0;
    std::vector<uint8_t> bits;
};

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "kelmosft: %s\n", text.c_str());
    std::exit(1);
}

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(value);
}

int parseInt(const char* option, const char* text, int low, int high) {
    double v = 0;
    if (!parseNumber(text, v) || v != std::floor(v) || v < low || v > high)
        fail(std::string(option) + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", not '" + text + "'");
    return static_cast<int>(v);
}

tOptions parseArgs(int argc, char** argv) {
    tOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(usageText, stdout);
            std::exit(0);
        } else if (a == "--version") {
            std::puts("kelmosft " KELMO_VERSION);
            std::exit(0);
        } else if (a == "--height") {
            o.height = parseInt("--height", value(), 1, 255);
        } else if (a == "--face") {
            o.face = value();
        } else if (a == "--style") {
            o.style = parseInt("--style", value(), 0, 255);
        } else if (a == "-o" || a == "--output") {
            o.outPath = value();
        } else if (a == "--size") {
            if (!parseNumber(value(), o.size) || o.size < 1 || o.size > 1000) fail("--size wants a pixel size");
        } else if (a == "--baseline") {
            o.baseline = parseInt("--baseline", value(), 0, 255);
        } else if (a == "--hinting") {
            o.hinting = value();
            if (o.hinting != "native" && o.hinting != "auto" && o.hinting != "none")
                fail("--hinting is native, auto or none");
        } else if (a == "--tracking") {
            o.tracking = parseInt("--tracking", value(), 0, 64);
        } else if (a == "--small-caps") {
            if (!parseNumber(value(), o.smallCaps) || o.smallCaps < 0.5 || o.smallCaps > 1.0)
                fail("--small-caps wants a factor from 0.5 to 1.0");
        } else if (a == "--report") {
            o.report = true;
        } else if (!a.empty() && a[0] == '-') {
            fail("unknown option " + a + " (try --help)");
        } else if (o.fontPath.empty()) {
            o.fontPath = a;
        } else {
            fail("more than one font file given");
        }
    }
    if (o.fontPath.empty()) fail("no font file given (try --help)");
    if (o.height == 0) fail("--height is required");
    if (o.face.empty()) fail("--face is required");
    if (o.face.size() > 255) fail("the face name is longer than 255 bytes");
    if (o.outPath.empty()) fail("-o is required");
    if (o.baseline >= o.height) fail("--baseline must lie inside the cell");
    if (tools::sameFile(o.outPath, o.fontPath)) fail(o.outPath + " is the font file it reads");
    return o;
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
    explicit cRenderer(const tOptions& options) : o(options) {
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

    const tOptions& o;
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

void put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
    tOptions o = parseArgs(argc, argv);
    cRenderer renderer(o);

    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c) codes.push_back(c);
    for (uint32_t c = 160; c <= 255; ++c) codes.push_back(c);

    std::string out;
    out.push_back(static_cast<char>(o.face.size()));
    out += o.face;
    out.push_back(static_cast<char>(o.style));
    put16(out, o.height);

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
        put16(out, cell.width);
        for (uint8_t b : cell.bits) out.push_back(static_cast<char>(b));
    }

    std::ofstream file(o.outPath, std::ios::binary | std::ios::trunc);
    if (!file) fail("cannot write " + o.outPath);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) fail("cannot write " + o.outPath);

    if (o.report) {
        std::fprintf(stderr, "kelmosft: %s: size %.3f px, baseline under row %d, %zu glyphs, %d missing\n",
                     o.outPath.c_str(), renderer.pixelSize(), renderer.baselineRow(), cells.size(), missing);
        if (cutGlyphs) std::fprintf(stderr, "kelmosft: ink cut by the cell (code(pixels)):%s\n", cutList.c_str());
    }
    return 0;
}
