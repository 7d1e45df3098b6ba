// kelmodat dump: parses one page exactly as the reader does and prints the
// document as one JSON object, so that editors can see what a page became.
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/members.h"
#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmldump.h"
#include "html/htmlfont.h"
#include "kelmodat.h"

namespace {

const char usageText[] =
    "usage: kelmodat dump ARCHIVE PAGE\n"
    "Parses the member PAGE of ARCHIVE as the reader does, with the archive's fonts,\n"
    "and prints the document as one JSON object: title, background, metas, and the\n"
    "lines with their alignment, background, size and elements (texts with font,\n"
    "colour, size and link; pictures with size and link). Texts are the page's\n"
    "bytes read as Latin-1.\n";

}  // namespace

int kelmodatDump(int argc, char** argv) {
    if (kelmodat::wantsHelp(argc, argv)) {
        std::fputs(usageText, stdout);
        return 0;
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
    auto* document = new cHtmlDocument(argv[1]);
    std::string json = htmlDocumentJson(document);
    destroy(document);
    freeFonts();
    htmlFont = nullptr;
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0) {
        kelmodat::error("dump: cannot write to standard output");
        return 1;
    }
    return 0;
}
