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
#include "archive/members.h"
#include "core/log.h"
#include "core/stream.h"
#include "graphics/bmpfile.h"
#include "graphics/sftfile.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmlparser.h"
#include "kelmodat.h"
#include "tools/common/command_line.h"
#include "platform/terminal_text.h"
#include "ui/curfile.h"

namespace {

using kelmodat::upper;

// The longest page name whose loading message fits the status line.
constexpr size_t statusNameLimit = 64;

// modules() opens these as plain files beside the archive and never looks them up among its
// members, so their spelling counts where the file system tells cases apart.
const char* const moduleNames[] = {"kelmo#1.it", "kelmo#2.it"};

// index() has to run first: has() and sizeOf() answer from the names and sizes it gathers, and the
// other checks ask them before opening a member. fonts(), cursors() and pictures() go through
// fixed tables, while pages() starts from the sections and follows links as the parser reports
// them. The two counters decide the exit status.
class tVerify {
public:
    int errors = 0;
    int warnings = 0;

    // Both strings can hold names and text taken from the archive, so they pass through
    // terminalText() before they are printed.
    void error(const std::string& where, const std::string& text) {
        ++errors;
        std::printf("error: %s: %s\n", platform::terminalText(where).c_str(), platform::terminalText(text).c_str());
    }
    void warning(const std::string& where, const std::string& text) {
        ++warnings;
        std::printf("warning: %s: %s\n", platform::terminalText(where).c_str(), platform::terminalText(text).c_str());
    }

    // Walks the records as the reader does. A damaged record ends the walk:
    // what lies behind it cannot be told, so nothing more is checked.
    bool index(cFileStream* file) {
        // Being local to a member function, this struct may fill the private members and sizes of
        // tVerify while walkArchive() calls it back.
        struct cIndex : cSoundArchiveVisitor {
            tVerify& check;
            explicit cIndex(tVerify& c) : check(c) {}
            void damaged(const tArchiveRecord& record) override {
                check.error("archive", "damaged record at offset " + std::to_string(record.start) + ": " +
                                           archiveFaultText(record.fault));
            }
            void member(const tArchiveRecord& record) override {
                // The first record of a name is the one the reader finds.
                if (!check.members.insert(upper(record.name)).second) {
                    // Returning here keeps the first record's size in sizes. Otherwise the later
                    // size would replace it, and the limit checks would judge a record that the
                    // reader does not find.
                    check.warning(record.name, "a second record of this name (the first one wins)");
                    return;
                }
                check.sizes[upper(record.name)] = record.memberSize;
                if (record.memberSize > memberSizeLimit)
                    check.warning(record.name, "member " + tooLarge(record.memberSize));
            }
        } walk(*this);
        walkArchive(file, walk);
        // The same stream stays in use as archiveFile for the checks that follow, so the state the
        // walk left it in is reset.
        file->reset();
        // false makes kelmodatVerify() skip the other checks. The damage is already counted as an
        // error, so the exit status is still 1.
        return !walk.damagedSeen;
    }

    bool has(const std::string& name) const { return members.count(upper(name)) != 0; }
    // The size of the member's first record (0 for none).
    uint32_t sizeOf(const std::string& name) const {
        // An unknown name gives 0, just as an empty member does, so a test against memberSizeLimit
        // does not reveal a missing member; has() must be asked for that.
        auto it = sizes.find(upper(name));
        return it == sizes.end() ? 0 : it->second;
    }
    // "of N bytes, more than ...", to follow "member", "page" or "picture".
    static std::string tooLarge(uint32_t size) {
        return "of " + std::to_string(size) + " bytes, more than the 16 MB (" + std::to_string(memberSizeLimit) +
               " bytes) that the reader decodes of a page or picture";
    }

