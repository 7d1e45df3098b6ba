// Fuzz target: the input is a .sft member. It is read into the registry with
// its underlined copy, then every code is measured and drawn at and across the
// screen's edges. The glyphs must be those the font reader walks.
#include <cstddef>
#include <cstdint>

#include "graphics/font.h"
#include "graphics/sftfile.h"
#include "graphics_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz::openScreen();
    fuzz::tMemberArchive archive({{"FONTS\\fuzz.sft", fuzz::bytesOf(data, size)}});
    freeFonts();
    cFont* font = loadFont("FONTS\\fuzz.sft");
    fuzz::require(font && firstFont() == font, "the font heads the registry");
    cFont* copy = font->next;
    fuzz::require(copy && !copy->next, "its underlined copy follows it");
    fuzz::require(copy->style == (font->style | fsUnderlined) && copy->height == font->height, "the copy's style");
    // The glyphs never hold more bytes than the member brought.
    uint64_t bytes = 0;
    for (int code = 0; code < 256; ++code) {
        const cGlyph* g = font->glyphs[code];
        fuzz::require((g == nullptr) == (copy->glyphs[code] == nullptr), "the copy has the same glyphs");
        if (!g) continue;
        fuzz::require(g->width >= 0 && copy->glyphs[code]->width == g->width, "glyph widths");
        fuzz::require(font->height >= 0, "glyphs only with a height");
        bytes += static_cast<uint64_t>(g->width) * font->height;
    }
    fuzz::require(bytes <= size, "glyph bitmaps are justified by the member");
    // The last record of each code is the glyph kept.
    {
        fuzz::tMemberBytes member(data, size);
        cFontReader reader(member.get());
        int16_t widths[256];
        for (int16_t& w : widths) w = -1;
        uint8_t code = 0;
        int16_t width = 0;
        uint32_t bitmap = 0;
        while (reader.nextGlyph(code, width, bitmap)) widths[code] = width;
        fuzz::require(reader.height == font->height && reader.style == font->style, "the header as read");
        for (int c = 0; c < 256; ++c)
            fuzz::require(font->glyphs[c] ? font->glyphs[c]->width == widths[c] : widths[c] < 0,
                          "the glyphs the reader walks");
        fuzz::require(reader.recordsEnd() <= size, "the records end inside the member");
    }

    char text[256];
    for (int i = 1; i < 256; ++i) text[i - 1] = static_cast<char>(i);
    text[255] = 0;
    const int32_t w = textWidth(text, font);
    fuzz::require(w >= 0, "a width is never negative");
    const int32_t places[][2] = {{0, 0},     {-3, -3},   {600, 460},           {637, 477},
                                 {-w + 2, 100}, {100, -font->height + 1}, {639, 479}, {-100000, 5}};
    for (const auto& p : places) drawText(p[0], p[1], text, font, 0xFFFF);
    drawText(5, 5, "Kelmo", findFont(font->name, font->height, copy->style), 0x1234);
    freeFonts();
    return 0;
}
