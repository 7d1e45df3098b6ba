// cHtmlMeta: the name and content of one meta tag of a page.
#pragma once

#include "core/object.h"

class cHtmlMeta : public cObject {
public:
    char* metaName = nullptr;     // owned, or none when the tag had no name
    char* metaContent = nullptr;  // owned, or none when the tag had no content

    // Takes ownership of both texts (heap copies made with newString).
    cHtmlMeta(char* aName, char* aContent);
    ~cHtmlMeta() override;
};
