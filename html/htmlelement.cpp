// cHtmlElement.
#include "html/htmlelement.h"

#include "html/htmllink.h"

cHtmlElement::cHtmlElement(int32_t aKind, const cHtmlLink* aLink)
    : kind(aKind), link(aLink ? new cHtmlLink(*aLink) : nullptr) {}

cHtmlElement::~cHtmlElement() { destroy(link); }

// Draws nothing, so a kind without its own override leaves the view as it was.
void cHtmlElement::draw(int32_t, int32_t, cView*) {}
