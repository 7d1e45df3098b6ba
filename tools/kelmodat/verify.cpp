// kelmodat verify: checks, without running the reader, that it can show a whole
// issue: the members it opens by name, every page reachable from the sections
// with the pictures and pages it names, and the two music modules.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/log.h"
#include "core/stream.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmlparser.h"
#include "kelmodat.h"

namespace {

using kelmodat::upper;

uint32_t le16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// The longest page name whose loading message fits the status line.
constexpr size_t statusNameLimit = 64;
// The title bar picture fills this much of the browser window.
constexpr uint32_t barWidth = 670, barHeight = 40;
// The mouse pointer's save-under holds this many pixels.
constexpr int32_t cursorPixelLimit = 10000;

struct tFontNeed {
    const char* member;
    const char* face;
    int16_t height;
    uint8_t style;
};
const tFontNeed fontNeeds[] = {
    {"FONTS\\bgoth25b.sft", "Bank Gothic", 25, 2},
    {"FONTS\\sanss11.sft", "Sans Serif", 11, 0},
    {"FONTS\\sanssb11.sft", "Sans Serif", 11, 2},
    {"FONTS\\system16.sft", "System", 16, 0},
};

struct tCursorNeed {
    const char* member;
    const char* name;
};
const tCursorNeed cursorNeeds[] = {
    {"CURSORS\\defhand.cur", "Hand"},
    {"CURSORS\\defnorm.cur", "Normal"},
};

struct tPictureNeed {
    const char* member;
    const char* use;
};
const tPictureNeed pictureNeeds[] = {
    {"IMAGES\\logo.bmp", "the loading screen"},
    {"IMAGES\\desktop.bmp", "the desktop"},
    {"IMAGES\\bar.bmp", "the browser's title bar"},
    {"IMAGES\\but1p.bmp", "menu button 1"},
    {"IMAGES\\but1a.bmp", "menu button 1"},
    {"IMAGES\\but2p.bmp", "menu button 2"},
    {"IMAGES\\but2a.bmp", "menu button 2"},
    {"IMAGES\\but3p.bmp", "menu button 3"},
    {"IMAGES\\but3a.bmp", "menu button 3"},
    {"IMAGES\\but4p.bmp", "menu button 4"},
    {"IMAGES\\but4a.bmp", "menu button 4"},
    {"IMAGES\\but5p.bmp", "menu button 5"},
    {"IMAGES\\but5a.bmp", "menu button 5"},
    {"IMAGES\\tomain.bmp", "the to-main button"},
    {"IMAGES\\tomaina.bmp", "the to-main button"},
    {"IMAGES\\back.bmp", "the back button"},
    {"IMAGES\\backa.bmp", "the back button"},
    {"IMAGES\\forward.bmp", "the forward button"},
    {"IMAGES\\forwarda.bmp", "the forward button"},
};

struct tSectionPage {
    const char* member;
    const char* use;
};
const tSectionPage sectionPages[] = {
    {"ARTICLES\\blank2.htm", "contents page of the editor section"},
    {"ARTICLES\\editor.htm", "first page of the editor section"},
    {"ARTICLES\\articles.htm", "contents page of the articles section"},
    {"ARTICLES\\article.#00", "first page of the articles section"},
    {"ARTICLES\\iviews.htm", "contents page of the iviews section"},
    {"ARTICLES\\iview.#00", "first page of the iviews section"},
    {"ARTICLES\\blank.htm", "contents page of the chartz section"},
    {"ARTICLES\\chartz.htm", "first page of the chartz section"},
};

const char* const moduleNames[] = {"kelmo#1.it", "kelmo#2.it"};

class tVerify {
public:
    int errors = 0;
    int warnings = 0;

    void error(const std::string& where, const std::string& text) {
        ++errors;
        std::printf("error: %s: %s\n", where.c_str(), text.c_str());
    }
    void warning(const std::string& where, const std::string& text) {
        ++warnings;
        std::printf("warning: %s: %s\n", where.c_str(), text.c_str());
    }

