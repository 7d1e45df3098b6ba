// cHtmlElement: the base of the drawable pieces of a page line (words and pictures).
#pragma once
#include <cstdint>

#include "core/object.h"

class cHtmlLink;
class cView;

enum : int32_t { hkText = 1, hkImage = 2 };

class cHtmlElement : public cObject {
public:
    int32_t width = 0;
    int32_t height = 0;
    // Before the link, so that the four fields leave no gap: a page holds
    // elements by the million.
    int32_t kind = 0;
    cHtmlLink* link = nullptr;  // owned copy, or none

    // Keeps its own copy of aLink (none for none).
    cHtmlElement(int32_t aKind, const cHtmlLink* aLink);
    ~cHtmlElement() override;

    // (x, y) is the element's top-left corner in the view's own coordinates.
    virtual void draw(int32_t x, int32_t y, cView* view);
};
