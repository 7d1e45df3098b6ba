// cHtmlText: one word of a page, or a single space, with its font and colour.
#pragma once
#include <cstddef>
#include <cstdint>

#include "html/htmlelement.h"

struct cFont;

class cHtmlText : public cHtmlElement {
public:
    const cFont* font = nullptr;  // not owned
    char* text = nullptr;  // owned: a copy of its own, or shortText for a short word
    uint16_t colour = 0;

    cHtmlText(const char* aText, const cFont* aFont, uint16_t aColour, const cHtmlLink* aLink);
    ~cHtmlText() override;

    void draw(int32_t x, int32_t y, cView* view) override;

private:
    // Most words of a page are short: they live in the element itself, which
    // saves an allocation for each of them. 14 bytes (words of up to 13
    // characters) fill the element up to a multiple of 16 bytes on 64-bit
    // machines: 80, where 16 took 96.
    static constexpr size_t shortTextSize = 14;
    char shortText[shortTextSize];
};

// A space element: a text element whose text is exactly one blank.
// Inline: the line's clean-up and every layout ask it of each element.
inline bool isSpaceElement(const cHtmlElement* element) {
    if (!element || element->kind != hkText) return false;
    const char* t = static_cast<const cHtmlText*>(element)->text;
    return t && t[0] == ' ' && t[1] == '\0';
}