    // Walks the records as the reader does. A damaged record ends the walk:
    // what lies behind it cannot be told, so nothing more is checked.
    bool index(cFileStream* file) {
        const uint32_t fileSize = file->getSize();
        uint32_t start = 0;
        while (start < fileSize) {
            file->reset();
            file->seek(start);
            tArchiveRecord record;
            bool read = readArchiveRecord(file, start, fileSize, record);
            if (!read || record.fault != rfNone) {
                error("archive", "damaged record at offset " + std::to_string(start) + ": " +
                                     archiveFaultText(record.fault));
                return false;
            }
            if (record.type == artMember) {
                std::string key = upper(record.name);
                if (members.count(key))
                    warning(record.name, "a second record of this name (the first one wins)");
                else
                    members.insert(key);
            }
            uint32_t next = 0;
            if (!nextArchiveRecord(record, next)) break;
            start = next;
        }
        file->reset();
        return true;
    }

    bool has(const std::string& name) const { return members.count(upper(name)) != 0; }

    std::string bytes(const std::string& name) {
        auto* stream = new cArchiveStream(name.c_str());
        std::string out(stream->getSize(), '\0');
        if (!out.empty()) stream->read(out.data(), static_cast<uint32_t>(out.size()));
        destroy(stream);
        return out;
    }

    void fonts() {
        for (const auto& need : fontNeeds) {
            if (!has(need.member)) {
                error(need.member, std::string("missing: the reader loads the font \"") + need.face + "\" " +
                                       std::to_string(need.height) + " from it at start-up");
                continue;
            }
            std::string b = bytes(need.member);
            size_t n = b.empty() ? 0 : static_cast<uint8_t>(b[0]);
            if (b.size() < 4 + n) {
                error(need.member, "too short for a font");
                continue;
            }
            std::string face = b.substr(1, n);
            uint8_t style = static_cast<uint8_t>(b[1 + n]);
            int16_t height = static_cast<int16_t>(le16(b, 2 + n));
            if (face != need.face || height != need.height || style != need.style)
                error(need.member, "font \"" + face + "\" " + std::to_string(height) + " style " +
                                       std::to_string(style) + ", the reader looks for \"" + need.face + "\" " +
                                       std::to_string(need.height) + " style " + std::to_string(need.style));
            if (height <= 0) {
                error(need.member, "font height " + std::to_string(height));
                continue;
            }
            // Glyph records run to the end of the member: code, width, bitmap.
            size_t at = 4 + n;
            bool glyphZero = false;
            while (at < b.size()) {
                if (b.size() - at < 3) break;
                uint8_t code = static_cast<uint8_t>(b[at]);
                int16_t width = static_cast<int16_t>(le16(b, at + 1));
                if (width < 0) break;
                size_t bitmap = static_cast<size_t>(width) * static_cast<size_t>(height);
                if (b.size() - at - 3 < bitmap) break;
                glyphZero |= code == 0;
                at += 3 + bitmap;
            }
            if (at != b.size())
                error(need.member, "glyph records do not end with the member (offset " + std::to_string(at) + " of " +
                                       std::to_string(b.size()) + ")");
            else if (!glyphZero)
                warning(need.member, "no glyph for code 0: characters the font lacks take no room");
        }
    }

    void cursors() {
        for (const auto& need : cursorNeeds) {
            if (!has(need.member)) {
                error(need.member, std::string("missing: the reader loads the cursor \"") + need.name + "\" from it");
                continue;
            }
            std::string b = bytes(need.member);
            size_t l1 = b.empty() ? 0 : static_cast<uint8_t>(b[0]);
            size_t l2 = b.size() > 1 + l1 ? static_cast<uint8_t>(b[1 + l1]) : 0;
            size_t header = 2 + l1 + l2 + 12;
            if (b.size() < header) {
                error(need.member, "too short for a cursor");
                continue;
            }
            std::string set = b.substr(1, l1), name = b.substr(2 + l1, l2);
            if (set != "Default" || name != need.name)
                error(need.member, "cursor \"" + name + "\" of the set \"" + set + "\", the reader looks for \"" +
                                       need.name + "\" of the set \"Default\"");
            size_t at = 2 + l1 + l2;
            int32_t width = static_cast<int16_t>(le16(b, at + 4));
            int32_t height = static_cast<int16_t>(le16(b, at + 6));
            int32_t count = static_cast<int32_t>(le32(b, at + 8));
            if (width <= 0 || height <= 0 || count < 1) {
                error(need.member, "cursor of " + std::to_string(width) + " x " + std::to_string(height) + " with " +
                                       std::to_string(count) + " pictures");
                continue;
            }
            if (width * height > cursorPixelLimit)
                error(need.member, "cursor of " + std::to_string(width) + " x " + std::to_string(height) +
                                       " is larger than the pointer's 10000 pixels");
            uint64_t pixels = 2ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                              static_cast<uint64_t>(count);
            if (b.size() - header < pixels)
                error(need.member, "pixel data short: " + std::to_string(b.size() - header) + " of " +
                                       std::to_string(pixels) + " bytes");
        }
    }

