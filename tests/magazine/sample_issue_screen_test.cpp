// The sample issue in the real reader, run headless: each section opened from
// the main menu in each video mode shows its first page and its contents page
// in the light text colour of the issue, and a long page scrolls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "support/process.h"

namespace {

struct tMode {
    int width, height;
};
std::ostream& operator<<(std::ostream& os, const tMode& m) { return os << m.width << "x" << m.height; }

// The body text colour of the pages, rgb(236,232,212), as a snapshot shows it:
// packed to 5-6-5, each component widened again by repeating its top bits.
const uint8_t cream[3] = {
    static_cast<uint8_t>((236 * 31 / 255) << 3 | (236 * 31 / 255) >> 2),
    static_cast<uint8_t>((232 * 63 / 255) << 2 | (232 * 63 / 255) >> 4),
    static_cast<uint8_t>((212 * 31 / 255) << 3 | (212 * 31 / 255) >> 2),
};

// The link colour, #FFC800, the same way.
const uint8_t gold[3] = {
    static_cast<uint8_t>((255 * 31 / 255) << 3 | (255 * 31 / 255) >> 2),
    static_cast<uint8_t>((200 * 63 / 255) << 2 | (200 * 63 / 255) >> 4),
    0,
};

struct tShot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Pixels of the text colour inside (left, top)-(right, bottom).
    int creamIn(int left, int top, int right, int bottom) const { return count(cream, left, top, right, bottom); }
    int goldIn(int left, int top, int right, int bottom) const { return count(gold, left, top, right, bottom); }
    int count(const uint8_t* colour, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                n += p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
            }
        return n;
    }
    bool sameRegion(const tShot& o, int left, int top, int right, int bottom) const {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                for (int c = 0; c < 3; ++c)
                    if (rgb[(static_cast<size_t>(y) * width + x) * 3 + c] !=
                        o.rgb[(static_cast<size_t>(y) * o.width + x) * 3 + c])
                        return false;
        return true;
    }
};

class SampleIssueScreen : public testing::TestWithParam<tMode> {};

TEST_P(SampleIssueScreen, EverySectionShowsItsPages) {
    const tMode m = GetParam();
    const int r = m.width - 1, b = m.height - 1;
    // The menu buttons: the panel's left edge is R - 120, its top (B - 139) / 2, a button every 30 rows.
    const int menuX = r - 65, menuTop = (b - 139) / 2;
    process::tTempDir dir;
    std::string script = "wait 1000\n";
    const char* sections[] = {"editor", "articles", "iviews", "chartz"};
    for (int i = 0; i < 4; ++i) {
        script += "move " + std::to_string(menuX) + " " + std::to_string(menuTop + 30 * i + 10) + "\nclick left\nwait 200\n";
        // The pointer rests on the status line, clear of both pages.
        script += "move " + std::to_string(r / 4) + " " + std::to_string(b - 8) + "\n";
        script += "snap " + dir.file(std::string(sections[i]) + ".png") + "\n";
        if (i == 1) script += "key pgdn\nwait 100\nsnap " + dir.file("scrolled.png") + "\n";
        script += "click right\nwait 200\n";
    }
    dir.write("script.txt", script);
    process::tOptions options;
    options.cwd = KELMO_MAGAZINE_DIR;
    options.env["KELMO_PLATFORM"] = "headless";
    options.env["KELMO_SCRIPT"] = dir.file("script.txt");
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP"};
    const std::string mode = "/" + std::to_string(m.width);
    process::tResult run = process::run({KELMO_BINARY, mode, "/nosound"}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    auto shot = [&](const std::string& name) {
        tShot s;
        EXPECT_TRUE(platform::readPngRgb(dir.file(name + ".png"), s.width, s.height, s.rgb)) << name;
        EXPECT_EQ(s.width, m.width);
        EXPECT_EQ(s.height, m.height);
        return s;
    };
    // The page view and the contents view on the screen.
    const int pageLeft = 5, pageTop = 40, pageRight = r - 140, pageBottom = b - 30;
    const int contentsLeft = r - 120, contentsRight = r - 10, contentsBottom = b - 70;
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        tShot s = shot(section);
        if (s.rgb.empty()) continue;
        EXPECT_GT(s.creamIn(pageLeft, pageTop, pageRight, pageBottom), 500) << "the first page's text";
        EXPECT_GT(s.creamIn(contentsLeft, 10, contentsRight, contentsBottom) +
                      s.goldIn(contentsLeft, 10, contentsRight, contentsBottom),
                  100)
            << "the contents page's text, links or column";
        EXPECT_EQ(s.creamIn(pageRight + 1, pageTop, contentsLeft - 1, pageBottom), 0) << "text past the page's edge";
    }
    tShot top = shot("articles"), scrolled = shot("scrolled");
    if (!top.rgb.empty() && !scrolled.rgb.empty()) {
        EXPECT_FALSE(top.sameRegion(scrolled, pageLeft, pageTop, pageRight, pageBottom)) << "PgDn scrolls the page";
        EXPECT_TRUE(top.sameRegion(scrolled, contentsLeft, 10, contentsRight, contentsBottom))
            << "the contents page stays";
        EXPECT_GT(scrolled.creamIn(pageLeft, pageTop, pageRight, pageBottom), 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleIssueScreen, testing::Values(tMode{640, 480}, tMode{800, 600}, tMode{1024, 768}),
                         [](const auto& info) { return std::to_string(info.param.width); });

}  // namespace
