// libFuzzer target: any bytes parsed as a page, with the page font and one
// picture in a small archive made at start; checks what every document holds.
// Pictures the input names that the archive lacks are refused by the parser's
// diagnostics sink before they are opened, so no input ends in the reader's
// fatal report: one that does is a finding. (fuzz/html_fuzz.dict helps.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "core/collection.h"
#include "core/log.h"
#include "core/stream.h"
#include "graphics/font.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmldump.h"
#include "html/htmlfont.h"
#include "html/htmlline.h"
#include "html/htmllink.h"
#include "html/htmlparser.h"
#include "html/htmltext.h"
#include "fuzz_support.h"
#include "support/fixtures.h"

namespace {

using fixture::put16;
using fixture::put32;
using fixture::put8;

std::string member(const std::string& name, const std::string& data) { return fixture::member({name, data}); }

// "System" 16: a code-0 glyph 7 wide and a space 3 wide.
std::string systemFont() {
    std::string out;
    put8(out, 6);
    out += "System";
    put8(out, 0);
    put16(out, 16);
    put8(out, 0);
    put16(out, 7);
    out += std::string(7 * 16, '\1');
    put8(out, ' ');
    put16(out, 3);
    out += std::string(3 * 16, '\0');
    return out;
}

// A 3 x 2 picture of one colour.
std::string picture() {
    std::string out = "BM";
    put32(out, 54 + 4 + 8);
    put32(out, 0);
    put32(out, 54 + 4);
    put32(out, 40);
    put32(out, 3);
    put32(out, 2);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, 8);
    put32(out, 0);
    put32(out, 0);
    put32(out, 1);
    put32(out, 0);
    out += std::string("\x10\x20\x30\0", 4);
    out += std::string(8, '\0');
    return out;
}

constexpr const char* pictureName = "IMAGES\\PIC.BMP";

bool samePath(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// A fatal report while parsing is a finding: pictures that do not exist are
// refused by the sink before they are opened.
void fatal(const char* text) {
    std::fprintf(stderr, "fatal report: %s\n", text);
    std::abort();
}

class tSink : public cHtmlDiagnostics {
public:
    bool refused = false;
    void warning(int32_t line, const char* code, const char* text) override {
        fuzz::require(line >= 1 && code[0] && text[0], "a warning without line, code or text");
    }
    bool picture(int32_t, const char* path) override {
        fuzz::require(std::strlen(path) <= static_cast<size_t>(pathLimit), "picture path length");
        bool ok = samePath(path, pictureName);
        refused |= !ok;
        return ok;
    }
    void link(int32_t, const char* href) override {
        fuzz::require(std::strlen(href) <= static_cast<size_t>(pathLimit), "link target length");
    }
};

void check(bool condition, const char* what) { fuzz::require(condition, what); }

void checkDocument(cHtmlDocument* document) {
    check(!document->title || std::strlen(document->title) <= static_cast<size_t>(maxTitleLength), "title length");
    for (int32_t i = 0; i < document->lines->count; ++i) {
        auto* line = document->lines->at<cHtmlLine>(i);
        cCollection* e = line->elements;
        check(e->count > 0, "a line without elements");
        int64_t width = 0;
        uint32_t height = 0;
        for (int32_t j = 0; j < e->count; ++j) {
            auto* element = e->at<cHtmlElement>(j);
            width += element->width;
            if (static_cast<uint32_t>(element->height) > height) height = static_cast<uint32_t>(element->height);
            if (e->count > 1) {
                check(!(isSpaceElement(element) && (j == 0 || j == e->count - 1)), "a space at a line's end");
                check(!(j > 0 && isSpaceElement(element) && isSpaceElement(e->at<cHtmlElement>(j - 1))), "two spaces");
            }
            if (element->link) check(std::strlen(element->link->href) <= static_cast<size_t>(pathLimit), "href");
            if (element->kind == hkText && !isSpaceElement(element)) {
                const char* t = static_cast<cHtmlText*>(element)->text;
                size_t n = std::strlen(t);
                check(n > 0, "word length");
                for (size_t k = 0; k < n; ++k)
                    check(static_cast<unsigned char>(t[k]) > 32 && t[k] != '>', "a blank or > in a word");
            }
        }
        check(static_cast<int32_t>(width) == line->width, "line width");
        check(static_cast<int32_t>(height) == line->height, "line height");
        check(line->alignment >= 1 && line->alignment <= 3, "alignment");
    }
}

cMemoryStream* streamOf(const uint8_t* data, size_t size) {
    auto* stream = new cMemoryStream(0, 0x10000);
    if (size > 0) stream->write(data, static_cast<uint32_t>(size));
    stream->seek(0);
    return stream;
}

bool setUp() {
    std::string bytes = member("FONTS\\system16.sft", systemFont()) + member(pictureName, picture());
    archiveFile = fuzz::fileStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    setFatalHandler(fatal);
    loadFont("FONTS\\system16.sft");
    fuzz::require(findHtmlFont() != nullptr, "the page font");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setUp();
    (void)ready;
    if (size > 1 << 20) return 0;
    tSink sink;
    auto* document = new cHtmlDocument("ARTICLES\\fuzz.htm", streamOf(data, size), &sink);
    checkDocument(document);
    std::string json = htmlDocumentJson(document, false);
    destroy(document);
    // Where every picture exists, the reader's own parse (no sink) gives the same page.
    if (!sink.refused) {
        document = new cHtmlDocument("ARTICLES\\fuzz.htm", streamOf(data, size));
        fuzz::require(htmlDocumentJson(document, false) == json, "the sink changed the document");
        destroy(document);
    }
    return 0;
}
