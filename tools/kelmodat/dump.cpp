// kelmodat dump: parses one page exactly as the reader does and prints the
// document as one JSON object, so that editors can see what a page became.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/log.h"
#include "core/stream.h"
#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmldump.h"
#include "html/htmlfont.h"

namespace {

const char* const fontMembers[] = {"FONTS\\bgoth25b.sft", "FONTS\\sanss11.sft", "FONTS\\sanssb11.sft",
                                   "FONTS\\system16.sft"};

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The upper-cased names of the archive's members, walked as the reader walks.
std::set<std::string> memberNames(cFileStream* file) {
    std::set<std::string> names;
    file->reset();
    file->seek(0);
    uint32_t start = 0;
    uint8_t type = 0;
    file->read(&type, 1);
    while (file->status == 0) {
        uint8_t b[4] = {};
        file->read(b, 4);
        uint32_t length = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
        if (type == 1 && file->status == 0) {
            file->read(b, 4);
            uint32_t n = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
            if (n == 0 || n > 255) break;
            std::string name(n, '\0');
            file->read(name.data(), n);
            if (file->status != 0) break;
            names.insert(upper(name));
        }
        file->seek(start + 5 + length);
        start = file->getPos();
        file->read(&type, 1);
    }
    file->reset();
    return names;
}

// A picture the page names that the archive lacks ends the reader; here it
// ends the dump with the report's text.
[[noreturn]] void dumpFatal(const char* text) {
    std::fprintf(stderr, "kelmodat dump: %s\n", text);
    std::exit(1);
}

}  // namespace

int kelmodatDump(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        std::printf(
            "usage: kelmodat dump ARCHIVE PAGE\n"
            "Parses the member PAGE of ARCHIVE as the reader does and prints the document as\n"
            "JSON: title, background, metas, and the lines with their elements.\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelmodat dump ARCHIVE PAGE\n");
        return 2;
    }
    const char* archivePath = argv[0];
    const char* page = argv[1];
    auto* file = new cFileStream(archivePath, "rb");
    if (file->status != 0) {
        destroy(file);
        std::fprintf(stderr, "kelmodat dump: cannot open %s\n", archivePath);
        return 1;
    }
    std::set<std::string> names = memberNames(file);
    for (const char* font : fontMembers)
        if (!names.count(upper(font))) {
            destroy(file);
            std::fprintf(stderr, "kelmodat dump: %s has no font member %s\n", archivePath, font);
            return 1;
        }
    if (!names.count(upper(page))) {
        destroy(file);
        std::fprintf(stderr, "kelmodat dump: %s has no page %s\n", archivePath, page);
        return 1;
    }
    archiveFile = file;
    lzwOpen(16383, 256);
    setFatalHandler(dumpFatal);
    loadFonts();
    if (!findHtmlFont()) {
        std::fprintf(stderr, "kelmodat dump: no font \"System\" 16 style 0 in FONTS\\system16.sft\n");
        freeFonts();
        lzwClose();
        archiveFile = nullptr;
        destroy(file);
        return 1;
    }
    auto* document = new cHtmlDocument(page);
    std::string json = htmlDocumentJson(document);
    destroy(document);
    setFatalHandler(nullptr);
    freeFonts();
    htmlFont = nullptr;
    lzwClose();
    archiveFile = nullptr;
    destroy(file);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return 0;
}
