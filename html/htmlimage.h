// cHtmlImage: a picture of a page, drawn opaque.
#pragma once
#include <cstdint>

#include "html/htmlelement.h"

class cImage;

class cHtmlImage : public cHtmlElement {
public:
    cImage* image = nullptr;  // owned

    // Takes ownership of aImage; width and height are the picture's.
    cHtmlImage(cImage* aImage, const cHtmlLink* aLink);
    ~cHtmlImage() override;

    void draw(int32_t x, int32_t y, cView* view) override;
};
