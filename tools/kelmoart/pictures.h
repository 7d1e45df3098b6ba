// The pictures and cursors of the sample issue, each made by one function.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "sftfont.h"

namespace art {

// The house colours of the reader, as 8-bit components.
inline const tColour panelColour = {72, 84, 48};    // menu panel and status line, 0x4285
inline const tColour accentColour = {255, 200, 0};  // titles and highlights, 0xFE20

// The fonts that labels are drawn with.
struct tFonts {
    const cSftFont* label = nullptr;     // small capitals for buttons
    const cSftFont* sans = nullptr;      // "Sans Serif" 11
    const cSftFont* sansBold = nullptr;  // "Sans Serif" 11 bold
    const cSftFont* system = nullptr;    // "System" 16
};

// The file names of those fonts, looked for in the font folders.
inline const char* const labelFontFile = "label16.sft";
inline const char* const sansFontFile = "sanss11.sft";
inline const char* const sansBoldFontFile = "sanssb11.sft";
inline const char* const systemFontFile = "system16.sft";

struct tItem {
    std::string name;    // what the command line calls it: "desktop", "but1p", "defnorm"
    std::string member;  // the file below the output folder: "IMAGES/desktop.bmp"
    std::function<std::string(const tFonts&)> make;
};

// Every item, in the order they are written.
std::vector<tItem> allItems();

// The KELMO word as one shape: capitals `capHeight` pixels tall with their top-left at
// (x, y), leaning forward by `lean` (horizontal shift per pixel of height). `width`
// receives the advance of the whole word.
cShape wordmark(double x, double y, double capHeight, double lean, double& width);

// One letter of that word, placed as it would stand first in the word.
cShape wordmarkLetter(char letter, double x, double y, double capHeight, double lean, double& width);

// The logo's gold chrome over a face whose caps start at `top` and are `height` tall,
// and its four-pointed glint. The icon shares both.
tPaint chrome(double top, double height);
void glint(cCanvas& canvas, double x, double y, double size);

// The makers: desktop.cpp, logo.cpp, buttons.cpp (the bar with the buttons), cursors.cpp.
std::string makeDesktop(const tFonts& fonts);
std::string makeLogo(const tFonts& fonts);
std::string makeBar(const tFonts& fonts);
std::string makeMenuButton(const tFonts& fonts, int number, bool highlighted);
std::string makeArrowButton(const tFonts& fonts, bool forward, bool highlighted);
std::string makeToMainButton(const tFonts& fonts, bool highlighted);
std::string makeNormalCursor();
std::string makeHandCursor();

// The reader's application icon: the logo's chrome K on a dark tile, size x size
// pixels with coverage as opacity (icon.cpp).
cCanvas makeIcon(int size);
// The canvas as an 8-bit RGBA PNG file (pngfile.cpp); false with `error` set when
// the file cannot be written.
bool writePngRgba(const cCanvas& canvas, const std::string& path, std::string& error);

// Draws text so that its cells' baseline row falls on `baseline`; returns the end x.
int textOnBaseline(cCanvas& canvas, const cSftFont& font, int x, int baseline, const std::string& text, tColour c,
                   float opacity = 1);

}  // namespace art
