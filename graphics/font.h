// Bitmap fonts: the .sft member format, the process-wide registry with its
// underlined copies, glyph lookup with the code-0 fallback, measuring and drawing.
#pragma once
#include <cstdint>

struct cGlyph {
    int16_t width = 0;          // pixel columns, also the advance
    uint8_t* bitmap = nullptr;  // width x height bytes, rows top to bottom; 0 transparent
};

struct cFont {
    char* name = nullptr;  // owned face name
    uint8_t style = 0;     // 2 bold, 4 underlined (set only on the registry's copies)
    int16_t height = 0;
    cGlyph* glyphs[256] = {};
    cFont* next = nullptr;
};

// Style bits.
enum : uint8_t { fsBold = 2, fsUnderlined = 4 };

void loadFonts();
cFont* loadFont(const char* path);
cFont* makeUnderlined(const cFont* font);
cFont* findFont(const char* name, int16_t height, uint8_t style);
cGlyph* fontGlyph(const cFont* font, uint8_t code);
int32_t textWidth(const char* text, const cFont* font);
void drawText(int32_t x, int32_t y, const char* text, const cFont* font, uint16_t colour);
void freeFonts();
// Appends a font to the registry, which owns it from then on and releases it
// with freeFonts: the record and its glyphs made with new, the name with
// newString, each bitmap with new uint8_t[width x height].
void addFont(cFont* font);
// The first font of the registry, or none (for walking it).
cFont* firstFont();

// A glyph's ink as horizontal runs: `length` pixels of row `row` from column
// `column` on. Text is drawn by filling the runs (glyphink.h) instead of
// looking at every bitmap byte.
struct cInkRun {
    int16_t row = 0;
    int16_t column = 0;
    int16_t length = 0;
};

// The runs of one glyph, top row first and left to right within a row.
struct cGlyphInk {
    const cGlyph* glyph = nullptr;  // the glyph they were worked out from
    const cInkRun* runs = nullptr;
    int32_t count = 0;
};

// The runs of the glyphs of one font of the registry, each glyph's worked out
// the first time it is asked for and kept until freeFonts, which drops them
// with the fonts. Fonts of the registry are only read once they are in it, so
// the runs stay those of their bitmaps.
struct cFontInk {
    const cFont* font = nullptr;
    cGlyphInk glyphs[256];  // by the code whose entry holds the glyph
    cFontInk* next = nullptr;
};

// The runs of a font of the registry, or none for any other font.
cFontInk* fontInk(const cFont* font);
// Works out the runs of the glyph that the font holds for the code `entry`.
void makeGlyphInk(cFontInk* ink, uint8_t entry);

// The runs of the glyph that fontGlyph gives for the code (with its code-0
// fallback), or none where fontGlyph gives none. Inline: text asks for them
// glyph after glyph.
inline const cGlyphInk* glyphInk(cFontInk* ink, uint8_t code) {
    if (!ink) return nullptr;
    const cFont* font = ink->font;
    const uint8_t entry = font->glyphs[code] ? code : 0;
    const cGlyph* glyph = font->glyphs[entry];
    if (!glyph) return nullptr;
    // A glyph other than the one the runs were made from (or none made yet).
    if (ink->glyphs[entry].glyph != glyph) makeGlyphInk(ink, entry);
    return &ink->glyphs[entry];
}

// The runs of the glyph that fontGlyph gives for the code of a font outside
// the registry (only tests make such fonts), worked out anew at each call
// into one buffer that the next call reuses; none where fontGlyph gives none.
const cGlyphInk* looseGlyphInk(const cFont* font, uint8_t code);

// The runs of any font's glyph for the code: `ink` is fontInk(font), kept by
// the caller for a whole text.
inline const cGlyphInk* textGlyphInk(cFontInk* ink, const cFont* font, uint8_t code) {
    return ink ? glyphInk(ink, code) : looseGlyphInk(font, code);
}
