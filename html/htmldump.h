// The JSON form of a parsed page, as `kelmodat dump` prints it.
#pragma once
#include <string>

class cHtmlDocument;

// One JSON object: title, background, metas, and the lines with their elements.
// Texts are the page's bytes read as Latin-1 and written as UTF-8. pretty puts
// each line and element on a line of its own; otherwise it is all one line.
std::string htmlDocumentJson(cHtmlDocument* document, bool pretty = true);
