// cHtmlImage.
#include "html/htmlimage.h"

#include "graphics/image.h"
#include "ui/view.h"

cHtmlImage::cHtmlImage(cImage* aImage, const cHtmlLink* aLink) : cHtmlElement(hkImage, aLink), image(aImage) {
    // Without a picture both sizes keep the base class's 0.
    if (image) {
        width = image->width;
        height = image->height;
    }
}

cHtmlImage::~cHtmlImage() {
    delete image;
    image = nullptr;
}

void cHtmlImage::draw(int32_t x, int32_t y, cView* view) {
    // The far corner is inclusive: a picture 10 wide at x 5 ends at 14.
    view->copyImage(x, y, x + width - 1, y + height - 1, image);
}
