// cHtmlText.
#include "html/htmltext.h"

#include <cstdint>

#include "core/object.h"
#include "graphics/font.h"
#include "ui/view.h"

cHtmlText::cHtmlText(const char* aText, const cFont* aFont, uint16_t aColour, const cHtmlLink* aLink)
    : cHtmlElement(hkText, aLink), font(aFont), colour(aColour) {
    if (!aText) aText = "";
    // A short word is copied and measured in one pass, glyph by glyph as
    // textWidth measures (the code-0 glyph for one the font lacks).
    size_t length = 0;
    int64_t measured = 0;
    while (length < shortTextSize && aText[length] != '\0') {
        const uint8_t code = static_cast<uint8_t>(aText[length]);
        shortText[length++] = static_cast<char>(code);
        if (font) {
            const cGlyph* glyph = font->glyphs[code] ? font->glyphs[code] : font->glyphs[0];
            if (glyph && glyph->width > 0) measured += glyph->width;
        }
    }
    if (length < shortTextSize) {
        shortText[length] = '\0';
        text = shortText;
        width = static_cast<int32_t>(measured);
    } else {
        text = newString(aText);
        width = textWidth(text, font);
    }
    // A page parsed without its font has texts of no size rather than a crash.
    height = font ? font->height : 0;
}

cHtmlText::~cHtmlText() {
    if (text != shortText) freeString(text);
    text = nullptr;
}

void cHtmlText::draw(int32_t x, int32_t y, cView* view) { view->writeText(x, y, text, font, colour); }

