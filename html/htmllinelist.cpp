// cHtmlLineList.
#include "html/htmllinelist.h"

#include "html/htmlline.h"

// The base destructor would free the items as plain objects: the list
// empties itself first.
cHtmlLineList::~cHtmlLineList() { disposeAll(); }

void cHtmlLineList::disposeItem(void* item) {
    auto* line = static_cast<cHtmlLine*>(item);
    if (line && --line->places > 0) return;
    destroy(line);
}

void cHtmlLineList::repeatLast() {
    auto* line = at<cHtmlLine>(count - 1);
    ++line->places;
    insert(line);
}
