// cHtmlLink.
#include "html/htmllink.h"

cHtmlLink::cHtmlLink(const char* target) : href(newString(target ? target : "")) {}

// Copies the text, because each link frees its own href.
cHtmlLink::cHtmlLink(const cHtmlLink& other) : cObject(), href(newString(other.href)) {}

cHtmlLink::~cHtmlLink() { freeString(href); }
