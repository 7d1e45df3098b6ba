// The sample issue as the build makes it: kelmodat verify finds nothing, every
// page the sections reach reads well on the desktop picture in all three modes,
// and the charts' figures agree with the data they were drawn from.
#include <gtest/gtest.h>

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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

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
std::vector<tRecord> records(const std::string& path) {
    std::string b = readFile(path);
    std::vector<tRecord> out;
    for (size_t at = 0; at + 5 <= b.size();) {
        uint32_t length = le32(b, at + 1);
        if (b[at] == 1) {
            uint32_t n = le32(b, at + 5);
            out.push_back({b.substr(at + 9, n), le32(b, at + 14 + n), length - 18 - n});
        }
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
std::string tenths(uint64_t part, uint64_t whole) {
    uint64_t t = (part * 1000 + whole / 2) / whole;
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

// WCAG 2 relative luminance of an 8-bit colour, and the contrast ratio of two.
double luminance(double r, double g, double b) {
    auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }
double luminance565(uint16_t p) {
    return luminance((p >> 11) * 255.0 / 31, ((p >> 5) & 63) * 255.0 / 63, (p & 31) * 255.0 / 31);
}

// The sample archive opened in-process as the reader opens it, with the page font.
class tIssue {
public:
    tIssue() {
        archiveFile = new cFileStream(archivePath.c_str(), "rb");
        lzwOpen(16383, 256);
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
tArea pageViewArea(const tMode& m) {
    int r = m.width - 1, b = m.height - 1;
    return {5, 40, (r - 130) - 10, (b - 25) - 5};
}
tArea contentsArea(const tMode& m) {
    int r = m.width - 1, b = m.height - 1;
    return {r - 120, 10, r - 10, b - 70};
}

// The desktop picture's pixels (drawn centred, black where it does not reach) under an
// area of the screen, as counts of each 5-6-5 value.
std::map<uint16_t, long> desktopUnder(const cImage& desktop, const tMode& m, const tArea& a) {
    int ox = (m.width - desktop.width) / 2, oy = (m.height - desktop.height) / 2;
    std::map<uint16_t, long> counts;
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) {
            int px = x - ox, py = y - oy;
            bool inside = px >= 0 && py >= 0 && px < desktop.width && py < desktop.height;
            ++counts[inside ? desktop.pixels[static_cast<size_t>(py) * desktop.width + px] : uint16_t{0}];
        }
    return counts;
}

// How a text colour fares on the pixels under a view: the lowest contrast, and the
// share of pixels on which it reaches 4.5:1.
struct tContrast {
    double lowest = 1e9, goodShare = 0;
};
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

// The problem of a picture member, or "" for an 8-bit BMP the reader shows whole.
std::string pictureProblem(const std::string& name, const std::string& b) {
    if (upper(name).size() < 3 || upper(name).compare(upper(name).size() - 3, 3, "BMP") != 0) return "not a BMP name";
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return "not a BMP";
    if (le16(b, 28) != 8) return std::to_string(le16(b, 28)) + "-bit";
    if (le32(b, 14) != 40 || le32(b, 30) != 0) return "not a plain BMP";
    if (static_cast<int32_t>(le32(b, 22)) <= 0) return "rows top-down";
    if (le32(b, 46) > 256) return "palette of more than 256";
    return "";
}

const int pageViewWidth640 = 495, contentsWidth = 111, contentsHeight640 = 400, pageViewHeight800 = 530;

#ifdef KELMODAT_BINARY
TEST(SampleIssue, KelmodatVerifyStrictFindsNothing) {
    process::tResult r = process::run({KELMODAT_BINARY, "verify", "--strict", archivePath});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "") << "every line is an error or a warning";
    EXPECT_NE(r.err.find("0 errors, 0 warnings"), std::string::npos) << r.err;
}
#endif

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
        ASSERT_NE(d->title, nullptr) << "no title";
        EXPECT_GT(std::strlen(d->title), 0u);
        const char* author = nullptr;
        for (int32_t i = 0; i < d->metas->count && !author; ++i) {
            auto* meta = d->metas->at<cHtmlMeta>(i);
            if (meta->metaName && std::strcmp(meta->metaName, "author") == 0) author = meta->metaContent;
        }
        EXPECT_TRUE(author && *author) << "no author meta";

        bool isContents = contents.count(upper(name)) != 0;
        for (int32_t i = 0; i < d->lines->count; ++i) {
            auto* line = d->lines->at<cHtmlLine>(i);
            bool band = line->background != d->background;
            for (int32_t k = 0; k < line->elements->count; ++k) {
                auto* e = line->elements->at<cHtmlElement>(k);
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
            if (seen.insert(upper(link)).second) queue.push_back(link);
        }
    }
    EXPECT_GE(pages, 14);
    EXPECT_GE(pictures.size(), 10u) << "pictures named by the pages";

    // Each text colour against each desktop pixel under its view, in every mode: at
    // least 3:1 everywhere and 4.5:1 on all but half a percent of them.
    auto* desktop = new cImage("IMAGES\\desktop.bmp");
    ASSERT_GT(desktop->width, 0);
    for (const auto& m : modes) {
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
        tallest = std::max(tallest, documentHeight(d, 655));
        destroy(d);
    }
    EXPECT_GE(words, 6000);
    EXPECT_GE(tallest, 4 * pageViewHeight800) << "one article scrolls for four screens at 800 x 600";
}

TEST(SampleIssue, ChartsShowTheFiguresOfTheirData) {
    // The archive chart: the largest member and the fonts' share, from the records.
    auto base = records(chartArchive);
    ASSERT_FALSE(base.empty());
    const tRecord* largest = &base.front();
    uint64_t fontSize = 0, fontStored = 0, fontCount = 0;
    for (const auto& r : base) {
        if (r.size > largest->size) largest = &r;
        if (upper(r.name).rfind("FONTS\\", 0) == 0) {
            fontSize += r.size;
            fontStored += r.stored;
            ++fontCount;
        }
    }
    std::string archivePage = pageText("ARTICLES\\chartz.htm");
    EXPECT_NE(archivePage.find(largest->name + ": " + grouped(largest->size) + " bytes, packed " +
                               grouped(largest->stored)),
              std::string::npos)
        << archivePage;
    EXPECT_NE(archivePage.find("FONTS: " + std::to_string(fontCount) + " members, " + grouped(fontSize) +
                               " bytes, packed " + grouped(fontStored) + " (" + tenths(fontStored, fontSize) + "%)"),
              std::string::npos)
        << archivePage;

    // The font chart: the glyphs of the text font, counted in its file.
    std::string sft = readFile(treeDir + "/FONTS/system16.sft");
    ASSERT_GT(sft.size(), 4u);
    size_t at = 4 + static_cast<uint8_t>(sft[0]);
    int height = static_cast<int16_t>(le16(sft, 2 + static_cast<uint8_t>(sft[0])));
    int glyphs = 0;
    while (at + 3 <= sft.size()) {
        ++glyphs;
        at += 3 + static_cast<size_t>(static_cast<int16_t>(le16(sft, at + 1))) * height;
    }
    std::string fontPage = pageText("ARTICLES\\chart.#02");
    EXPECT_NE(fontPage.find("FONTS\\system16.sft: \"System\" 16, " + std::to_string(glyphs) + " glyphs"),
              std::string::npos)
        << fontPage;

#ifdef KELMOIT_BINARY
    // The music charts: notes and the pluck's notes of the first song, from the song itself.
    kelmoit::tModule song = kelmoit::songOne();
    long notes = 0;
    std::set<int> channels;
    std::map<int, long> byInstrument;
    for (uint8_t o : song.orders) {
        if (o >= song.patterns.size()) continue;
        const kelmoit::tPattern& p = song.patterns[o];
        for (int row = 0; row < p.rows; ++row)
            for (int ch = 0; ch < p.channels; ++ch) {
                const kelmoit::tCell& c = p.at(row, ch);
                if (c.note < 0 || c.note > 119) continue;
                ++notes;
                channels.insert(ch);
                ++byInstrument[c.instrument];
            }
    }
    int pluck = 0;
    for (size_t i = 0; i < song.instruments.size(); ++i)
        if (song.instruments[i].name == "Pluck") pluck = static_cast<int>(i + 1);
    ASSERT_GT(pluck, 0);
    std::string musicPage = pageText("ARTICLES\\chart.#01");
    EXPECT_NE(musicPage.find("strikes " + grouped(static_cast<uint64_t>(notes)) + " notes on " +
                             std::to_string(channels.size()) + " channels"),
              std::string::npos)
        << musicPage;
    EXPECT_NE(musicPage.find("Pluck " + grouped(static_cast<uint64_t>(byInstrument[pluck]))), std::string::npos)
        << musicPage;
#endif
}

}  // namespace
