// kelmodat render: draws one page with the reader's own view code, as the
// section's page view (or the contents view) of a video mode shows it, into
// one tall PNG picture: the whole page from top to bottom over the desktop
// picture as it stands behind that view, for proofing pages without the reader.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/members.h"
#include "core/collection.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmlelement.h"
#include "html/htmlfont.h"
#include "html/htmlline.h"
#include "html/htmlview.h"
#include "kelmodat.h"
#include "tools/common/command_line.h"
#include "tools/file_identity.h"
#include "platform/headless/headless.h"
#include "platform/png_file.h"
#include "ui/event.h"
#include "ui/group.h"

namespace {

const char usageText[] =
    "usage: kelmodat render ARCHIVE PAGE -o OUT.png [--mode 640|800|1024] [--contents]\n"
    "Draws the member PAGE of ARCHIVE with the reader's own page view, as a section's\n"
    "page view in that video mode shows it (800 by default; with --contents, as the\n"
    "contents view beside it): the view's width, the whole page from top to bottom in\n"
    "one picture at least one view high, over the desktop picture as it stands behind\n"
    "the view, repeated down the picture for every view height. The pointer is not\n"
    "drawn. Missing pages, pictures and fonts are reported, and nothing is written.\n"
    "OUT.png may not be the archive itself.\n";

constexpr const char* desktopMember = "IMAGES\\desktop.bmp";
// The tallest picture drawn (about 175 MB of pixels at 1024 x 768).
constexpr int32_t maxRows = 100000;

// Remembers the first picture the page names that the archive lacks, and
// leaves it out so that the parse goes on.
class tPictureCheck : public cHtmlDiagnostics {
public:
    explicit tPictureCheck(const kelmodat::tOpenArchive& a) : archive(a) {}
    std::string missing;
    int32_t line = 0;
    void warning(int32_t, const char*, const char*) override {}
    bool picture(int32_t at, const char* path) override {
        if (archive.find(path)) return true;
        if (missing.empty()) {
            missing = path;
            line = at;
        }
        return false;
    }

private:
    const kelmodat::tOpenArchive& archive;
};

// The page view's and the contents view's rectangles on the screen, from the
// screen's largest x and y as the browser window and the application place
// them: the window at (0, 0)-(R - 130, B - 25) holds the page view at (5, 40)-
// (Rv - 10, Bv - 5); the contents view stands at (R - 120, 10)-(R - 10, B - 70).
cRect renderViewRect(int32_t screenW, int32_t screenH, bool contents) {
    const int32_t r = screenW - 1;
    const int32_t b = screenH - 1;
    if (contents) return cRect(r - 120, 10, r - 10, b - 70);
    const int32_t rv = r - 130;
    const int32_t bv = b - 25;
    return cRect(5, 40, rv - 10, bv - 5);
}

}  // namespace