    void fonts() {
        for (const auto& need : fontMembers) {
            if (!has(need.member)) {
                error(need.member, std::string("missing: the reader loads the font \"") + need.face + "\" " +
                                       std::to_string(need.height) + " from it at start-up");
                continue;
            }
            auto* stream = new cArchiveStream(need.member);
            // Taken now for the message about the records below, because the stream is destroyed
            // before that message is made.
            const uint32_t size = stream->getSize();
            cFontReader reader(stream);
            uint8_t code;
            int16_t width;
            uint32_t bitmap;
            // The records are walked to where they stop; the bitmaps are not needed.
            if (reader.fault() != ffShortHeader && reader.height > 0)
                while (reader.nextGlyph(code, width, bitmap)) continue;
            destroy(stream);
            const tFontFault fault = reader.fault();
            if (fault == ffShortHeader) {
                error(need.member, fontFaultText(fault));
                continue;
            }
            // The face comes with its own length, so the comparison covers exactly that many bytes
            // and does not look for a terminator.
            const std::string face(reader.face, reader.faceLength);
            if (face != need.face || reader.height != need.height || reader.style != need.style)
                error(need.member, "font \"" + face + "\" " + std::to_string(reader.height) + " style " +
                                       std::to_string(reader.style) + ", the reader looks for \"" + need.face + "\" " +
                                       std::to_string(need.height) + " style " + std::to_string(need.style));
            // The record checks below rest on the glyph walk, which runs only for a height above
            // 0, so a height fault ends the checks of this font.
            if (fault == ffHeight) {
                error(need.member, "font height " + std::to_string(reader.height));
                continue;
            }
            // The glyph for code 0 is asked about only when the records are in order: a walk that
            // stopped early might not have reached it.
            if (fault == ffRecords)
                error(need.member, std::string(fontFaultText(fault)) + " (offset " +
                                       std::to_string(reader.recordsEnd()) + " of " + std::to_string(size) + ")");
            else if (!reader.hasCodeZero())
                warning(need.member, "no glyph for code 0: characters the font lacks take no room");
        }
    }

    void cursors() {
        for (const auto& need : cursorMembers) {
            if (!has(need.member)) {
                error(need.member, std::string("missing: the reader loads the cursor \"") + need.name + "\" from it");
                continue;
            }
            auto* stream = new cArchiveStream(need.member);
            tCursorHeader h;
            // What the checks need is copied into h, bytesLeft included, so the stream can go at
            // once.
            readCursorHeader(stream, h);
            destroy(stream);
            if (!h.complete) {
                error(need.member, "too short for a cursor");
                continue;
            }
            const std::string set(h.setName, h.setLength), name(h.cursorName, h.cursorLength);
            if (set != cursorSetName || name != need.name)
                error(need.member, "cursor \"" + name + "\" of the set \"" + set + "\", the reader looks for \"" +
                                       need.name + "\" of the set \"" + cursorSetName + "\"");
            // The pointer takes a cursor without pictures, but shows nothing.
            if (h.width <= 0 || h.height <= 0 || h.imageCount < 1) {
                // Skipping the rest matters: the pixel count below casts to unsigned, and a width
                // of -1 would turn into an enormous number.
                error(need.member, "cursor of " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                                       " with " + std::to_string(h.imageCount) + " pictures");
                continue;
            }
            // There is no continue here, so a cursor that is too large still has its pixel bytes
            // checked and can give two errors.
            if (h.fault == cfTooLarge)
                error(need.member, "cursor of " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                                       " is " + cursorFaultText(h.fault));
            // Width, height and count are all positive by now, and 2ull makes the whole product 64
            // bits wide. A cursor of 16 x 16 with 2 pictures needs 2 * 16 * 16 * 2 = 1024 bytes.
            const uint64_t pixels = 2ull * static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) *
                                    static_cast<uint64_t>(h.imageCount);
            if (h.bytesLeft < pixels)
                error(need.member, std::string(cursorFaultText(cfPixelsShort)) + ": " + std::to_string(h.bytesLeft) +
                                       " of " + std::to_string(pixels) + " bytes");
        }
    }

