// cHtmlElement.
#include "html/htmlelement.h"

#include "html/htmllink.h"

// Copies the link, so the element's lifetime does not depend on the caller's link.
cHtmlElement::cHtmlElement(int32_t aKind, const cHtmlLink* aLink)
    : link(aLink ? new cHtmlLink(*aLink) : nullptr), kind(aKind) {}

cHtmlElement::~cHtmlElement() { destroy(link); }

void cHtmlElement::draw(int32_t, int32_t, cView*) {}
