// htmlFont: the text font of every page ("System" 16, style 0), set by the page view.
#pragma once
#include <cstdint>

struct cFont;

extern cFont* htmlFont;

constexpr const char* htmlFontName = "System";
constexpr int16_t htmlFontHeight = 16;

// htmlFont = findFont("System", 16, 0); returns it (none when the registry lacks it).
cFont* findHtmlFont();