    // Problems of a picture member in words, or "" when the reader shows it.
    std::string pictureProblem(const std::string& name, uint32_t& width, uint32_t& height) {
        // Both stay 0 on every return that names a problem; they hold the picture's size only when
        // the result is "".
        width = height = 0;
        // Only the last three letters count, in either case: "desktop.bmp" passes, and so would a
        // name without a dot that ends in "bmp".
        std::string key = upper(name);
        if (key.size() < 3 || key.compare(key.size() - 3, 3, "BMP") != 0)
            return "name does not end in BMP: the reader shows an empty picture";
        // Not decoded here either: the check takes no more memory than the reader.
        if (sizeOf(name) > memberSizeLimit) return "member " + tooLarge(sizeOf(name)) + ": the reader shows an empty picture";
        auto* stream = new cArchiveStream(name.c_str(), memberSizeLimit);
        tBmpHeader h;
        readBmpHeader(stream, h);
        destroy(stream);
        // bmNone is the one case that leaves the switch without a text. A new kind of fault needs
        // its own case here, or it would fall through and count as a picture without problems.
        switch (h.fault) {
            case bmNone: break;
            case bmShort: return "too short for a BMP";
            case bmDepth: return std::to_string(h.bitsPerPixel) + "-bit BMP: the reader shows an empty picture";
            case bmInfo: return "information header of " + std::to_string(h.infoSize) + " bytes (40 expected)";
            case bmCompressed: return "compressed BMP";
            case bmSize:
                return "BMP of " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                       " (rows stored top-down are not read)";
            case bmColours: return std::to_string(h.coloursUsed) + " palette entries";
            case bmLarge:
                return "BMP of " + std::to_string(h.width) + " x " + std::to_string(h.height) + ", more than " +
                       std::to_string(pictureSideLimit) + " pixels across or down: the reader shows an empty picture";
            case bmRowsShort:
                return "pixel rows end past the member (" + std::to_string(h.rowsEnd) + " of " +
                       std::to_string(h.memberSize) + " bytes)";
        }
        width = static_cast<uint32_t>(h.width);
        height = static_cast<uint32_t>(h.height);
        return "";
    }

    void pictures() {
        for (const auto& need : pictureMembers) {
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
            // Only a title bar smaller than the drawn area is an error; a larger one passes.
            if (std::strcmp(need.member, titleBarMember) == 0 && (w < titleBarWidth || h < titleBarHeight))
                error(need.member, "title bar of " + std::to_string(w) + " x " + std::to_string(h) + ", at least " +
                                       std::to_string(titleBarWidth) + " x " + std::to_string(titleBarHeight) +
                                       " is drawn");
        }
    }

    // A picture that a page names, at where (page:line).
    void pagePicture(const std::string& where, const std::string& path) {
        // A missing picture is reported at each place that names it and never enters
        // pictureResults.
        if (!has(path)) {
            error(where, "missing picture " + path);
            return;
        }
        std::string key = upper(path);
        // The header is read once per picture, and "" is remembered as well. A bad picture named
        // in three places gives three errors from one reading.
        if (!pictureResults.count(key)) {
            uint32_t w, h;
            pictureResults[key] = pictureProblem(path, w, h);
        }
        if (!pictureResults[key].empty()) error(where, "picture " + path + ": " + pictureResults[key]);
    }

    // A name is marked as visited when it is queued, not when it is parsed. Pages that link to
    // themselves or to each other are therefore queued once, and the walk comes to an end.
    void queuePage(const std::string& name, const std::string& from) {
        std::string key = upper(name);
        if (visited.count(key)) return;
        visited.insert(key);
        pending.push_back({name, from});
    }

    // Defined further down, because it needs the complete tPageSink, which in turn calls back into
    // this class.
    void pages();

    void modules(const std::string& archivePath) {
        // The folder of the archive: "issues/one.dat" gives "issues", "/one.dat" gives "/", and a
        // path without a slash keeps ".".
        std::string dir = ".";
        size_t slash = archivePath.find_last_of('/');
        if (slash != std::string::npos) dir = archivePath.substr(0, slash == 0 ? 1 : slash);
        // With neither module present nothing is checked, as the archive may lie alone. With one
        // present, the other becomes an error.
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
            // A file shorter than four bytes fails on got, before its zero-filled rest is
            // compared.
            if (got != 4 || std::memcmp(magic, "IMPM", 4) != 0)
                error(path, "not an Impulse Tracker module (no \"IMPM\" at its start)");
        }
    }

