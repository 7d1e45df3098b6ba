// cButton: title parsing, the highlighted look, mouse and hot-key firing.
#include "ui/button.h"

#include <cstring>

#include "graphics/font.h"
#include "ui/desktop.h"
#include "ui/pushbutton.h"

uint8_t toLowerAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + ('a' - 'A')) : c; }

cButton::cButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title, uint16_t aCommand,
                 uint8_t aFlags)
    : cView(left, top, right, bottom), command(aCommand), flags(aFlags) {
    eventMask = 0xFFFF;
    const char* source = title ? title : "";
    text = newString(source);
    if (const char* amp = std::strchr(source, '&')) {
        const size_t n = static_cast<size_t>(amp - source);
        std::memmove(text + n, text + n + 1, std::strlen(text + n + 1) + 1);
        // A "&" at the very end marks nothing: taking the terminator as the hot
        // key would make every extended key (character code 0) fire the button.
        if (text[n] != '\0') {
            hotkey = toLowerAscii(static_cast<uint8_t>(text[n]));
            hotkeyIndex = static_cast<int32_t>(n);
        }
    }
}

cButton::~cButton() { freeString(text); }

void cButton::draw() {
    const uint16_t background = highlighted ? uint16_t{whiteColour} : uint16_t{buttonColour};
    const uint16_t ink = highlighted ? uint16_t{buttonColour} : uint16_t{whiteColour};
    fillRect(0, 0, extentX, extentY, background);
    const int32_t fontHeight = uiFont ? uiFont->height : 0;
    int32_t x = (extentX - textWidth(text, uiFont) + 1) / 2;
    const int32_t y = (extentY + 1 - fontHeight) / 2;
    for (int32_t i = 0; text[i]; ++i) {
        const uint8_t code = static_cast<uint8_t>(text[i]);
        const cGlyph* glyph = writeChar(x, y, code, uiFont, i == hotkeyIndex ? uint16_t{accentColour} : ink);
        if (!glyph && uiFont) glyph = fontGlyph(uiFont, code);
        if (glyph) x += glyph->width;
    }
    frameRect(0, 0, extentX, extentY, accentColour);
}

void cButton::handleEvent(cEvent& event) {
    if ((event.what & evMouse) && pushButton::followMouse(*this, highlighted, event)) {
        // press() may end with this button destroyed: only the event is touched after it.
        press();
        clearEvent(event);
        return;
    }
    if (event.what == evKeyDown && hotkeyIndex != -1 && toLowerAscii(event.charCode) == hotkey) {
        if (highlighted) {
            highlighted = false;
            drawView();
        }
        press();
        clearEvent(event);
    }
}

void cButton::press() { pushButton::fire(*this, highlighted, command, flags); }
