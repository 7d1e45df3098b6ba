// cInputLine: editing keys, the caret, and the text drawn from firstShown.
#include "ui/inputline.h"

#include <algorithm>
#include <cstring>

#include "graphics/font.h"
#include "ui/constants.h"

namespace {

// Edits a zero-terminated text in a buffer of fixed size, at the caret. handleEvent changes the
// text or the caret and then redraws; draw lets keepCaretShown move firstShown before it writes
// the text and the caret from there, so the editing steps need not care about scrolling.
constexpr uint8_t charBackspace = 8;

const cFont* fieldFont() { return findFont("System", 16, 0); }

// The width of count characters of text from its start.
int32_t prefixWidth(const char* text, int32_t count, const cFont* font) {
    int32_t w = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char one[2] = {text[i], '\0'};
        w += textWidth(one, font);
    }
    return w;
}

}  // namespace

cInputLine::cInputLine(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t aMaxLength)
    : cView(left, top, right, bottom), maxLength(std::max<int32_t>(0, aMaxLength)) {
    eventMask = 0xFFFF;
    // One byte above the limit holds the terminator, so even a maxLength of 0 leaves room for an
    // empty text.
    data = new char[static_cast<size_t>(maxLength) + 1];
    data[0] = '\0';
}

cInputLine::~cInputLine() {
    delete[] data;
    data = nullptr;
}

void cInputLine::setText(const char* text) {
    const size_t n = text ? std::min<size_t>(std::strlen(text), static_cast<size_t>(maxLength)) : 0;
    if (n) std::memcpy(data, text, n);
    data[n] = '\0';
    length = static_cast<int32_t>(n);
    caret = length;
    firstShown = 0;
    drawView();
}

void cInputLine::insertChar(uint8_t c) {
    if (length >= maxLength) return;
    // The count takes the terminator along: putting c into "abd" at caret 2 moves two bytes, the d
    // and the zero, and gives "abcd".
    std::memmove(data + caret + 1, data + caret, static_cast<size_t>(length - caret) + 1);
    data[caret] = static_cast<char>(c);
    ++length;
    ++caret;
}

void cInputLine::deleteAt(int32_t at) {
    // Backspace at the start asks for -1 and Delete at the end asks for length; both stop here.
    if (at < 0 || at >= length) return;
    std::memmove(data + at, data + at + 1, static_cast<size_t>(length - at));
    --length;
    // Backspace removes the character before the caret and so pulls the caret back; Delete removes
    // the one at the caret, which stays put.
    if (caret > at) --caret;
}

void cInputLine::keepCaretShown(const cFont* font) {
    // The margins come off both sides: an extentX of 99 leaves 100 - 8 = 92 pixels, and the text
    // before the caret must stay narrower than that.
    const int32_t room = extentX + 1 - 2 * inputLineMargin;
    if (caret < firstShown) firstShown = caret;
    while (firstShown < caret && prefixWidth(data + firstShown, caret - firstShown, font) >= room) ++firstShown;
    if (firstShown > length) firstShown = length;
}

void cInputLine::draw() {
    const cFont* font = fieldFont();
    keepCaretShown(font);
    fillRect(0, 0, extentX, extentY, buttonColour);
    frameRect(0, 0, extentX, extentY, accentColour);
    const int32_t h = font ? font->height : 16;
    const int32_t y = (extentY + 1 - h) / 2;
    writeText(inputLineMargin, y, data + firstShown, font, whiteColour);
    const int32_t x = inputLineMargin + prefixWidth(data + firstShown, caret - firstShown, font);
    if (x <= extentX - 1) fillRect(x, y, std::min(x + 1, extentX - 1), y + h - 1, accentColour);
}

void cInputLine::handleEvent(cEvent& event) {
    if (event.what != evKeyDown) return;
    const uint8_t ch = event.charCode;
    if (ch == charBackspace) {
        deleteAt(caret - 1);
    } else if (ch >= 0x20 && ch != 0x7F) {
        insertChar(ch);
    } else if (ch != 0) {
        return;  // Enter, Esc, Tab and the control keys are for the views behind
    } else {
        switch (event.keyCode) {
            case kbHome: caret = 0; break;
            case kbEnd: caret = length; break;
            case kbLeft: caret = std::max(0, caret - 1); break;
            case kbRight: caret = std::min(length, caret + 1); break;
            case kbDel: deleteAt(caret); break;
            default: return;
        }
    }
    // A key the field knows is cleared even when it changed nothing, such as Left at the start.
    drawView();
    clearEvent(event);
}
