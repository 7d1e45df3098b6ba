// The sample issue as the build makes it: kelmodat verify finds nothing, every
// page the sections reach reads well on the desktop picture in all three modes
// (each text colour against each pixel under its view), every figure the pages
// fill in agrees with the data it was taken from (the songs as the module player
// measures them, the pages' words, the fonts, the archive), and no ten words
// stand on two pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/collection.h"
#include "core/stream.h"
#include "graphics/image.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmlelement.h"
#include "html/htmlimage.h"
#include "html/htmlline.h"
#include "html/htmllink.h"
#include "html/htmlmeta.h"
#include "html/htmlpage.h"
#include "html/htmltext.h"
#include "platform/sound/sound.h"
#include "support/process.h"
#ifdef KELMOIT_BINARY
#include "tools/kelmoit/songs.h"
#endif

namespace {

const std::string issueDir = KELMO_MAGAZINE_DIR;
const std::string archivePath = issueDir + "/kelmo.dat";
const std::string treeDir = std::string(KELMO_BUILD_DIR) + "/magazine/tree";
// The archive that the charts describe: the issue without its pages and their pictures.
const std::string chartArchive = std::string(KELMO_BUILD_DIR) + "/magazine/charts/base.dat";

// Binary mode keeps every byte as stored. A file that can't be opened gives an empty string
// instead of an error, so callers notice it through what they check next, such as an empty record
// list.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Low byte first: bytes 34 12 (hex) give 0x1234. Each byte goes through uint8_t because a plain
// char may be signed, and a value from 0x80 up would then smear its sign over the upper bits.
// There is no bounds check, so at + 1 must lie inside b.
uint32_t le16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Changes ASCII letters only and ignores the locale, so accented bytes pass through untouched.
// Member names, links and page lists are compared through it, which makes those comparisons blind
// to case.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// An archive's members straight from its records: upper-cased name -> (size, stored bytes).
struct tRecord {
    std::string name;
    uint32_t size = 0, stored = 0;
};
// Walks the file record by record: one type byte, a 32-bit length, then that many bytes. Names
// come out in the case they are stored in, so callers apply upper() before comparing. A missing
// file gives an empty list.
std::vector<tRecord> records(const std::string& path) {
    std::string b = readFile(path);
    std::vector<tRecord> out;
    for (size_t at = 0; at + 5 <= b.size();) {
        uint32_t length = le32(b, at + 1);
        // Only type 1 records are members; the others are stepped over by their length. In a
        // member the name's length n is at 5, the name at 9 and the size at 14 + n. Of the
        // record's length, 18 + n bytes are not stored data: a length of 130 with a 12-letter name
        // leaves 100 stored bytes.
        if (b[at] == 1) {
            uint32_t n = le32(b, at + 5);
            out.push_back({b.substr(at + 9, n), le32(b, at + 14 + n), length - 18 - n});
        }
        // The 5 is the type byte and the length field, which the length itself does not count.
        // Widening to size_t first keeps the sum from wrapping at 32 bits where size_t is larger.
        at += 5 + static_cast<size_t>(length);
    }
    return out;
}

// The numbers as the pages print them: 786,918 and 20.0.
std::string grouped(uint64_t n) {
    std::string d = std::to_string(n), out;
    for (size_t i = 0; i < d.size(); ++i) {
        if (i && (d.size() - i) % 3 == 0) out += ',';
        out += d[i];
    }
    return out;
}
// The part as a percentage of the whole, worked in integers as tenths of a percent and rounded to
// the nearest by adding half the whole: 2 of 3 is (2000 + 1) / 3 = 667, printed 66.7. The whole
// must not be zero.
std::string tenths(uint64_t part, uint64_t whole) {
    uint64_t t = (part * 1000 + whole / 2) / whole;
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

// WCAG 2 relative luminance of an 8-bit colour, and the contrast ratio of two.
double luminance(double r, double g, double b) {
    auto lin = [](double c) {
        c /= 255.0;
        // Undoes the sRGB curve, which is a straight line near black and a power above it. The
        // weights below add up to 1, so black gives 0 and white gives 1.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
// The order of the two does not matter, as the lighter one always goes on top. The result runs
// from 1 for equal luminances to 1.05 / 0.05 = 21 for black and white.
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }
// Stretches the 5, 6 and 5 bit channels to 0..255 in floating point, so that full channels (31,
// 63, 31) count as exactly white and no rounding shifts a ratio near its limit.
double luminance565(uint16_t p) {
    return luminance((p >> 11) * 255.0 / 31, ((p >> 5) & 63) * 255.0 / 63, (p & 31) * 255.0 / 31);
}

// The sample archive opened in-process as the reader opens it, with the page font.
class tIssue {
public:
    tIssue() {
        archiveFile = new cFileStream(archivePath.c_str(), "rb");
        lzwOpen(16383, 256);
        // The names are kept in upper case so that has() finds a member however a page spells its
        // link.
        for (const auto& r : records(archivePath)) names.insert(upper(r.name));
        font = new htmltest::tPageFont();
    }
    ~tIssue() {
        delete font;
        lzwClose();
        destroy(archiveFile);
        archiveFile = nullptr;
    }
    bool has(const std::string& name) const { return names.count(upper(name)) != 0; }
    // The string is sized from the stream before the read, and an empty member skips the read
    // altogether. Check has() first, as the picture test does; this method does not look the name
    // up itself.
    std::string bytes(const std::string& name) {
        auto* s = new cArchiveStream(name.c_str());
        std::string out(s->getSize(), '\0');
        if (!out.empty()) s->read(out.data(), static_cast<uint32_t>(out.size()));
        destroy(s);
        return out;
    }

private:
    std::set<std::string> names;
    htmltest::tPageFont* font = nullptr;
};

// These pages are shown in the narrow contents column. The list starts the walk, picks which width
// and desktop area a page is measured against, and keeps the same pages out of the repeated-words
// test.
const char* const contentsPages[] = {"ARTICLES\\blank2.htm", "ARTICLES\\articles.htm", "ARTICLES\\iviews.htm",
                                     "ARTICLES\\blank.htm"};
const char* const firstPages[] = {"ARTICLES\\editor.htm", "ARTICLES\\article.#00", "ARTICLES\\iview.#00",
                                  "ARTICLES\\chartz.htm"};

// What the walk learns about one page.
struct tPageLinks : cHtmlDiagnostics {
    std::vector<std::string> links, pictures, warnings;
    void warning(int32_t line, const char* code, const char*) override {
        warnings.push_back(std::to_string(line) + ": " + code);
    }
    bool picture(int32_t, const char* path) override {
        pictures.push_back(path);
        return true;
    }
    void link(int32_t, const char* href) override { links.push_back(href); }
};

// The three modes and the two views that pages are shown in, on screen.
struct tMode {
    int width, height;
};
const tMode modes[] = {{640, 480}, {800, 600}, {1024, 768}};
struct tArea {
    int left, top, right, bottom;
};
// The corners are inclusive. At 640 x 480 this is 5,40 to 499,449, so 495 pixels wide; at 800 x
// 600 it is 5,40 to 659,569, so 655 wide and 530 high. The constants used by the tests are these
// same numbers and must change with them.
tArea pageViewArea(const tMode& m) {
    int r = m.width - 1, b = m.height - 1;
    return {5, 40, (r - 130) - 10, (b - 25) - 5};
}
// The column hangs on the right edge, so its width is 111 in every mode. At 640 x 480 it covers
// 519,10 to 629,409, which makes it 400 pixels high, the least of the three modes.
tArea contentsArea(const tMode& m) {
    int r = m.width - 1, b = m.height - 1;
    return {r - 120, 10, r - 10, b - 70};
}

// The desktop picture's pixels (drawn centred, black where it does not reach) under an
// area of the screen, as counts of each 5-6-5 value.
std::map<uint16_t, long> desktopUnder(const cImage& desktop, const tMode& m, const tArea& a) {
    // The offsets turn negative when the picture is larger than the mode, which then shows its
    // middle. When it is smaller, px or py falls outside it near the edges and the pixel counts as
    // black.
    int ox = (m.width - desktop.width) / 2, oy = (m.height - desktop.height) / 2;
    std::map<uint16_t, long> counts;
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) {
            int px = x - ox, py = y - oy;
            bool inside = px >= 0 && py >= 0 && px < desktop.width && py < desktop.height;
            // Counting by value lets contrastOn() work out each ratio once per distinct colour
            // instead of once per pixel.
            ++counts[inside ? desktop.pixels[static_cast<size_t>(py) * desktop.width + px] : uint16_t{0}];
        }
    return counts;
}

// How a text colour fares on the pixels under a view: the lowest contrast, and the
// share of pixels on which it reaches 4.5:1.
struct tContrast {
    double lowest = 1e9, goodShare = 0;
};
// Each ratio is weighted by how many pixels have that colour, while the lowest counts even a
// single pixel. With no pixels the lowest stays at 1e9 and the share at 0, so the share is what
// fails.
tContrast contrastOn(uint16_t colour, const std::map<uint16_t, long>& pixels) {
    tContrast c;
    long good = 0, all = 0;
    const double l = luminance565(colour);
    for (const auto& [pixel, count] : pixels) {
        double k = contrast(l, luminance565(pixel));
        c.lowest = std::min(c.lowest, k);
        all += count;
        if (k >= 4.5) good += count;
    }
    c.goodShare = all ? static_cast<double>(good) / all : 0;
    return c;
}

// The height of a document wrapped to a width, by the view's measuring rule.
int32_t documentHeight(cHtmlDocument* d, int32_t width) {
    int32_t total = 0;
    for (int32_t i = 0; i < d->lines->count; ++i) {
        cHtmlLine* line = d->lines->at<cHtmlLine>(i);
        int32_t rowWidth = 0, rowHeight = 0;
        for (int32_t k = 0; k < line->elements->count; ++k) {
            cHtmlElement* e = line->elements->at<cHtmlElement>(k);
            // An element that would pass the width opens the next row: in a width of 111, elements
            // of 60 and 40 share a row and one of 20 starts another, as 120 is too much. The test
            // on rowWidth lets an element wider than the view stand alone without leaving an empty
            // row before it.
            if (rowWidth + e->width > width && rowWidth > 0) {
                total += rowHeight;
                rowWidth = rowHeight = 0;
            }
            rowWidth += e->width;
            rowHeight = std::max(rowHeight, e->height);
        }
        total += rowHeight;
    }
    return total;
}

// The page's words joined by single blanks, lines by a blank too.
std::string pageText(cHtmlDocument* d) {
    std::string out;
    for (int32_t i = 0; i < d->lines->count; ++i) {
        cHtmlLine* line = d->lines->at<cHtmlLine>(i);
        for (int32_t k = 0; k < line->elements->count; ++k) {
            auto* e = line->elements->at<cHtmlElement>(k);
            if (e->kind != hkText) continue;
            const char* t = static_cast<cHtmlText*>(e)->text;
            if (std::strcmp(t, " ") == 0) {
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += t;
            }
        }
        if (!out.empty() && out.back() != ' ') out += ' ';
    }
    return out;
}

std::string pageText(const std::string& name) {
    tIssue issue;
    auto* d = new cHtmlDocument(name.c_str());
    std::string text = pageText(d);
    destroy(d);
    return text;
}

// Words as the issue counts them: runs between blanks that hold a letter.
long wordsOf(const std::string& text) {
    long words = 0;
    bool inWord = false, letter = false;
    for (char c : text + " ") {
        if (c == ' ') {
            words += inWord && letter;
            inWord = letter = false;
        } else {
            inWord = true;
            letter |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<uint8_t>(c) >= 0xC0;
        }
    }
    return words;
}

// The shown text of every page of the archive's ARTICLES folder, by member name.
std::map<std::string, std::string> allPageTexts() {
    std::map<std::string, std::string> texts;
    tIssue issue;
    for (const auto& r : records(archivePath)) {
        // Asking rfind to look no further than position 0 makes it a test for the prefix.
        if (upper(r.name).rfind("ARTICLES\\", 0) != 0) continue;
        auto* d = new cHtmlDocument(r.name.c_str());
        // The key is the name as the archive spells it. EXPECT_PAGE_SAYS looks pages up by exact
        // name, case included, and an unknown name gives an empty text in which nothing is found.
        texts[r.name] = pageText(d);
        destroy(d);
    }
    return texts;
}

// Seconds as the pages print a length: 3:05.
std::string minutesAndSeconds(double seconds) {
    long whole = std::lround(seconds);
    return std::to_string(whole / 60) + ":" + (whole % 60 < 10 ? "0" : "") + std::to_string(whole % 60);
}
std::string oneDecimal(double v) {
    long t = std::lround(v * 10);
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

// The problem of a picture member, or "" for an 8-bit BMP the reader shows whole.
std::string pictureProblem(const std::string& name, const std::string& b) {
    if (upper(name).size() < 3 || upper(name).compare(upper(name).size() - 3, 3, "BMP") != 0) return "not a BMP name";
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return "not a BMP";
    if (le16(b, 28) != 8) return std::to_string(le16(b, 28)) + "-bit";
    // An info header of 40 bytes and compression 0 mean the plain, uncompressed form.
    if (le32(b, 14) != 40 || le32(b, 30) != 0) return "not a plain BMP";
    // In a BMP a negative height marks rows stored from the top down, so the field has to be read
    // as signed.
    if (static_cast<int32_t>(le32(b, 22)) <= 0) return "rows top-down";
    // The number of colours used may be 0, which for 8 bits stands for the full 256, so only
    // larger numbers are refused.
    if (le32(b, 46) > 256) return "palette of more than 256";
    return "";
}

// The inclusive sizes of pageViewArea() and contentsArea(): 499 - 5 + 1 = 495, 629 - 519 + 1 =
// 111, 409 - 10 + 1 = 400 and 569 - 40 + 1 = 530.
const int pageViewWidth640 = 495, contentsWidth = 111, contentsHeight640 = 400, pageViewHeight800 = 530;

#ifdef KELMODAT_BINARY
TEST(SampleIssue, KelmodatVerifyStrictFindsNothing) {
    // The findings are expected on the output stream and the summary on the error stream. Both are
    // checked because an empty output alone could also come from a run that got nowhere.
    process::tResult r = process::run({KELMODAT_BINARY, "verify", "--strict", archivePath});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "") << "every line is an error or a warning";
    EXPECT_NE(r.err.find("0 errors, 0 warnings"), std::string::npos) << r.err;
}
#endif

// Walks the pages breadth first from the eight starting ones, following each link once. Text on
// the desktop is only collected on the way, as a set of colour and view, and is measured against
// the picture after the walk, so each pair is tested once per mode.
TEST(SampleIssue, EveryReachablePageReadsWellInEveryMode) {
    tIssue issue;
    // Every colour a text of the pages is drawn in over the desktop, and where: the
    // page view (false) or the contents view (true).
    std::set<std::pair<uint16_t, bool>> textColours;
    std::set<std::string> contents;
    for (const char* c : contentsPages) contents.insert(upper(c));
    std::deque<std::string> queue;
    std::set<std::string> seen;
    for (const char* p : contentsPages) queue.push_back(p);
    for (const char* p : firstPages) queue.push_back(p);
    // The starting pages count as seen before the walk begins; otherwise a link back to one of
    // them would queue it a second time.
    for (const auto& p : queue) seen.insert(upper(p));
    std::set<std::string> pictures;
    int pages = 0;
    while (!queue.empty()) {
        std::string name = queue.front();
        queue.pop_front();
        SCOPED_TRACE(name);
        ASSERT_TRUE(issue.has(name)) << "a link leads to a missing page";
        ++pages;
        tPageLinks sink;
        auto* d = new cHtmlDocument(name.c_str(), &sink);
        EXPECT_EQ(sink.warnings, std::vector<std::string>{}) << "the parser's warnings";
        // Fatal, because strlen on a null title would crash the whole run instead of failing this
        // test.
        ASSERT_NE(d->title, nullptr) << "no title";
        EXPECT_GT(std::strlen(d->title), 0u);
        const char* author = nullptr;
        // Stops at the first author found. The pointer belongs to the document, so it is tested
        // before destroy(d).
        for (int32_t i = 0; i < d->metas->count && !author; ++i) {
            auto* meta = d->metas->at<cHtmlMeta>(i);
            if (meta->metaName && std::strcmp(meta->metaName, "author") == 0) author = meta->metaContent;
        }
        EXPECT_TRUE(author && *author) << "no author meta";

        bool isContents = contents.count(upper(name)) != 0;
        for (int32_t i = 0; i < d->lines->count; ++i) {
            auto* line = d->lines->at<cHtmlLine>(i);
            // A line with a background of its own hides the desktop, so its text is measured
            // against that one colour and kept out of the desktop check.
            bool band = line->background != d->background;
            for (int32_t k = 0; k < line->elements->count; ++k) {
                auto* e = line->elements->at<cHtmlElement>(k);
                // Wrapping can't help an element wider than the view. The page view is narrowest
                // at 640 x 480, so what fits there fits in the other modes too.
                EXPECT_LE(e->width, isContents ? contentsWidth : pageViewWidth640)
                    << "element " << k << " of line " << i << " is cut at the right edge";
                if (e->kind != hkText || isSpaceElement(e)) continue;
                auto* t = static_cast<cHtmlText*>(e);
                double l = luminance565(t->colour);
                if (band) {
                    EXPECT_GE(contrast(l, luminance565(line->background)), 4.5) << "\"" << t->text << "\" on its band";
                    continue;
                }
                textColours.insert({t->colour, isContents});
            }
        }
        if (isContents) {
            EXPECT_LE(documentHeight(d, contentsWidth), contentsHeight640) << "the contents page does not fit its column";
        }
        destroy(d);

        for (const auto& p : sink.pictures) {
            SCOPED_TRACE(p);
            ASSERT_TRUE(issue.has(p)) << "a missing picture";
            EXPECT_EQ(pictureProblem(p, issue.bytes(p)), "");
            pictures.insert(upper(p));
        }
        for (const auto& link : sink.links) {
            EXPECT_LE(link.size(), 64u) << link << " is too long for the status line";
            // The insert succeeds only for a link not met before, in any case, which is what ends
            // the walk when pages link in circles.
            if (seen.insert(upper(link)).second) queue.push_back(link);
        }
    }
    // Eight pages are queued from the start, so at least six must have been reached through links.
    // A parser that reported no links would fail here instead of passing on a short walk.
    EXPECT_GE(pages, 14);
    EXPECT_GE(pictures.size(), 10u) << "pictures named by the pages";

    // Each text colour against each desktop pixel under its view, in every mode: at
    // least 3:1 everywhere and 4.5:1 on all but half a percent of them.
    auto* desktop = new cImage("IMAGES\\desktop.bmp");
    // With an empty picture every pixel would count as black, and light text would pass without
    // having been measured against anything real.
    ASSERT_GT(desktop->width, 0);
    for (const auto& m : modes) {
        // The histograms are made anew for each mode, since both the view's area and the centred
        // picture's offset change with the screen size.
        const auto underPage = desktopUnder(*desktop, m, pageViewArea(m));
        const auto underContents = desktopUnder(*desktop, m, contentsArea(m));
        for (const auto& [colour, inContents] : textColours) {
            tContrast c = contrastOn(colour, inContents ? underContents : underPage);
            SCOPED_TRACE(testing::Message() << m.width << " x " << m.height << ", colour " << std::hex << colour
                                            << (inContents ? " in the contents view" : " in the page view"));
            EXPECT_GE(c.lowest, 3.0);
            EXPECT_GE(c.goodShare, 0.995);
        }
    }
    delete desktop;
    EXPECT_GE(textColours.size(), 4u);
}

TEST(SampleIssue, HasTheWritingOfAMagazine) {
    tIssue issue;
    // Words: runs of text holding a letter, over every page of the tree's ARTICLES folder.
    long words = 0;
    int32_t tallest = 0;
    for (const auto& r : records(archivePath)) {
        if (upper(r.name).rfind("ARTICLES\\", 0) != 0) continue;
        auto* d = new cHtmlDocument(r.name.c_str());
        std::string text = pageText(d);
        // The same rule as in wordsOf(); the two must stay alike for this total to mean what the
        // pages' printed counts mean.
        bool inWord = false, letter = false;
        for (char c : text + " ") {
            if (c == ' ') {
                words += inWord && letter;
                inWord = letter = false;
            } else {
                inWord = true;
                letter |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<uint8_t>(c) >= 0xC0;
            }
        }
        // 655 is the width of the page view at 800 x 600, to go with the height of 530 below: the
        // tallest page must reach 4 * 530 = 2120 pixels.
        tallest = std::max(tallest, documentHeight(d, 655));
        destroy(d);
    }
    EXPECT_GE(words, 6000);
    EXPECT_GE(tallest, 4 * pageViewHeight800) << "one article scrolls for four screens at 800 x 600";
}

// Where a page's text should hold a figure: the page, and the words around it.
#define EXPECT_PAGE_SAYS(page, text)                                                            \
    EXPECT_NE(texts[page].find(text), std::string::npos) << "\"" << (text) << "\" not on " << (page) \
                                                         << ":\n" << texts[page]

TEST(SampleIssue, SongLengthsOnThePagesAreThoseOfTheRenderedMusic) {
    auto texts = allPageTexts();
    double seconds[2] = {0, 0};
    std::string bytes[2];
    for (int k = 0; k < 2; ++k) {
        const std::string file = issueDir + "/kelmo#" + std::to_string(k + 1) + ".it";
        platform::tSoundModuleInfo info;
        ASSERT_TRUE(platform::soundProbeModule(file.c_str(), info)) << file;
        seconds[k] = info.durationSeconds;
        bytes[k] = grouped(readFile(file).size());
        EXPECT_GE(seconds[k], 180.0) << "at least three minutes before the song loops";
    }
    // The figures are worked out from the rows and the tempo; the player counts its
    // ticks in whole frames of 44,100 a second, so the two may differ by a little.
    auto figureAfter = [&](const std::string& page, const std::string& lead, size_t nth = 0) {
        const std::string& text = texts[page];
        size_t at = text.find(lead);
        for (size_t i = 0; i < nth && at != std::string::npos; ++i) at = text.find(lead, at + 1);
        if (at == std::string::npos) return std::string();
        at += lead.size();
        return text.substr(at, text.find_first_not_of("0123456789:.", at) - at);
    };
    // Reads both forms a page may use: "3:05" gives 3 * 60 + 5 = 185 and "185.4" stays 185.4. An
    // empty figure gives -1, which is no length.
    auto asSeconds = [](const std::string& figure) {
        size_t colon = figure.find(':');
        if (colon == std::string::npos) return figure.empty() ? -1.0 : std::atof(figure.c_str());
        return std::atof(figure.substr(0, colon).c_str()) * 60 + std::atof(figure.substr(colon + 1).c_str());
    };
    struct tFigure {
        std::string page, lead;
        size_t nth;
        int song;
        // A margin of 1.0 leaves room for a length rounded to whole seconds, which can be off by a
        // half; 0.2 does not, so those figures have to be printed more finely.
        double within;  // seconds
    };
    const tFigure figures[] = {
        {"ARTICLES\\editor.htm", "that plays for ", 0, 0, 1.0},
        {"ARTICLES\\editor.htm", "and runs for ", 0, 1, 1.0},
        {"ARTICLES\\article.#03", "ours play for ", 0, 0, 1.0},
        {"ARTICLES\\article.#03", " and ", 0, 1, 1.0},
        {"ARTICLES\\article.#03", " rows in all, for ", 0, 0, 0.2},
        {"ARTICLES\\article.#03", " rows, for ", 0, 1, 0.2},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.page + ": " + f.lead);
        // " and " is the second length only right after the first.
        std::string figure = f.lead == " and " ? figureAfter(f.page, "ours play for " + figureAfter(f.page, "ours play for ") + " and ")
                                               : figureAfter(f.page, f.lead, f.nth);
        ASSERT_FALSE(figure.empty()) << texts[f.page];
        EXPECT_NEAR(asSeconds(figure), seconds[f.song], f.within) << figure;
    }
    EXPECT_PAGE_SAYS("ARTICLES\\article.#03", "in files of " + bytes[0] + " and " + bytes[1] + " bytes");
}

TEST(SampleIssue, WordCountsAndReadingTimeAreThoseOfThePages) {
    auto texts = allPageTexts();
    long total = 0, charted = 0, chartedWords = 0;
    std::string longest;
    // Starting below zero lets even a page without words set the name, so that the substr(9)
    // further down has a real member name to cut.
    long longestWords = -1;
    // Every word's uses in lower case, for the most-used figures.
    std::map<std::string, long> uses;
    for (const auto& [name, text] : texts) {
        const long words = wordsOf(text);
        total += words;
        // The comma makes both updates one statement under the if. Pages under 100 words count in
        // the total but stay out of the average.
        if (words >= 100) ++charted, chartedWords += words;
        if (words > longestWords) longestWords = words, longest = name;
        std::string word;
        // Trims closing quotes first and then a possessive, so "songs'" counts as "songs" and
        // "editor's" as "editor". An apostrophe inside a word, as in "don't", stays.
        auto endWord = [&] {
            while (!word.empty() && word.back() == '\'') word.pop_back();
            if (word.size() > 2 && word.compare(word.size() - 2, 2, "'s") == 0) word.resize(word.size() - 2);
            if (!word.empty()) ++uses[word];
            word.clear();
        };
        // Splits more finely than wordsOf(): anything but a letter or an inner apostrophe ends a
        // word, so "well-known" is one word in the total but a use each of "well" and "known".
        for (char c : text + " ") {
            const bool letter = std::isalpha(static_cast<unsigned char>(c)) || static_cast<uint8_t>(c) >= 0xC0;
            if (letter || (c == '\'' && !word.empty()))
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else
                endWord();
        }
    }
    ASSERT_GT(total, 0);
    const std::string words = grouped(static_cast<uint64_t>(total));
    EXPECT_PAGE_SAYS("ARTICLES\\editor.htm", "the pages hold " + words + " words");
    // Adding half of 200 rounds to the nearest minute: 6,150 words give 6250 / 200 = 31. The
    // average below is rounded in the same way.
    EXPECT_PAGE_SAYS("ARTICLES\\editor.htm", "takes about " + std::to_string((total + 100) / 200) +
                                                   " minutes at an easy 200 words a minute");
    EXPECT_PAGE_SAYS("ARTICLES\\chart.#03", words + " words on " + std::to_string(texts.size()) + " pages");
    EXPECT_PAGE_SAYS("ARTICLES\\chart.#03", std::to_string(charted) + " pages average " +
                                                  grouped(static_cast<uint64_t>((chartedWords + charted / 2) / charted)) +
                                                  " words");
    // The 9 drops "ARTICLES\" from the member name. On a tie the longest page is the first in name
    // order, since only a greater count replaces it.
    EXPECT_PAGE_SAYS("ARTICLES\\chart.#03", "The longest, " + longest.substr(9) + ", has " +
                                                  grouped(static_cast<uint64_t>(longestWords)));
    // The three words the chart names, with their counts: each as often as the pages use it.
    const std::string& chart = texts["ARTICLES\\chart.#03"];
    int named = 0;
    // The words are taken from the chart's own text and only their counts compared. Each lead ends
    // in the opening quote, so the word starts right behind it and runs to the next quote.
    for (const char* lead : {"The word used most is \"", "followed by \"", ") and \""}) {
        size_t at = chart.find(lead);
        ASSERT_NE(at, std::string::npos) << lead << " in " << chart;
        at += std::strlen(lead);
        const std::string word = chart.substr(at, chart.find('"', at) - at);
        const size_t count = chart.find_first_of("0123456789", at);
        ASSERT_NE(count, std::string::npos);
        // Commas belong to the number here, so the count must not have one directly behind it on
        // the page. A word the pages never use has a count of 0.
        EXPECT_EQ(chart.substr(count, chart.find_first_not_of("0123456789,", count) - count),
                  grouped(static_cast<uint64_t>(uses[word])))
            << "the uses of " << word;
        ++named;
    }
    EXPECT_EQ(named, 3);
}

TEST(SampleIssue, ChartsShowTheFiguresOfTheirData) {
    auto texts = allPageTexts();
    // The archive charts: the folders' shares and the largest member, from the records.
    auto base = records(chartArchive);
    ASSERT_FALSE(base.empty());
    // Points into base, which must therefore not change while it is in use. The first of equally
    // large members is kept.
    const tRecord* largest = &base.front();
    uint64_t all = 0, allStored = 0;
    std::map<std::string, std::pair<uint64_t, uint64_t>> folders;
    for (const auto& r : base) {
        if (r.size > largest->size) largest = &r;
        all += r.size;
        allStored += r.stored;
        // The folder is the part of the name before the first backslash, in upper case, so share()
        // has to be asked for names such as "FONTS" in capitals.
        auto& f = folders[upper(r.name.substr(0, r.name.find('\\')))];
        f.first += r.size;
        f.second += r.stored;
    }
    auto share = [&](const std::string& folder) { return tenths(folders[folder].second, folders[folder].first); };
    EXPECT_PAGE_SAYS("ARTICLES\\chartz.htm", "The fonts pack best, to " + share("FONTS") + "% of their size");
    EXPECT_PAGE_SAYS("ARTICLES\\chartz.htm", "The pictures come to " + share("IMAGES") + "%");
    EXPECT_PAGE_SAYS("ARTICLES\\chartz.htm", "mouse pointers to " + share("CURSORS") + "%");
    EXPECT_PAGE_SAYS("ARTICLES\\chartz.htm", std::to_string(base.size()) + " members of " + grouped(all) +
                                                   " bytes take " + grouped(allStored) + " bytes, " +
                                                   tenths(allStored, all) + "% of their size");
    EXPECT_PAGE_SAYS("ARTICLES\\chartz.htm", "The largest, " + largest->name + ", is " + tenths(largest->size, all) +
                                                   "% of the whole, yet packs only to " +
                                                   tenths(largest->stored, largest->size) + "%");
    // The desktop picture's figure is that of the largest member, so the sentence holds only as
    // long as that picture is the largest in the chart archive.
    EXPECT_PAGE_SAYS("ARTICLES\\article.#00", "the fonts pack to " + share("FONTS") + "% of their size, the big desktop picture to " +
                                                    tenths(largest->stored, largest->size) + "%");
    EXPECT_PAGE_SAYS("ARTICLES\\article.#02", "the fonts pack to " + share("FONTS") + "% of their size");

    // The font figures, from the glyphs of each font's file.
    struct tGlyphs {
        int count = 0;
        std::map<int, int> width;  // code -> width
    };
    // The first byte is a length L: the height stands at 2 + L and the glyphs start at 4 + L. Each
    // glyph is a code byte, a 16-bit width and width times height bytes, so one 5 wide in a font
    // 16 high takes 3 + 80 = 83. A missing or tiny file gives no glyphs.
    auto glyphsOf = [&](const std::string& file) {
        std::string sft = readFile(treeDir + "/FONTS/" + file);
        tGlyphs g;
        if (sft.size() < 4) return g;
        size_t at = 4 + static_cast<uint8_t>(sft[0]);
        int height = static_cast<int16_t>(le16(sft, 2 + static_cast<uint8_t>(sft[0])));
        while (at + 3 <= sft.size()) {
            ++g.count;
            int w = static_cast<int16_t>(le16(sft, at + 1));
            g.width[static_cast<uint8_t>(sft[at])] = w;
            at += 3 + static_cast<size_t>(w) * height;
        }
        return g;
    };
    const std::string sentence = "Six jolly boxers quickly fought with a mad zebra.";
    // As a set, it ends with a single entry only if all four fonts have the same number of glyphs.
    std::set<int> counts;
    for (const char* file : {"bgoth25b.sft", "sanss11.sft", "sanssb11.sft", "system16.sft"}) counts.insert(glyphsOf(file).count);
    ASSERT_EQ(counts.size(), 1u) << "the pages say that the fonts have one number of glyphs";
    const tGlyphs text = glyphsOf("system16.sft");
    EXPECT_PAGE_SAYS("ARTICLES\\chart.#02", "Each font has " + std::to_string(text.count) + " glyphs");
    EXPECT_PAGE_SAYS("ARTICLES\\article.#02", "each font has " + std::to_string(text.count) + " glyphs");
    EXPECT_PAGE_SAYS("ARTICLES\\article.#02", "an i takes " + std::to_string(text.width.at('i')) + " pixels and an m " +
                                                    std::to_string(text.width.at('m')) + ".");
    int width = 0;
    // at() throws for a character the font lacks, which fails the test; operator[] would quietly
    // add a width of 0.
    for (char c : sentence) width += text.width.at(static_cast<uint8_t>(c));
    // Multiplying before dividing keeps the precision, and the division rounds down: the 49
    // characters at a width of 330 would give 24255 / 330 = 73. Blanks and the full stop count as
    // letters here.
    EXPECT_PAGE_SAYS("ARTICLES\\chart.#02", "the sentence is " + std::to_string(width) + " pixels wide, so a row at 640 by 480 holds about " +
                                                  std::to_string(495 * sentence.size() / static_cast<size_t>(width)) + " letters");

#ifdef KELMOIT_BINARY
    // The note charts: every note of each song, and the busiest instrument, from the songs themselves.
    for (int k = 0; k < 2; ++k) {
        kelmoit::tModule song = k == 0 ? kelmoit::songOne() : kelmoit::songTwo();
        long notes = 0;
        std::map<int, long> byInstrument;
        // Follows the playing order, so a pattern played twice has its notes counted twice.
        // Entries beyond the patterns, such as the IT format's markers 254 and 255, name no
        // pattern and are skipped.
        for (uint8_t o : song.orders) {
            if (o >= song.patterns.size()) continue;
            const kelmoit::tPattern& p = song.patterns[o];
            // The instrument a note is counted for is the one last named on its channel.
            std::vector<int> last(static_cast<size_t>(p.channels), 0);
            for (int row = 0; row < p.rows; ++row)
                for (int ch = 0; ch < p.channels; ++ch) {
                    const kelmoit::tCell& c = p.at(row, ch);
                    if (c.instrument) last[static_cast<size_t>(ch)] = c.instrument;
                    // Pitches run from 0 to 119; other values are empty cells or commands such as
                    // a note off. This comes after the instrument is remembered, so a cell that
                    // names an instrument without a pitch still counts for later notes.
                    if (c.note < 0 || c.note > 119) continue;
                    ++notes;
                    ++byInstrument[last[static_cast<size_t>(ch)]];
                }
        }
        auto top = std::max_element(byInstrument.begin(), byInstrument.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
        // An empty map makes top the end iterator, which must not be read below.
        ASSERT_NE(top, byInstrument.end());
        // Instruments are numbered from 1 in the cells but stored from 0, with 0 meaning that none
        // was named yet, so the busiest one must be a real instrument.
        std::string name = song.instruments[static_cast<size_t>(top->first - 1)].name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string n = grouped(static_cast<uint64_t>(notes)), topNotes = grouped(static_cast<uint64_t>(top->second));
        if (k == 0)
            EXPECT_PAGE_SAYS("ARTICLES\\chart.#01", "the " + name + " plays most, " + topNotes + " of the song's " + n + " notes");
        else
            EXPECT_PAGE_SAYS("ARTICLES\\chart.#01", n + " notes in all, and its busiest instrument, the " + name + ", strikes " + topNotes);
        EXPECT_PAGE_SAYS("ARTICLES\\article.#03", (k == 0 ? "strikes " : "with ") + n + " notes on");
    }
#endif
}

// No sequence of ten words stands on two pages: each thing is said once, and the
// other pages link to it. Words are compared in lower case without the punctuation
// around them; the contents pages are lists of the others' titles and stay out.
TEST(SampleIssue, NoTenWordsStandOnTwoPages) {
    auto texts = allPageTexts();
    std::set<std::string> contents;
    for (const char* c : contentsPages) contents.insert(upper(c));
    std::map<std::string, std::string> firstSeen;  // ten words -> the page they stand on
    std::vector<std::string> repeats;
    int pages = 0;
    for (const auto& [name, text] : texts) {
        if (contents.count(upper(name))) continue;
        ++pages;
        std::vector<std::string> words;
        std::string word;
        for (char c : text + " ") {
            if (c != ' ') {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                continue;
            }
            // Marks come off both ends only, so "(well-known)," becomes "well-known", and a dash
            // standing alone leaves nothing and is dropped.
            auto isMark = [](char m) { return !std::isalnum(static_cast<unsigned char>(m)) && static_cast<uint8_t>(m) < 0xC0; };
            while (!word.empty() && isMark(word.back())) word.pop_back();
            size_t from = 0;
            while (from < word.size() && isMark(word[from])) ++from;
            if (from < word.size()) words.push_back(word.substr(from));
            word.clear();
        }
        std::set<std::string> here;
        // Written as a sum because size() - 10 would wrap to a huge number on a page of fewer than
        // ten words. Twelve words give three overlapping sequences, so one longer repeat is
        // reported several times.
        for (size_t i = 0; i + 10 <= words.size(); ++i) {
            std::string ten;
            for (size_t k = i; k < i + 10; ++k) ten += (k > i ? " " : "") + words[k];
            // A sequence repeated within one page is passed over here; only a repeat on another
            // page counts.
            if (!here.insert(ten).second) continue;
            // emplace leaves an existing entry alone, so each further page is reported against the
            // first one that had the words.
            auto [at, fresh] = firstSeen.emplace(ten, name);
            if (!fresh) repeats.push_back(at->second + " and " + name + ": \"" + ten + "\"");
        }
    }
    // Keeps the test from passing on an archive that gave too few pages to compare.
    EXPECT_GE(pages, 15);
    std::string all;
    for (const auto& r : repeats) all += r + "\n";
    EXPECT_TRUE(repeats.empty()) << repeats.size() << " sequences of ten words on two pages:\n" << all;
}

}  // namespace
