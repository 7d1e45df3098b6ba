// kelmodat dump: parses one page exactly as the reader does and prints the
// document as one JSON object, so that editors can see what a page became.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/members.h"
#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmldump.h"
#include "html/htmlfont.h"
#include "html/htmlview.h"
#include "kelmodat.h"

namespace {

const char usageText[] =
    "usage: kelmodat dump ARCHIVE PAGE [--width W]\n"
    "Parses the member PAGE of ARCHIVE as the reader does, with the archive's fonts,\n"
    "and prints the document as one JSON object: title, background, metas, and the\n"
    "lines with their alignment, background, size and elements (texts with font,\n"
    "colour, size and link; pictures with size and link). Texts are the page's\n"
    "bytes read as Latin-1. With --width, also the layout at a view W pixels wide, as\n"
    "the page view works it out: the page's \"height\" and every line's \"rows\".\n";

}  // namespace

int kelmodatDump(int argc, char** argv) {
    if (kelmodat::wantsHelp(argc, argv)) {
        std::fputs(usageText, stdout);
        return 0;
    }
    long width = 0;
    if (argc == 4 && !std::strcmp(argv[2], "--width")) {
        char* end = nullptr;
        width = std::strtol(argv[3], &end, 10);
        if (*end || width < 1 || width > 100000) {
            kelmodat::error("dump: --width must be a number of pixels from 1 to 100000, not '%s'", argv[3]);
            return 2;
        }
        argc = 2;
    }
    if (argc != 2) {
        std::fputs(usageText, stderr);
        return 2;
    }
    kelmodat::tOpenArchive archive;
    if (!archive.open(argv[0])) return 1;
    // The fonts and the page are checked first; a picture the page names that
    // the archive lacks ends the parse in the reader's fatal report, which
    // kelmodat turns into its own error line.
    for (const tFontMember& font : fontMembers)
        if (!archive.find(font.member)) {
            kelmodat::error("%s: no font member %s", archive.path.c_str(), font.member);
            return 1;
        }
    if (!archive.find(argv[1])) {
        kelmodat::error("%s: no page %s", archive.path.c_str(), argv[1]);
        return 1;
    }
    loadFonts();
    if (!findHtmlFont()) {
        kelmodat::error("%s: FONTS\\system16.sft is not the font \"System\" 16 style 0", archive.path.c_str());
        freeFonts();
        return 1;
    }
    std::string json;
    if (width > 0) {
        auto* view = new cHtmlView(cRect(0, 0, static_cast<int32_t>(width) - 1, 0), argv[1], nullptr);
        json = htmlLayoutJson(view);
        destroy(view);
    } else {
        auto* document = new cHtmlDocument(argv[1]);
        json = htmlDocumentJson(document);
        destroy(document);
    }
    freeFonts();
    htmlFont = nullptr;
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0) {
        kelmodat::error("dump: cannot write to standard output");
        return 1;
    }
    return 0;
}
