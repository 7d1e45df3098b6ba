// cHtmlDocument: built by the parser, destroyed lines first.
#include "html/htmldocument.h"

#include "archive/archive.h"
#include "core/collection.h"
#include "html/htmlparser.h"

// The stream made here is handed straight on to the constructor below, so nothing is freed here.
cHtmlDocument::cHtmlDocument(const char* path, cHtmlDiagnostics* diagnostics)
    : cHtmlDocument(path, new cArchiveStream(path, memberSizeLimit), diagnostics) {}

cHtmlDocument::cHtmlDocument(const char* path, cStream* stream, cHtmlDiagnostics* diagnostics) {
    cHtmlParser parser(diagnostics);
    parser.parse(this, path, stream);
}

// The title is plain heap text, hence freeString; the two collections are objects and go through
// destroy.
cHtmlDocument::~cHtmlDocument() {
    destroy(lines);
    destroy(metas);
    freeString(title);
}
