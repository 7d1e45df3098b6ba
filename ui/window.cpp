// cWindow: the tinted background, the title and its rule, then the children.
#include "ui/window.h"

#include "ui/constants.h"
#include "ui/desktop.h"

cWindow::cWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title)
    : cGroup(left, top, right, bottom), text(newString(title)) {
    // The tint is laid over what lies behind, so the owner always repaints
    // first: a window never paints alone.
    options |= ofTransparent;
}

cWindow::~cWindow() {
    freeString(text);
    text = nullptr;
}

void cWindow::draw() {
    const uint16_t colour = (state & sfFocused) ? accentColour : inactiveColour;
    tintRect(0, 0, extentX, extentY, windowTintColour, windowTintLevel);
    hLine(0, 20, extentX + 1, colour);
    writeText(5, 5, text, uiFont, colour);
    cGroup::draw();
}
