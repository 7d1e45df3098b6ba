// cHtmlLink: the archive path that a link of a page leads to.
#pragma once

#include "core/object.h"

class cHtmlLink : public cObject {
public:
    char* href = nullptr;  // owned, already resolved by the parser

    explicit cHtmlLink(const char* target);
    // Every element of an anchor keeps its own copy of the link.
    cHtmlLink(const cHtmlLink& other);
    cHtmlLink& operator=(const cHtmlLink&) = delete;
    ~cHtmlLink() override;
};