int kelmodatRender(int argc, char** argv) {
    tools::cCommandLine line("kelmodat", usageText, "render");
    std::vector<const char*> positional;
    const char* out = nullptr;
    int mode = 800;
    bool contents = false;
    line.value("-o", nullptr, "a file", [&](const char* v) { out = v; });
    line.value("--mode", nullptr, "640, 800 or 1024", [&](const char* m) {
        mode = !std::strcmp(m, "640") ? 640 : !std::strcmp(m, "800") ? 800 : !std::strcmp(m, "1024") ? 1024 : 0;
        if (!mode) line.refuse(std::string("--mode must be 640, 800 or 1024, not '") + m + "'");
    });
    line.flag("--contents", nullptr, [&] { contents = true; });
    line.operands([&](const char* a) { positional.push_back(a); });
    if (!line.parse(argc, argv, 0)) return line.status();
    if (positional.size() != 2 || !out || !*out) return line.usageError();
    const char* page = positional[1];

    if (tools::sameFile(out, positional[0])) {
        kelmodat::error("render: %s is the archive it reads", out);
        return 2;
    }
    kelmodat::tOpenArchive archive;
    if (!archive.open(positional[0])) return 1;
    for (const tFontMember& font : fontMembers)
        if (!archive.find(font.member)) {
            kelmodat::error("%s: no font member %s", archive.path.c_str(), font.member);
            return 1;
        }
    if (!archive.find(page)) {
        kelmodat::error("%s: no page %s", archive.path.c_str(), page);
        return 1;
    }
    if (!archive.find(desktopMember)) {
        kelmodat::error("%s: no picture %s", archive.path.c_str(), desktopMember);
        return 1;
    }

    // The reader's display, in memory: fonts loaded, the desktop drawn as the
    // application draws it.
    platform::headless::start();
    const uint16_t videoMode = mode == 640 ? vmMode640 : mode == 800 ? vmMode800 : vmMode1024;
    openDisplay(videoMode);
    struct tClose {
        ~tClose() {
            if (isGraphicsMode()) restoreTextMode();
            htmlFont = nullptr;
        }
    } closeDisplay;
    if (!findHtmlFont()) {
        kelmodat::error("%s: FONTS\\system16.sft is not the font \"System\" 16 style 0", archive.path.c_str());
        return 1;
    }
    // The page is parsed once: with every picture found, that document is the view's.
    cHtmlDocument* document = nullptr;
    {
        tPictureCheck check(archive);
        document = new cHtmlDocument(page, &check);
        if (!check.missing.empty()) {
            destroy(document);
            kelmodat::error("%s: %s:%d: no picture %s", archive.path.c_str(), page, check.line, check.missing.c_str());
            return 1;
        }
    }
    const int32_t sw = screenWidth();
    const int32_t sh = screenHeight();
    std::unique_ptr<cImage> desktop(new cImage(desktopMember));
    desktop->draw((sw - desktop->width) / 2, (sh - desktop->height) / 2);

    const cRect place = renderViewRect(sw, sh, contents);
    const int32_t width = place.right - place.left + 1;
    const int32_t viewHeight = place.bottom - place.top + 1;
    std::vector<uint16_t> behind(static_cast<size_t>(width) * viewHeight);
    getPixels(place, behind.data());

    // The view stands in a group of its own width, which owns it.
    const int32_t canvasRows = static_cast<int32_t>(static_cast<int64_t>(sw) * sh / width) - 1;
    auto* canvas = new cGroup(0, 0, width - 1, canvasRows - 1);
    struct tDropGroup {
        cGroup* group;
        ~tDropGroup() { destroy(group); }
    } dropCanvas{canvas};
    // Nothing under the mouse: the pointer is not drawn and nothing is hovered.
    mouseX = mouseY = -1000000;
    auto* view = new cHtmlView(cRect(0, 0, width - 1, viewHeight - 1), document, nullptr);
    canvas->insert(view);
    view->fillBackground = 0;

    // The picture reaches the end of the page as measured and as drawn,
    // and is never shorter than the view.
    int32_t height = std::max(viewHeight, view->documentHeight());
    const int32_t lines = view->document->lines ? view->document->lines->count : 0;
    std::vector<std::pair<int32_t, int32_t>> cells;  // the text cells, top and bottom (exclusive)
    for (int32_t i = 0; i < lines; ++i) {
        auto* line = view->document->lines->at<cHtmlLine>(i);
        for (const cHtmlRow& row : view->lineRows(i)) {
            height = std::max(height, row.top + row.height);
            for (int32_t k = 0; k < row.count; ++k) {
                auto* e = line->elements->at<cHtmlElement>(row.first + k);
                if (e->kind == hkText && e->height > 0)
                    cells.push_back({row.top + row.height - e->height, row.top + row.height});
            }
        }
    }
    if (height > maxRows) {
        kelmodat::error("%s: %s is %d pixel rows high; render draws at most %d", archive.path.c_str(), page, height,
                        maxRows);
        return 1;
    }
    // Rows at which a text cell would be cut.
    std::vector<uint8_t> inside(static_cast<size_t>(height) + 1, 0);
    for (const auto& [top, bottom] : cells)
        for (int32_t y = std::max(top + 1, 0); y < bottom && y <= height; ++y) inside[y] = 1;

    // The view is drawn whole, as tall as the page, in strips: the screen
    // buffer becomes a canvas as wide as the view (the row length of the
    // root of the view's tree), as many rows as it holds. A character is
    // drawn only when its whole cell fits, so strips end where no text cell
    // is cut.
    view->extentY = height;  // the last row of a view never gets text: one to spare
    std::vector<uint16_t> picture(static_cast<size_t>(width) * height);
    for (int32_t a = 0; a < height;) {
        int32_t b = std::min<int32_t>(height, a + canvasRows - 1);
        while (b < height && b > a + 1 && inside[b]) --b;
        if (b < height && inside[b]) b = std::min<int32_t>(height, a + canvasRows - 1);
        for (int32_t y = a; y < b; ++y)
            std::memcpy(screenBuffer + static_cast<size_t>(y - a) * width,
                        behind.data() + static_cast<size_t>(y % viewHeight) * width, sizeof(uint16_t) * width);
        view->originY = -a;
        view->draw();
        std::memcpy(picture.data() + static_cast<size_t>(a) * width, screenBuffer,
                    sizeof(uint16_t) * width * static_cast<size_t>(b - a));
        a = b;
    }
    kelmodat::tOutputFile output;
    if (!output.open(out)) return 1;
    const int fd = ::dup(output.fd);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file && fd >= 0) ::close(fd);
    bool written = file && platform::writePng565(file, picture.data(), width, height);
    if (file && std::fclose(file) != 0) written = false;
    if (!written) {
        output.abandon();
        kelmodat::error("render: cannot write %s", out);
        return 1;
    }
    return output.commit() ? 0 : 1;
}