    // Problems of a picture member in words, or "" when the reader shows it.
    std::string pictureProblem(const std::string& name, uint32_t& width, uint32_t& height) {
        width = height = 0;
        std::string key = upper(name);
        if (key.size() < 3 || key.compare(key.size() - 3, 3, "BMP") != 0)
            return "name does not end in BMP: the reader shows an empty picture";
        std::string b = bytes(name);
        if (b.size() < 54) return "too short for a BMP";
        uint32_t info = le32(b, 14);
        int32_t w = static_cast<int32_t>(le32(b, 18));
        int32_t h = static_cast<int32_t>(le32(b, 22));
        uint32_t bits = le16(b, 28);
        uint32_t compression = le32(b, 30);
        uint32_t colours = le32(b, 46);
        if (bits != 8) return std::to_string(bits) + "-bit BMP: the reader shows an empty picture";
        if (info != 40) return "information header of " + std::to_string(info) + " bytes (40 expected)";
        if (compression != 0) return "compressed BMP";
        if (w <= 0 || h <= 0) return "BMP of " + std::to_string(w) + " x " + std::to_string(h) + " (rows stored top-down are not read)";
        if (colours > 256) return std::to_string(colours) + " palette entries";
        uint64_t stride = (static_cast<uint64_t>(w) + 3) / 4 * 4;
        uint64_t end = static_cast<uint64_t>(le32(b, 10)) + stride * static_cast<uint64_t>(h);
        if (end > b.size()) return "pixel rows end past the member (" + std::to_string(end) + " of " + std::to_string(b.size()) + " bytes)";
        width = static_cast<uint32_t>(w);
        height = static_cast<uint32_t>(h);
        return "";
    }

    void pictures() {
        for (const auto& need : pictureNeeds) {
            if (!has(need.member)) {
                error(need.member, std::string("missing: a picture of ") + need.use);
                continue;
            }
            uint32_t w, h;
            std::string problem = pictureProblem(need.member, w, h);
            if (!problem.empty()) {
                error(need.member, problem);
                continue;
            }
            if (std::strcmp(need.member, "IMAGES\\bar.bmp") == 0 && (w < barWidth || h < barHeight))
                error(need.member, "title bar of " + std::to_string(w) + " x " + std::to_string(h) +
                                       ", at least 670 x 40 is drawn");
        }
    }

    // A picture that a page names, at where (page:line).
    void pagePicture(const std::string& where, const std::string& path) {
        if (!has(path)) {
            error(where, "missing picture " + path);
            return;
        }
        std::string key = upper(path);
        if (!pictureResults.count(key)) {
            uint32_t w, h;
            pictureResults[key] = pictureProblem(path, w, h);
        }
        if (!pictureResults[key].empty()) error(where, "picture " + path + ": " + pictureResults[key]);
    }

    void queuePage(const std::string& name, const std::string& from) {
        std::string key = upper(name);
        if (visited.count(key)) return;
        visited.insert(key);
        pending.push_back({name, from});
    }

    void pages();

    void modules(const std::string& archivePath) {
        std::string dir = ".";
        size_t slash = archivePath.find_last_of('/');
        if (slash != std::string::npos) dir = archivePath.substr(0, slash == 0 ? 1 : slash);
        bool any = false;
        for (const char* m : moduleNames) {
            std::FILE* f = std::fopen((dir + "/" + m).c_str(), "rb");
            if (f) {
                any = true;
                std::fclose(f);
            }
        }
        if (!any) return;
        for (const char* m : moduleNames) {
            std::string path = dir + "/" + m;
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) {
                error(path, "missing: the reader plays it beside the archive");
                continue;
            }
            char magic[4] = {};
            size_t got = std::fread(magic, 1, 4, f);
            std::fclose(f);
            if (got != 4 || std::memcmp(magic, "IMPM", 4) != 0)
                error(path, "not an Impulse Tracker module (no \"IMPM\" at its start)");
        }
    }

private:
    std::set<std::string> members;
    std::set<std::string> visited;
    std::map<std::string, std::string> pictureResults;
    struct tPending {
        std::string name, from;
    };
    std::deque<tPending> pending;
};

