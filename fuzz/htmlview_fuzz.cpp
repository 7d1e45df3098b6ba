// libFuzzer target: the input after its first six bytes is a page in a small
// archive (the page font, one picture); the first bytes give the view's
// origin and size. The view is drawn at a few scroll positions and
// hit-tested at a few points, once with its kept layout and once working
// every row out again: both must give the same pixels, heights and links.
// Pages that name a picture the archive lacks would end in the reader's
// fatal report; a first parse with a diagnostics sink finds them and they
// are only parsed. (fuzz/html_fuzz.dict helps.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/log.h"
#include "core/stream.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"
#include "html/htmlview.h"
#include "html/htmllink.h"
#include "ui/event.h"
#include "ui/group.h"
#include "fuzz_support.h"
#include "graphics_input.h"
#include "support/fixtures.h"

namespace {

using fixture::put16;
using fixture::put32;
using fixture::put8;

constexpr const char* pageName = "ARTICLES\\FUZZ.HTM";
constexpr const char* pictureName = "IMAGES\\PIC.BMP";

// "System" 16: a code-0 glyph 7 wide with ink in its bottom row, a space 3 wide.
std::string systemFont() {
    std::string out;
    put8(out, 6);
    out += "System";
    put8(out, 0);
    put16(out, 16);
    put8(out, 0);
    put16(out, 7);
    out += std::string(7 * 15, '\0') + std::string(7, '\1');
    put8(out, ' ');
    put16(out, 3);
    out += std::string(3 * 16, '\0');
    return out;
}

// A 5 x 40 picture, taller than the text, of one colour.
std::string picture() {
    std::vector<std::vector<uint8_t>> rows(40, std::vector<uint8_t>(5, 0));
    return fixture::bmp8(5, 40, {{0x10, 0x80, 0x30}}, rows);
}

void fatal(const char* text) {
    std::fprintf(stderr, "fatal report: %s\n", text);
    std::abort();
}

bool samePath(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

class tSink : public cHtmlDiagnostics {
public:
    bool refused = false;
    void warning(int32_t, const char*, const char*) override {}
    bool picture(int32_t, const char* path) override {
        const bool ok = samePath(path, pictureName);
        refused |= !ok;
        return ok;
    }
    void link(int32_t, const char*) override {}
};

cMemoryStream* streamOf(const std::string& page) {
    auto* stream = new cMemoryStream(0, 0x10000);
    if (!page.empty()) stream->write(page.data(), static_cast<uint32_t>(page.size()));
    stream->seek(0);
    return stream;
}

struct tSeen {
    int32_t height = 0;
    std::vector<int32_t> lines;
    std::vector<std::string> links;  // the target, "-" for none
    std::vector<uint16_t> pixels;
};

// Everything the view shows and answers at the given scroll positions and points.
tSeen look(cHtmlView* view, const std::vector<int32_t>& scrolls, const std::vector<cPoint>& points) {
    tSeen seen;
    seen.height = view->documentHeight();
    for (int32_t s : scrolls) {
        view->scrollY = s;
        for (int32_t offset : {s, s + view->extentY, s / 2}) {
            int32_t line = 0;
            int32_t top = 0;
            view->findLine(offset, line, top);
            fuzz::require((line < 0) == (top < 0), "findLine gives both or neither");
            seen.lines.push_back(line);
            seen.lines.push_back(top);
        }
        // Only the view's part of the screen is cleared and read back: the
        // rest must stay as it was, which the two views' drawings share.
        cRect r = view->extentToScreen(view->getExtent());
        if (r.right < r.left) r.bottom = r.top - 1;
        for (int32_t y = r.top; y <= r.bottom; ++y)
            std::fill(screenBuffer + y * screenWidth() + r.left, screenBuffer + y * screenWidth() + r.right + 1, 0x1234);
        view->draw();
        for (int32_t y = r.top; y <= r.bottom; ++y)
            seen.pixels.insert(seen.pixels.end(), screenBuffer + y * screenWidth() + r.left,
                               screenBuffer + y * screenWidth() + r.right + 1);
        for (const cPoint& p : points) {
            const cHtmlLink* link = view->hitTest(p.x, p.y);
            seen.links.push_back(link ? std::string("=") + link->href : std::string("-"));
        }
    }
    return seen;
}

// The views stand in a group as large as the screen, as in the reader.
cGroup* root = nullptr;

bool setUp() {
    fuzz::openScreen();
    root = new cGroup(0, 0, screenWidth() - 1, screenHeight() - 1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setUp();
    (void)ready;
    if (size < 6 || size > (1 << 18)) return 0;
    const std::string page(reinterpret_cast<const char*>(data) + 6, size - 6);
    const std::string bytes = fixture::member({"FONTS\\system16.sft", systemFont()}) +
                              fixture::member({pictureName, picture()}) + fixture::member({pageName, page});
    fuzz::tArchiveInput archive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    setFatalHandler(fatal);
    freeFonts();
    loadFont("FONTS\\system16.sft");
    fuzz::require(findHtmlFont() != nullptr, "the page font");

    tSink sink;
    destroy(new cHtmlDocument(pageName, streamOf(page), &sink));
    if (sink.refused) {
        setFatalHandler(nullptr);
        return 0;
    }

    // Origin -64..191, size 1..512 across and 1..400 down: views partly off
    // the screen. (Filling is done pixel by pixel: larger views only slow
    // the run down.)
    const int32_t left = static_cast<int32_t>(data[0]) - 64;
    const int32_t top = static_cast<int32_t>(data[1]) - 64;
    const int32_t width = 1 + ((data[2] | (data[3] << 8)) & 511);
    const int32_t height = 1 + ((data[4] | (data[5] << 8)) % 400);
    mouseX = (data[2] * 7) % screenWidth();
    mouseY = (data[4] * 5) % screenHeight();

    auto* kept = new cHtmlView(cRect(left, top, left + width - 1, top + height - 1), pageName, nullptr);
    auto* fresh = new cHtmlView(cRect(left, top, left + width - 1, top + height - 1), pageName, nullptr);
    fresh->cacheLayout = false;
    root->insert(kept);
    root->insert(fresh);

    const int32_t total = kept->documentHeight();
    const std::vector<int32_t> scrolls = {0, total / 2, total - height + 16, data[3] * 3 - 7};
    const std::vector<cPoint> points = {{0, 0},
                                        {width - 1, height - 1},
                                        {width / 2, height / 2},
                                        {data[0] % width, data[5] % height},
                                        {-1, 3},
                                        {width, height}};
    const tSeen a = look(kept, scrolls, points);
    const tSeen b = look(fresh, scrolls, points);
    fuzz::require(a.height == b.height, "documentHeight kept and worked out");
    fuzz::require(a.lines == b.lines, "findLine kept and worked out");
    fuzz::require(a.pixels == b.pixels, "pixels kept and worked out");
    fuzz::require(a.links == b.links, "hitTest kept and worked out");
    for (int32_t line = -1; line < 3; ++line) {
        const auto rows = kept->lineRows(line);
        for (const cHtmlRow& r : rows) fuzz::require(r.count >= 0 && r.height >= 0, "row shape");
    }
    destroy(kept);
    destroy(fresh);
    setFatalHandler(nullptr);
    return 0;
}
