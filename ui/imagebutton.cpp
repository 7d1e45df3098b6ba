// cImageButton: the two looks, transparency through the owner, mouse firing.
#include "ui/imagebutton.h"

#include "graphics/image.h"
#include "ui/desktop.h"
#include "ui/pushbutton.h"

cImageButton::cImageButton(int32_t left, int32_t top, int32_t right, int32_t bottom, cImage* aHighlightImage,
                           cImage* aNormalImage, uint16_t aCommand, uint8_t aFlags)
    : cView(left, top, right, bottom),
      highlightImage(aHighlightImage),
      normalImage(aNormalImage),
      command(aCommand),
      flags(aFlags) {
    eventMask = 0xFFFF;
    // Without a background of its own, the button is repainted with its owner
    // so that the pictures' 0 pixels show what lies behind.
    if (!(flags & bfOpaque)) options |= ofTransparent;
}

cImageButton::~cImageButton() {
    delete highlightImage;
    delete normalImage;
}

void cImageButton::draw() {
    if (flags & bfOpaque) fillRect(0, 0, extentX, extentY, highlighted ? whiteColour : blackColour);
    // Both pictures are placed by the size of the highlighted one.
    const int32_t w = highlightImage ? highlightImage->width : 0;
    const int32_t h = highlightImage ? highlightImage->height : 0;
    const int32_t left = (extentX + 1 - w) / 2;
    const int32_t top = (extentY + 1 - h) / 2;
    drawImage(left, top, left + w - 1, top + h - 1, highlighted ? highlightImage : normalImage);
}

void cImageButton::handleEvent(cEvent& event) {
    if ((event.what & evMouse) && pushButton::followMouse(*this, highlighted, event)) {
        // press() may end with this button destroyed: only the event is touched after it.
        press();
        clearEvent(event);
    }
}

void cImageButton::press() { pushButton::fire(*this, highlighted, command, flags); }