// What the parser tells about one page, turned into problems of the issue.
class tPageSink : public cHtmlDiagnostics {
public:
    tPageSink(tVerify& aCheck, const std::string& aPage) : check(aCheck), page(aPage) {}

    void warning(int32_t line, const char* code, const char* text) override {
        check.warning(at(line), std::string(text) + " [" + code + "]");
    }
    bool picture(int32_t line, const char* path) override {
        check.pagePicture(at(line), path);
        return false;  // checked here; the document needs no pixels
    }
    void link(int32_t line, const char* href) override {
        std::string where = at(line);
        if (std::strlen(href) > statusNameLimit)
            check.warning(where, std::string("page name ") + href + " is longer than the 64 characters of the status line");
        if (!check.has(href)) {
            check.error(where, std::string("link to missing page ") + href);
            return;
        }
        check.queuePage(href, where);
    }

private:
    tVerify& check;
    std::string page;
    std::string at(int32_t line) const { return page + ":" + std::to_string(line); }
};

std::string currentPage = "archive";

// Nothing of the check should reach the reader's fatal report; if it does,
// it is one more error, and the end of the check.
[[noreturn]] void verifyFatal(const char* text) {
    std::printf("error: %s: %s\n", currentPage.c_str(), text);
    std::fflush(stdout);
    kelmodat::error("verify: stopped at the reader's fatal report");
    std::exit(1);
}

void tVerify::pages() {
    for (const auto& section : sectionPages) {
        if (!has(section.member)) {
            error(section.member, std::string("missing: the ") + section.use);
            visited.insert(upper(section.member));
            continue;
        }
        queuePage(section.member, section.use);
    }
    while (!pending.empty()) {
        tPending page = pending.front();
        pending.pop_front();
        currentPage = page.name;
        tPageSink sink(*this, page.name);
        destroy(new cHtmlDocument(page.name.c_str(), &sink));
    }
    currentPage = "archive";
}

}  // namespace

int kelmodatVerify(int argc, char** argv) {
    static const char usageText[] =
        "usage: kelmodat verify [--strict] ARCHIVE\n"
        "Checks that the reader can show the whole issue in ARCHIVE: the fonts, cursors\n"
        "and pictures it opens by name, every page reachable from the four sections with\n"
        "the pictures and pages they name, and the two music modules when the archive's\n"
        "folder holds either. Prints one line per problem, \"error: \" or \"warning: \",\n"
        "the member (and line) it concerns and what is wrong. Exit status 0 without\n"
        "errors, 1 with errors; warnings alone give 0, or 1 with --strict.\n";
    if (kelmodat::wantsHelp(argc, argv)) {
        std::fputs(usageText, stdout);
        return 0;
    }
    const char* archivePath = nullptr;
    bool strict = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
        } else if (!archivePath) {
            archivePath = argv[i];
        } else {
            std::fputs(usageText, stderr);
            return 2;
        }
    }
    if (!archivePath) {
        std::fputs(usageText, stderr);
        return 2;
    }
    errno = 0;
    auto* file = new cFileStream(archivePath, "rb");
    if (file->status != 0) {
        kelmodat::error("%s: %s", archivePath, errno ? std::strerror(errno) : "cannot open");
        destroy(file);
        return 1;
    }
    destroy(archiveFile);
    archiveFile = file;
    lzwOpen(16383, 256);
    setFatalHandler(verifyFatal);
    tVerify check;
    if (check.index(file)) {
        check.fonts();
        check.cursors();
        check.pictures();
        check.pages();
        check.modules(archivePath);
    }
    lzwClose();
    destroy(archiveFile);
    archiveFile = nullptr;
    std::fflush(stdout);
    std::fprintf(stderr, "kelmodat: verify: %d error%s, %d warning%s\n", check.errors, check.errors == 1 ? "" : "s",
                 check.warnings, check.warnings == 1 ? "" : "s");
    if (check.errors > 0) return 1;
    return strict && check.warnings > 0 ? 1 : 0;
}
