// The font registry: .sft members read into glyph tables, their underlined copies, lookup, measuring and drawing.
#include "graphics/font.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "archive/archive.h"
#include "archive/members.h"
#include "core/log.h"
#include "core/object.h"
#include "graphics/display.h"
#include "graphics/glyphink.h"
#include "graphics/sftfile.h"

namespace {

// Keeps the loaded fonts in one linked list and a table of ink runs for each in a second list.
// Loading reads a member's glyphs, then appends the font and its underlined copy; each append also
// links a table for the font. Measuring adds up glyph widths, while drawing looks up the font's
// table once and fills run by run. Both lists own what they hold and are freed together, so font
// pointers handed out earlier die with them.
cFont* registryHead = nullptr;
cFont* registryTail = nullptr;

cFont* allocFont() {
    cFont* font = new (std::nothrow) cFont;
    if (!font) reportFatal("Out of memory");
    return font;
}

// The bitmap's bytes are not initialised, so the caller must fill them before the glyph is used.
cGlyph* allocGlyph(int16_t width, size_t bytes) {
    cGlyph* glyph = new (std::nothrow) cGlyph;
    if (!glyph) reportFatal("Out of memory");
    glyph->width = width;
    if (bytes > 0) {
        glyph->bitmap = new (std::nothrow) uint8_t[bytes];
        if (!glyph->bitmap) reportFatal("Out of memory");
    }
    return glyph;
}

void freeGlyph(cGlyph* glyph) {
    if (!glyph) return;
    delete[] glyph->bitmap;
    delete glyph;
}

void freeFont(cFont* font) {
    for (cGlyph*& glyph : font->glyphs) {
        freeGlyph(glyph);
        glyph = nullptr;
    }
    freeString(font->name);
    delete font;
}

// One table of runs for every font of the registry, in the same order.
cFontInk* inkHead = nullptr;
cFontInk* inkTail = nullptr;
// The table found last: a page asks for the same few fonts text after text.
cFontInk* inkLastFound = nullptr;

void addInk(const cFont* font) {
    cFontInk* ink = new (std::nothrow) cFontInk;
    if (!ink) reportFatal("Out of memory");
    ink->font = font;
    if (inkTail)
        inkTail->next = ink;
    else
        inkHead = ink;
    inkTail = ink;
}

void freeInk() {
    cFontInk* ink = inkHead;
    while (ink) {
        cFontInk* next = ink->next;
        for (cGlyphInk& glyph : ink->glyphs) delete[] glyph.runs;
        delete ink;
        ink = next;
    }
    // The remembered table has to go too, or the next fontInk call would read through a freed
    // pointer.
    inkHead = inkTail = inkLastFound = nullptr;
}

// Calls `run(row, column, length)` for every stretch of ink of the bitmap.
template <typename tRun>
void walkRuns(const cGlyph* glyph, int16_t height, tRun&& run) {
    // Runs never cross a row: with width 5, a row 0 1 1 0 1 gives (row, 1, 2) and (row, 4, 1).
    if (!glyph->bitmap || glyph->width <= 0 || height <= 0) return;
    const int32_t width = glyph->width;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* bits = glyph->bitmap + static_cast<size_t>(r) * static_cast<size_t>(width);
        int32_t c = 0;
        while (c < width) {
            while (c < width && bits[c] == 0) ++c;
            const int32_t first = c;
            while (c < width && bits[c] != 0) ++c;
            if (c > first) run(r, first, c - first);
        }
    }
}

// The runs of the glyph into `runs` (emptied first).
void collectRuns(const cGlyph* glyph, int16_t height, std::vector<cInkRun>& runs) {
    runs.clear();
    walkRuns(glyph, height, [&](int32_t row, int32_t column, int32_t length) {
        runs.push_back(cInkRun{static_cast<int16_t>(row), static_cast<int16_t>(column), static_cast<int16_t>(length)});
    });
}

}  // namespace

// Rebuilds one entry from the font's own glyph for that code. A code without a glyph leaves the
// entry empty; the fallback to glyph 0 is not applied here.
void makeGlyphInk(cFontInk* ink, uint8_t entry) {
    if (!ink) return;
    cGlyphInk& runs = ink->glyphs[entry];
    const cGlyph* glyph = ink->font->glyphs[entry];
    delete[] runs.runs;
    runs = cGlyphInk{};
    if (!glyph) return;
    int64_t count = 0;
    // The first walk only counts, so that the array can be allocated at its exact size; the second
    // must see the same bitmap and height to fill it without running over.
    walkRuns(glyph, ink->font->height, [&](int32_t, int32_t, int32_t) { ++count; });
    if (count > 0) {
        cInkRun* out = new (std::nothrow) cInkRun[static_cast<size_t>(count)];
        if (!out) reportFatal("Out of memory");
        runs.runs = out;
        walkRuns(glyph, ink->font->height, [&](int32_t row, int32_t column, int32_t length) {
            *out++ = cInkRun{static_cast<int16_t>(row), static_cast<int16_t>(column), static_cast<int16_t>(length)};
        });
    }
    runs.count = static_cast<int32_t>(count);
    runs.glyph = glyph;
}

// The result lives in static storage that the next call overwrites, so it must be used before then
// and never freed.
const cGlyphInk* looseGlyphInk(const cFont* font, uint8_t code) {
    const cGlyph* glyph = fontGlyph(font, code);
    if (!glyph) return nullptr;
    static std::vector<cInkRun> runs;
    static cGlyphInk ink;
    collectRuns(glyph, font->height, runs);
    ink = cGlyphInk{glyph, runs.data(), static_cast<int32_t>(runs.size())};
    return &ink;
}

