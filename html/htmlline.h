// cHtmlLine: what lies between two line breaks of a page, with its alignment and band colour.
#pragma once
#include <cstdint>

#include "core/object.h"

class cCollection;

enum : uint8_t { haLeft = 1, haRight = 2, haCentre = 3 };

class cHtmlLine : public cObject {
public:
    int32_t width = 0;   // sum of the element widths
    int32_t height = 0;  // largest element height, 0 without elements
    uint8_t alignment = haLeft;
    uint16_t background = 0xFFFF;
    cCollection* elements = nullptr;  // owned, of cHtmlElement
    // The places the line stands at in its document's cHtmlLineList.
    int32_t places = 1;

    // Takes ownership of aElements, trims and collapses its spaces, then measures.
    cHtmlLine(cCollection* aElements, uint8_t aAlignment, uint16_t aBackground);
    ~cHtmlLine() override;
};

// The longest title that joinTitle gives.
constexpr int32_t maxTitleLength = 127;

// The texts of the line's text elements run together (spaces are elements of
// their own), cut at maxTitleLength characters; a new heap text.
char* joinTitle(cHtmlLine* line);
// The length joinTitle would give if it were not cut.
int32_t fullTitleLength(cHtmlLine* line);
