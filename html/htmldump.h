// The JSON form of a parsed page, as `kelmodat dump` prints it.
#pragma once
#include <string>

class cHtmlDocument;
class cHtmlView;

// One JSON object: title, background, metas, and the lines with their elements.
// Texts are the page's bytes read as Latin-1 and written as UTF-8. pretty puts
// each line and element on a line of its own; otherwise it is all one line.
std::string htmlDocumentJson(cHtmlDocument* document, bool pretty = true);

// The same object for the view's document, with the layout at the view's
// width as the view works it out: a top-level "height" (documentHeight) and
// for every line its "rows", each {"top", "x", "width", "height", "elements"}
// where top counts document rows as hit testing lays the rows out from the
// top of the page and elements indexes the line's elements (spaces left out
// of every row are in none).
std::string htmlLayoutJson(cHtmlView* view, bool pretty = true);