// Gives null for a font that was never added to the registry, since only addFont links a table.
cFontInk* fontInk(const cFont* font) {
    if (!font) return nullptr;
    if (inkLastFound && inkLastFound->font == font) return inkLastFound;
    for (cFontInk* ink = inkHead; ink; ink = ink->next)
        if (ink->font == font) return inkLastFound = ink;
    return nullptr;
}

// The registry takes ownership and freeFonts deletes the font, so it must come from new and not be
// in the list already: its link is reset here.
void addFont(cFont* font) {
    if (!font) return;
    font->next = nullptr;
    if (registryTail)
        registryTail->next = font;
    else
        registryHead = font;
    registryTail = font;
    addInk(font);
}

cFont* firstFont() { return registryHead; }

// Emptying the registry first keeps a repeated call from listing fonts twice.
void loadFonts() {
    freeFonts();
    for (const tFontMember& font : fontMembers) loadFont(font.member);
}

cFont* loadFont(const char* path) {
    cArchiveStream* stream = new (std::nothrow) cArchiveStream(path);
    if (!stream) reportFatal("Out of memory");
    cFont* font = allocFont();

    cFontReader reader(stream);
    font->name = newString(reader.face);
    font->style = reader.style;
    font->height = reader.height;

    uint8_t code = 0;
    int16_t width = 0;
    uint32_t bytes = 0;
    // The glyphs read before a record that the rest of the member cannot
    // hold stay; nothing is allocated for that record.
    while (reader.nextGlyph(code, width, bytes)) {
        cGlyph* glyph = allocGlyph(width, bytes);
        // The bitmap follows its record in the same stream, so it must be read before nextGlyph is
        // called again.
        if (bytes > 0) stream->read(glyph->bitmap, bytes);
        // A glyph whose bytes could not be read is dropped before it enters the table, and reading
        // stops there.
        if (stream->status != 0) {
            freeGlyph(glyph);
            break;
        }
        // A code listed again replaces the glyph read before.
        freeGlyph(font->glyphs[code]);
        font->glyphs[code] = glyph;
    }
    destroy(stream);

    addFont(font);
    addFont(makeUnderlined(font));
    return font;
}

// Copies every bitmap instead of sharing it, because freeFont deletes the glyphs of each font
// separately. No line is drawn into the copies; the style bit is what differs.
cFont* makeUnderlined(const cFont* font) {
    if (!font) return nullptr;
    cFont* copy = allocFont();
    copy->name = newString(font->name ? font->name : "");
    copy->style = static_cast<uint8_t>(font->style | fsUnderlined);
    copy->height = font->height;
    const int16_t rows = font->height > 0 ? font->height : 0;
    for (int code = 0; code < 256; ++code) {
        const cGlyph* glyph = font->glyphs[code];
        if (!glyph) continue;
        // A negative width would turn into a huge size_t in the product below, so it counts as 0
        // bytes.
        const int16_t width = glyph->width > 0 ? glyph->width : 0;
        const size_t bytes = static_cast<size_t>(width) * rows;
        cGlyph* twin = allocGlyph(glyph->width, glyph->bitmap ? bytes : 0);
        if (glyph->bitmap && bytes > 0) std::memcpy(twin->bitmap, glyph->bitmap, bytes);
        copy->glyphs[code] = twin;
    }
    return copy;
}

// Name (case included), height and style must all match exactly; among equals the font added first
// wins.
cFont* findFont(const char* name, int16_t height, uint8_t style) {
    if (!name) return nullptr;
    for (cFont* font = registryHead; font; font = font->next)
        if (font->name && !std::strcmp(font->name, name) && font->height == height && font->style == style)
            return font;
    return nullptr;
}

// A code without a glyph falls back to glyph 0, and the result is still null when that is absent
// too.
cGlyph* fontGlyph(const cFont* font, uint8_t code) {
    if (!font) return nullptr;
    return font->glyphs[code] ? font->glyphs[code] : font->glyphs[0];
}

// With a code-0 glyph 7 wide and a space 3 wide as the only glyphs, "A B" measures 7 + 3 + 7 = 17.
int32_t textWidth(const char* text, const cFont* font) {
    if (!text || !font) return 0;
    int64_t width = 0;
    for (const char* p = text; *p; ++p) {
        const cGlyph* glyph = fontGlyph(font, static_cast<uint8_t>(*p));
        if (glyph && glyph->width > 0) width += glyph->width;
        // A text far wider than any screen measures as the widest number there is.
        if (width > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(width);
}

void drawText(int32_t x, int32_t y, const char* text, const cFont* font, uint16_t colour) {
    if (!font || !text || !*text || !screenBuffer) return;
    const cInkArea screen{screenBuffer, screenWidth(), screenMaxX(), screenMaxY()};
    cFontInk* ink = fontInk(font);
    // Cut off at every edge of the buffer; nothing past its right edge is looked at.
    for (int64_t left = x; *text && left <= screen.maxX; ++text) {
        const cGlyphInk* glyph = textGlyphInk(ink, font, static_cast<uint8_t>(*text));
        // Skipping widths of 0 or less means the position only grows, which lets the loop stop at
        // the right edge.
        if (!glyph || glyph->glyph->width <= 0) continue;
        fillGlyphInk(screen, left, y, *glyph, font->height, colour);
        left += glyph->glyph->width;
    }
}

void freeFonts() {
    // The tables hold pointers to fonts and glyphs, so they go before what they point to.
    freeInk();
    cFont* font = registryHead;
    while (font) {
        cFont* next = font->next;
        freeFont(font);
        font = next;
    }
    registryHead = registryTail = nullptr;
}
