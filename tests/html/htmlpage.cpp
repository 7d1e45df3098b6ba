// Pages for tests.
#include "html/htmlpage.h"

#include <cstdio>

#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmldump.h"
#include "html/htmlfont.h"
#include "html/jsonreader.h"

namespace htmltest {

// Supplies the archive members and the font that page tests run on, and turns a parsed page into
// one short line of text. The string from systemFont goes into pageMembers, tPageFont loads it
// from the archive the test has opened, and a cHtmlDocument can then measure its words. For
// checking, the document is dumped as JSON, and compact() parses that and leaves out what has its
// default value. The loaded font is global state, so a tPageFont has to be alive while pages are
// parsed.
std::string systemFont() {
    // Only the bottom row of the code-0 glyph has ink, and every character without a glyph of its
    // own is shown with it. The space gets its own entry because its width differs.
    std::vector<std::string> wide(16, std::string(charWidth, '.'));
    wide[15] = std::string(charWidth, '#');
    std::vector<std::string> space(16, std::string(spaceWidth, '.'));
    return fixture::sft("System", 0, 16, {{0, wide}, {' ', space}});
}

std::vector<fixture::tMember> pageMembers(const std::vector<fixture::tMember>& pages) {
    // The two files named pic.bmp differ in size, so a test can tell from the dimensions which
    // folder a relative path led to.
    std::vector<fixture::tMember> members = {
        {"FONTS\\system16.sft", systemFont()},
        {"IMAGES\\pic.bmp", fixture::bmp8(4, 3, {{255, 0, 0}}, {})},
        {"ARTICLES\\pic.bmp", fixture::bmp8(2, 2, {{0, 255, 0}}, {})},
        {"IMAGES\\big.bmp", fixture::bmp8(40, 30, {{0, 0, 255}}, {})},
    };
    members.insert(members.end(), pages.begin(), pages.end());
    return members;
}

tPageFont::tPageFont() {
    // Clears fonts left by earlier code first, so that findHtmlFont can only pick from the one
    // loaded here.
    freeFonts();
    loadFont("FONTS\\system16.sft");
    findHtmlFont();
}

tPageFont::~tPageFont() {
    freeFonts();
    // The pointer referred to a font that was just freed, so it must not outlive the registry's
    // contents.
    htmlFont = nullptr;
}

namespace {

// Pads to four digits, so 0x1F becomes "001F". The buffer has room for seven digits; anything
// longer is cut.
std::string hex4(long long v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04llX", v);
    return b;
}

// The attributes come in a fixed order, colour, style, font, link, which expected strings must
// follow: a blue underlined link reads b{001F,u,->x.htm}.
std::string element(const json::tValue& e) {
    std::string out;
    std::vector<std::string> attrs;
    if (e["kind"].text == "text") {
        // Elements are separated by spaces in the result, so a space element needs a visible sign.
        out = e["text"].text == " " ? "_" : e["text"].text;
        if (e["colour"].integer() != 0) attrs.push_back(hex4(e["colour"].integer()));
        long long style = e["style"].integer();
        if (style == 4)
            attrs.push_back("u");
        else if (style != 0)
            attrs.push_back("s" + std::to_string(style));
        // A text without any font is marked apart from one with an unexpected font; System goes
        // unmentioned.
        if (e["font"].isNull())
            attrs.push_back("nofont");
        else if (e["font"].text != "System")
            attrs.push_back("f=" + e["font"].text);
    } else {
        out = "[" + std::to_string(e["width"].integer()) + "x" + std::to_string(e["height"].integer()) + "]";
    }
    // Applies to pictures as well as words, so a linked picture reads [4x3]{->x.htm}.
    if (!e["link"].isNull()) attrs.push_back("->" + e["link"].text);
    if (!attrs.empty()) {
        out += "{";
        for (size_t i = 0; i < attrs.size(); ++i) out += (i ? "," : "") + attrs[i];
        out += "}";
    }
    return out;
}

}  // namespace

std::string compact(const std::string& text) {
    bool ok = false;
    json::tValue doc = json::parse(text, ok);
    if (!ok) return "bad json: " + text;
    std::vector<std::string> parts;
    // A null title is left out, while an empty one still shows as "title=".
    if (!doc["title"].isNull()) parts.push_back("title=" + doc["title"].text);
    for (const auto& m : doc["metas"].items)
        parts.push_back("meta(" + (m["name"].isNull() ? std::string("null") : m["name"].text) + "," +
                        (m["content"].isNull() ? std::string("null") : m["content"].text) + ")");
    if (doc["background"].integer() != 0xFFFF) parts.push_back("page=" + hex4(doc["background"].integer()));
    std::string lines;
    for (size_t i = 0; i < doc["lines"].items.size(); ++i) {
        const auto& line = doc["lines"][i];
        std::vector<std::string> words;
        long long align = line["align"].integer();
        if (align == 2)
            words.push_back("<r>");
        else if (align == 3)
            words.push_back("<c>");
        else if (align != 1)
            words.push_back("<a" + std::to_string(align) + ">");
        if (line["background"].integer() != 0xFFFF) words.push_back("<bg=" + hex4(line["background"].integer()) + ">");
        for (const auto& e : line["elements"].items) words.push_back(element(e));
        std::string joined;
        for (size_t j = 0; j < words.size(); ++j) joined += (j ? " " : "") + words[j];
        // The separator depends on the index alone, so an empty line stays visible: a, nothing, b
        // gives "a |  | b".
        lines += (i ? " | " : "") + joined;
    }
    std::string out;
    for (const auto& p : parts) out += p + "; ";
    return out + lines;
}

// The JSON is a string of its own, so the document can be destroyed before the text is compacted.
std::string parseCompact(const char* name) {
    auto* document = new cHtmlDocument(name);
    std::string json = htmlDocumentJson(document);
    destroy(document);
    return compact(json);
}

}  // namespace htmltest
