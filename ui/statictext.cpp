// cStaticText: splits its text into lines and writes them in "System" 16.
#include "ui/statictext.h"

#include "graphics/font.h"
#include "ui/constants.h"

// Keeps the text whole and splits it afresh at each draw, gathering one line at a time in a local
// buffer and writing it out when the line ends.
cStaticText::cStaticText(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* aText)
    : cView(left, top, right, bottom), text(newString(aText)) {}

cStaticText::~cStaticText() {
    freeString(text);
    text = nullptr;
}

void cStaticText::draw() {
    const cFont* font = findFont("System", 16, 0);
    const int32_t lineHeight = font ? font->height : 16;
    char line[maxLineLength + 1];
    int32_t length = 0;
    bool centred = false;
    int32_t y = 0;
    auto endLine = [&] {
        line[length] = '\0';
        // A 40-pixel line with extentX 99 starts at (100 - 40) / 2 = 30.
        const int32_t x = centred ? (extentX + 1 - textWidth(line, font)) / 2 : 0;
        writeText(x, y, line, font, whiteColour);
        y += lineHeight;
        length = 0;
        centred = false;
    };
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n') {
            endLine();
        } else if (*p == '\3') {
            // The mark is not stored, and it centres its whole line wherever in the line it
            // stands.
            centred = true;
        } else if (length < maxLineLength) {
            line[length++] = *p;
        }
    }
    // The last line has no line end of its own to write it.
    endLine();
}