private:
    std::set<std::string> members;  // upper-cased names, one each
    std::map<std::string, uint32_t> sizes;  // their first records' member sizes
    // Upper-cased names of pages already queued, or of section pages found missing.
    std::set<std::string> visited;
    // Upper-cased picture name to its problem in words, "" for none.
    std::map<std::string, std::string> pictureResults;
    struct tPending {
        std::string name, from;
    };
    // Pages are taken from the front and added at the back, so the section pages are parsed before
    // the pages they link to.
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
        // The length is judged before the existence, so a link that is both too long and dead
        // gives a warning and an error.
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

// Kept outside tVerify because the fatal handler receives only a text and has no other way to tell
// which page was being parsed.
std::string currentPage = "archive";

// Nothing of the check should reach the reader's fatal report; if it does,
// it is one more error, and the end of the check.
[[noreturn]] void verifyFatal(const char* text) {
    std::printf("error: %s: %s\n", platform::terminalText(currentPage).c_str(), platform::terminalText(text).c_str());
    // Flushed first so that the problem lines come out ahead of the message on standard error. The
    // exit below leaves out the summary line and the closing steps of kelmodatVerify().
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
    // The queue grows while it is being emptied: parsing a page calls link() of the sink, which
    // queues the pages it names.
    while (!pending.empty()) {
        // A copy, since pop_front() destroys the entry and the parse below adds new ones.
        tPending page = pending.front();
        pending.pop_front();
        currentPage = page.name;
        // The page is not parsed, so pages that only it links to are not reached either.
        if (sizeOf(page.name) > memberSizeLimit) {
            error(page.name, "page " + tooLarge(sizeOf(page.name)) +
                                 ": the reader ends with \"Can't open HTML document\" when it opens it");
            continue;
        }
        tPageSink sink(*this, page.name);
        // Building the document runs the parse, and the sink receives the findings during it. The
        // document itself is not needed afterwards.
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
    tools::cCommandLine line("kelmodat", usageText, "verify");
    const char* archivePath = nullptr;
    bool strict = false;
    bool twoArchives = false;
    line.flag("--strict", nullptr, [&] { strict = true; });
    // The first operand is kept, and each further one sets twoArchives, which ends in the usage
    // error below.
    line.operands([&](const char* a) {
        twoArchives = archivePath != nullptr;
        if (!archivePath) archivePath = a;
    });
    if (!line.parse(argc, argv, 0)) return line.status();
    if (!archivePath || twoArchives) return line.usageError();
    // The report goes to standard output, which must not be the very archive being read.
    if (kelmodat::standardOutputIsArchive("verify", archivePath)) return 2;
    // Cleared so that a failed open which sets no errno is reported as "cannot open" and not with
    // the text of some earlier error.
    errno = 0;
    auto* file = new cFileStream(archivePath, "rb");
    if (file->status != 0) {
        kelmodat::error("%s: %s", archivePath, errno ? std::strerror(errno) : "cannot open");
        destroy(file);
        return 1;
    }
    // archiveFile owns its stream: the previous one is destroyed before the new one takes its
    // place, and this one is destroyed at the end.
    destroy(archiveFile);
    archiveFile = file;
    lzwOpen(16383, 256);
    // Set before the first check, so that a fatal report from the reader's code ends in
    // verifyFatal().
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
    // The problem lines are written out before the summary, which goes to standard error.
    std::fflush(stdout);
    std::fprintf(stderr, "kelmodat: verify: %d error%s, %d warning%s\n", check.errors, check.errors == 1 ? "" : "s",
                 check.warnings, check.warnings == 1 ? "" : "s");
    if (check.errors > 0) return 1;
    return strict && check.warnings > 0 ? 1 : 0;
}
