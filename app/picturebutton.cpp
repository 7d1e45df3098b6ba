// pictureButton.
#include "app/picturebutton.h"

#include "graphics/image.h"
#include "ui/imagebutton.h"

// Passes the highlight image ahead of the normal one, the reverse of this function's own parameter
// order, so the two are easily swapped by mistake.
cImageButton* pictureButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* normal,
                            const char* highlight, uint16_t command, uint8_t flags) {
    cImage* normalImage = new cImage(normal);
    cImage* highlightImage = new cImage(highlight);
    return new cImageButton(left, top, right, bottom, highlightImage, normalImage, command, flags);
}
