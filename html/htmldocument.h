// cHtmlDocument: a parsed page as a flat list of lines, with its title, metas and background.
#pragma once
#include <cstdint>

#include "core/object.h"

class cCollection;
class cStream;
class cHtmlDiagnostics;

class cHtmlDocument : public cObject {
public:
    cCollection* metas = nullptr;  // owned, of cHtmlMeta, in page order
    cCollection* lines = nullptr;  // owned, of cHtmlLine, in page order
    char* title = nullptr;         // owned, or none
    uint16_t background = 0xFFFF;

    // Opens the archive member path and parses it. A member larger than
    // memberSizeLimit is not decoded: it is a page that cannot be opened.
    explicit cHtmlDocument(const char* path, cHtmlDiagnostics* diagnostics = nullptr);
    // Parses an open stream, which the document takes and deletes at the end
    // of the parse; path is the page's name for the fatal report.
    cHtmlDocument(const char* path, cStream* stream, cHtmlDiagnostics* diagnostics = nullptr);
    ~cHtmlDocument() override;
};
