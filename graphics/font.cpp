// Placeholder until the font registry lands.
#include "graphics/font.h"

void loadFonts() {}
cFont* loadFont(const char*) { return nullptr; }
cFont* makeUnderlined(const cFont*) { return nullptr; }
cFont* findFont(const char*, int16_t, uint8_t) { return nullptr; }
cGlyph* fontGlyph(const cFont*, uint8_t) { return nullptr; }
int32_t textWidth(const char*, const cFont*) { return 0; }
void drawText(int32_t, int32_t, const char*, const cFont*, uint16_t) {}
void freeFonts() {}
cFont* firstFont() { return nullptr; }
void addFont(cFont*) {}
