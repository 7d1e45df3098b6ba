// kelmodat dump: parses one page exactly as the reader does and prints the
// document as one JSON object, so that editors can see what a page became.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/members.h"
#include "graphics/font.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmldump.h"
#include "html/htmlfont.h"
#include "html/htmlview.h"
#include "kelmodat.h"
#include "tools/common/command_line.h"

namespace {

const char usageText[] =
    "usage: kelmodat dump ARCHIVE PAGE [--width W]\n"
    "Parses the member PAGE of ARCHIVE as the reader does, with the archive's fonts,\n"
    "and prints the document as one JSON object: title, background, metas, and the\n"
    "lines with their alignment, background, size and elements (texts with font,\n"
    "colour, size and link; pictures with size and link). Texts are the page's\n"
    "bytes read as Latin-1. With --width, also the layout at a view W pixels wide, as\n"
    "the page view works it out: the page's \"height\" and every line's \"rows\".\n"
    "A picture the archive lacks is reported on standard error and left out.\n";

// Reports each picture the page names that the archive lacks, one line on
// standard error, and leaves it out so that the parse goes on (as render
// checks its page).
class tMissingPictures : public cHtmlDiagnostics {
public:
    tMissingPictures(const kelmodat::tOpenArchive& a, const char* page) : archive(a), page(page) {}
    void warning(int32_t, const char*, const char*) override {}
    bool picture(int32_t at, const char* path) override {
        if (archive.find(path)) return true;
        kelmodat::warning("%s: %s:%d: no picture %s, left out", archive.path.c_str(), page, at, path);
        return false;
    }

private:
    const kelmodat::tOpenArchive& archive;
    const char* page;
};

}  // namespace

int kelmodatDump(int argc, char** argv) {
    tools::cCommandLine line("kelmodat", usageText, "dump");
    long width = 0;
    std::vector<const char*> operands;
    line.value("--width", nullptr, "a number of pixels", [&](const char* v) {
        char* end = nullptr;
        width = std::strtol(v, &end, 10);
        if (*end || width < 1 || width > 100000)
            line.refuse(std::string("--width must be a number of pixels from 1 to 100000, not '") + v + "'");
    });
    line.operands([&](const char* a) { operands.push_back(a); });
    if (!line.parse(argc, argv, 0)) return line.status();
    if (operands.size() != 2) return line.usageError();
    const char* archivePath = operands[0];
    const char* page = operands[1];
    if (kelmodat::standardOutputIsArchive("dump", archivePath)) return 2;
    kelmodat::tOpenArchive archive;
    if (!archive.open(archivePath)) return 1;
    // The fonts and the page are checked first; a picture the page names that
    // the archive lacks is reported and left out.
    for (const tFontMember& font : fontMembers)
        if (!archive.find(font.member)) {
            kelmodat::error("%s: no font member %s", archive.path.c_str(), font.member);
            return 1;
        }
    if (!archive.find(page)) {
        kelmodat::error("%s: no page %s", archive.path.c_str(), page);
        return 1;
    }
    loadFonts();
    if (!findHtmlFont()) {
        kelmodat::error("%s: FONTS\\system16.sft is not the font \"System\" 16 style 0", archive.path.c_str());
        freeFonts();
        return 1;
    }
    std::string json;
    tMissingPictures check(archive, page);
    auto* document = new cHtmlDocument(page, &check);
    if (width > 0) {
        // The view owns the document.
        auto* view = new cHtmlView(cRect(0, 0, static_cast<int32_t>(width) - 1, 0), document, nullptr);
        json = htmlLayoutJson(view);
        destroy(view);
    } else {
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
