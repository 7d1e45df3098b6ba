// cHtmlDiagnostics: what an editor's tool asks the parser to tell it about a page.
// The reader passes none; the parse is then exactly the reader's.
#pragma once
#include <cstdint>

class cHtmlDiagnostics {
public:
    virtual ~cHtmlDiagnostics() = default;

    // Markup that the reader accepts but that is unlikely to do what its writer
    // meant. code is a short fixed name ("colour-unquoted"), text says it in words.
    virtual void warning(int32_t line, const char* code, const char* text) = 0;
    // A picture the page names, just before it is loaded. False leaves the
    // picture out (no element), so a checker can go on past a missing member.
    virtual bool picture(int32_t line, const char* path) {
        (void)line;
        (void)path;
        return true;
    }
    // The resolved target of a link the page opens.
    virtual void link(int32_t line, const char* href) {
        (void)line;
        (void)href;
    }
};
