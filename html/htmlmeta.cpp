// cHtmlMeta.
#include "html/htmlmeta.h"

// Stores the pointers uncopied, so the caller must not free them.
cHtmlMeta::cHtmlMeta(char* aName, char* aContent) : metaName(aName), metaContent(aContent) {}

cHtmlMeta::~cHtmlMeta() {
    freeString(metaName);
    freeString(metaContent);
}
