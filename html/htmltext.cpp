// cHtmlText.
#include "html/htmltext.h"

#include <cstring>

#include "graphics/font.h"
#include "ui/view.h"

cHtmlText::cHtmlText(const char* aText, const cFont* aFont, uint16_t aColour, const cHtmlLink* aLink)
    : cHtmlElement(hkText, aLink), font(aFont), colour(aColour) {
    if (!aText) aText = "";
    const size_t length = std::strlen(aText);
    if (length < shortTextSize) {
        std::memcpy(shortText, aText, length + 1);
        text = shortText;
    } else {
        text = newString(aText);
    }
    width = textWidth(text, font);
    // A page parsed without its font has texts of no size rather than a crash.
    height = font ? font->height : 0;
}

cHtmlText::~cHtmlText() {
    if (text != shortText) freeString(text);
    text = nullptr;
}

void cHtmlText::draw(int32_t x, int32_t y, cView* view) { view->writeText(x, y, text, font, colour); }

bool isSpaceElement(const cHtmlElement* element) {
    if (!element || element->kind != hkText) return false;
    const char* t = static_cast<const cHtmlText*>(element)->text;
    return t && t[0] == ' ' && t[1] == '\0';
}
