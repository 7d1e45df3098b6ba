// htmlFont.
#include "html/htmlfont.h"

#include "graphics/font.h"

cFont* htmlFont = nullptr;

// Each call repeats the lookup and overwrites the shared pointer.
cFont* findHtmlFont() {
    htmlFont = findFont(htmlFontName, htmlFontHeight, 0);
    return htmlFont;
}
