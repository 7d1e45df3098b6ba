// kelmodat render and dump --width: the size of the page proof in every
// mode, its pixels against a page view drawn by the reader's code at the same
// place and scroll position, the clean errors, and the layout JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/image.h"
#include "html/htmldump.h"
#include "html/htmlfont.h"
#include "html/htmlpage.h"
#include "html/htmlview.h"
#include "html/jsonreader.h"
#include "platform/headless/headless.h"
#include "platform/png_file.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "ui/event.h"
#include "ui/group.h"

#ifdef KELMODAT_BINARY

namespace {

using fixture::tMember;

// "System" 16 with glyphs of 6 to 9 columns, each letter its own pattern in
// rows 2 to 13, so that a misplaced character shows; the space is 4 wide.
std::string textFont() {
    std::vector<std::pair<uint8_t, std::vector<std::string>>> glyphs;
    for (int c = 33; c < 128; ++c) {
        const int w = 6 + c % 4;
        std::vector<std::string> rows(16, std::string(static_cast<size_t>(w), '.'));
        for (int y = 2; y <= 13; ++y)
            for (int x = 0; x < w - 1; ++x)
                if ((x * 3 + y * 5 + c) % 7 < 3) rows[y][x] = '#';
        glyphs.push_back({static_cast<uint8_t>(c), rows});
    }
    glyphs.push_back({' ', std::vector<std::string>(16, "....")});
    return fixture::sft("System", 0, 16, glyphs);
}

// A desktop picture smaller than the 800 x 600 screen (the rest stays black),
// in stripes of four colours.
std::string desktopPicture() {
    std::vector<std::vector<uint8_t>> rows(500, std::vector<uint8_t>(700));
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 700; ++x) rows[y][x] = static_cast<uint8_t>((x / 7 + y / 5) % 4);
    return fixture::bmp8(700, 500, {{90, 30, 30}, {30, 90, 30}, {30, 30, 90}, {60, 60, 20}}, rows);
}

std::vector<tMember> issue(const std::vector<tMember>& pages, bool desktop = true) {
    std::vector<std::string> rows(11, "#.");
    std::vector<tMember> m = {
        {"FONTS\\system16.sft", textFont()},
        {"FONTS\\bgoth25b.sft", fixture::sft("Bank Gothic", 2, 25, {{0, std::vector<std::string>(25, "#")}})},
        {"FONTS\\sanss11.sft", fixture::sft("Sans Serif", 0, 11, {{0, rows}})},
        {"FONTS\\sanssb11.sft", fixture::sft("Sans Serif", 2, 11, {{0, rows}})},
        {"IMAGES\\p30.bmp", fixture::bmp8(5, 30, {{250, 250, 0}, {0, 250, 250}},
                                          std::vector<std::vector<uint8_t>>(30, {0, 1, 0, 1, 0}))},
        {"IMAGES\\tall.bmp", fixture::bmp8(2, 1000, {{9, 9, 9}}, std::vector<std::vector<uint8_t>>(1000, {0, 0}))},
    };
    if (desktop) m.push_back({"IMAGES\\desktop.bmp", desktopPicture()});
    m.insert(m.end(), pages.begin(), pages.end());
    return m;
}

struct tProof {
    process::tResult run;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

tProof render(const std::vector<tMember>& members, const std::vector<std::string>& args) {
    process::tTempDir dir;
    dir.write("kelmo.dat", fixture::archive(members));
    std::vector<std::string> argv = {KELMODAT_BINARY, "render", dir.file("kelmo.dat")};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("-o");
    argv.push_back(dir.file("out.png"));
    tProof p;
    p.run = process::run(argv);
    if (dir.exists("out.png")) platform::readPngRgb(dir.file("out.png"), p.width, p.height, p.rgb);
    return p;
}

struct tSizeCase {
    const char* mode;
    bool contents;
    const char* page;
    int width, height;
};
std::ostream& operator<<(std::ostream& os, const tSizeCase& c) {
    return os << c.mode << (c.contents ? " contents " : " ") << c.page;
}

class KelmodatRenderSize : public testing::TestWithParam<tSizeCase> {};

TEST_P(KelmodatRenderSize, TheViewsWidthAndThePagesHeight) {
    const tSizeCase& c = GetParam();
    std::vector<std::string> args = {std::string("ARTICLES\\") + c.page, "--mode", c.mode};
    if (c.contents) args.push_back("--contents");
    tProof p = render(issue({{"ARTICLES\\short.htm", "a few words"},
                             {"ARTICLES\\tall.htm", "<img src=\"../images/tall.bmp\"><br>end"}}),
                      args);
    ASSERT_EQ(p.run.status, 0) << p.run.err;
    EXPECT_EQ(p.run.err, "");
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
}

// Page views 495, 655, 879 wide and 410, 530, 698 high; the contents view
// 111 wide and 400, 520, 688 high. A page shorter than the view is drawn a
// view high; the tall one is 1016 rows.
INSTANTIATE_TEST_SUITE_P(
    Modes, KelmodatRenderSize,
    testing::Values(tSizeCase{"640", false, "short.htm", 495, 410}, tSizeCase{"800", false, "short.htm", 655, 530},
                    tSizeCase{"1024", false, "short.htm", 879, 698}, tSizeCase{"640", true, "short.htm", 111, 400},
                    tSizeCase{"800", true, "short.htm", 111, 520}, tSizeCase{"1024", true, "short.htm", 111, 688},
                    tSizeCase{"640", false, "tall.htm", 495, 1016}, tSizeCase{"1024", true, "tall.htm", 111, 1016}));

TEST(KelmodatRender, EightHundredIsTheDefaultMode) {
    tProof p = render(issue({{"ARTICLES\\short.htm", "words"}}), {"articles\\SHORT.HTM"});
    ASSERT_EQ(p.run.status, 0) << p.run.err;
    EXPECT_EQ(p.width, 655);
    EXPECT_EQ(p.height, 530);
}

// A page whose text never meets a multiple of the view's height nor its last
// row: where a text row would, a picture 30 high stands instead (pictures
// are cut pixel by pixel, characters only whole). Links, colours, a band and
// the three alignments are in it.
std::string proofPage(int viewHeight) {
    std::string page = "<body style=\"color: rgb(236,232,212)\" link=\"#FFC800\">";
    int y = 0;
    for (int i = 0; y < 3 * viewHeight + 50; ++i) {
        // A paragraph after a closed one adds an empty row before its own.
        const int kind = i % 5;
        const int rows = kind == 2 || kind == 3 ? 32 : 16;
        if (y / viewHeight != (y + rows) / viewHeight) {
            page += "<img src=\"../images/p30.bmp\"><br>";
            y += 30;
            continue;
        }
        switch (kind) {
        case 0: page += "L" + std::to_string(i) + " <a href=\"x.htm\">go</a> in<br>"; break;
        case 1: page += "<font color=\"#FF0000\">red</font> ok<br>"; break;
        case 2: page += "<p align=center>c" + std::to_string(i) + "</p>"; break;
        case 3: page += "<p align=right style=\"background-color: rgb(0,0,120)\">band</p>"; break;
        default: page += "Fox " + std::to_string(i * 7) + "<br>"; break;
        }
        y += rows;
    }
    return page;
}

struct tSameCase {
    uint16_t videoMode;
    const char* mode;
    bool contents;
    cRect place;  // on the screen
};
std::ostream& operator<<(std::ostream& os, const tSameCase& c) { return os << c.mode << (c.contents ? " contents" : ""); }

class KelmodatRenderPixels : public testing::TestWithParam<tSameCase> {};

// The proof's rows k x H to (k + 1) x H - 1 are what the reader shows in
// that view scrolled to k x H: the page over the desktop picture behind it.
TEST_P(KelmodatRenderPixels, EveryViewHeightIsWhatTheReaderShowsThere) {
    const tSameCase& c = GetParam();
    const int w = c.place.right - c.place.left + 1;
    const int h = c.place.bottom - c.place.top + 1;
    const std::vector<tMember> members = issue({{"ARTICLES\\proof.htm", proofPage(h)}});
    std::vector<std::string> args = {"ARTICLES\\proof.htm", "--mode", c.mode};
    if (c.contents) args.push_back("--contents");
    tProof proof = render(members, args);
    ASSERT_EQ(proof.run.status, 0) << proof.run.err;
    ASSERT_EQ(proof.width, w);
    ASSERT_GE(proof.height, 3 * h);

    // The reader's side: the same archive, the display in that mode, the
    // desktop picture drawn centred as the application draws it, and a page
    // view with fillBackground off at the view's place.
    platform::headless::start();
    fixture::tArchive archive(members);
    openDisplay(c.videoMode);
    ASSERT_NE(findHtmlFont(), nullptr);
    auto* desktop = new cImage("IMAGES\\desktop.bmp");
    auto* screen = new cGroup(0, 0, screenWidth() - 1, screenHeight() - 1);
    mouseX = mouseY = -1000;
    auto* view = new cHtmlView(c.place, "ARTICLES\\proof.htm", nullptr);
    view->fillBackground = 0;
    screen->insert(view);
    // The desktop alone behind the view.
    std::fill(screenBuffer, screenBuffer + screenWidth() * screenHeight(), 0);
    desktop->draw((screenWidth() - desktop->width) / 2, (screenHeight() - desktop->height) / 2);
    std::vector<uint16_t> plain(static_cast<size_t>(w) * h);
    getPixels(c.place, plain.data());
    process::tTempDir dir;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("scrolled to " + std::to_string(k * h));
        std::fill(screenBuffer, screenBuffer + screenWidth() * screenHeight(), 0);
        desktop->draw((screenWidth() - desktop->width) / 2, (screenHeight() - desktop->height) / 2);
        view->scrollY = k * h;
        view->draw();
        std::vector<uint16_t> shown(static_cast<size_t>(w) * h);
        getPixels(c.place, shown.data());
        // The view shows the page there, not only the desktop.
        int pagePixels = 0;
        for (size_t i = 0; i < plain.size(); ++i) pagePixels += plain[i] != shown[i];
        EXPECT_GT(pagePixels, 500);
        // Through the same PNG writer, so that both are widened alike.
        ASSERT_TRUE(platform::writePng565(dir.file("shown.png"), shown.data(), w, h));
        int sw = 0, sh = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(platform::readPngRgb(dir.file("shown.png"), sw, sh, rgb));
        const size_t rowBytes = static_cast<size_t>(w) * 3;
        int differing = 0, firstRow = -1;
        for (int y = 0; y < h; ++y)
            if (!std::equal(rgb.begin() + y * rowBytes, rgb.begin() + (y + 1) * rowBytes,
                            proof.rgb.begin() + (static_cast<size_t>(k) * h + y) * rowBytes)) {
                ++differing;
                if (firstRow < 0) firstRow = y;
            }
        EXPECT_EQ(differing, 0) << "first differing row " << firstRow;
    }
    destroy(screen);
    delete desktop;
    restoreTextMode();
    htmlFont = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Modes, KelmodatRenderPixels,
                         testing::Values(tSameCase{vmMode800, "800", false, cRect(5, 40, 659, 569)},
                                         tSameCase{vmMode640, "640", false, cRect(5, 40, 499, 449)},
                                         tSameCase{vmMode1024, "1024", true, cRect(903, 10, 1013, 697)}));

struct tErrorCase {
    const char* what;
    std::vector<tMember> members;
    std::vector<std::string> args;
    int status;
    std::string message;
};
std::ostream& operator<<(std::ostream& os, const tErrorCase& c) { return os << c.what; }

std::vector<tMember> without(std::vector<tMember> m, const std::string& name) {
    std::erase_if(m, [&](const tMember& x) { return x.name == name; });
    return m;
}

class KelmodatRenderErrors : public testing::TestWithParam<tErrorCase> {};

TEST_P(KelmodatRenderErrors, OneLineNoPicture) {
    tProof p = render(GetParam().members, GetParam().args);
    EXPECT_EQ(p.run.status, GetParam().status);
    EXPECT_EQ(p.width, 0) << "a picture was written";
    if (GetParam().status == 1) {
        EXPECT_EQ(std::count(p.run.err.begin(), p.run.err.end(), '\n'), 1) << p.run.err;
        EXPECT_NE(p.run.err.find(GetParam().message), std::string::npos) << p.run.err;
        EXPECT_EQ(p.run.err.rfind("kelmodat: ", 0), 0u) << p.run.err;
    } else {
        EXPECT_NE(p.run.err.find(GetParam().message), std::string::npos) << p.run.err;
    }
    EXPECT_EQ(p.run.out, "");
}

const std::vector<tMember> good = issue({{"ARTICLES\\p.htm", "text <img src=\"../images/gone.bmp\"> more"},
                                         {"ARTICLES\\ok.htm", "fine"}});

INSTANTIATE_TEST_SUITE_P(
    Cases, KelmodatRenderErrors,
    testing::Values(tErrorCase{"a missing page", good, {"ARTICLES\\none.htm"}, 1, "no page ARTICLES\\none.htm"},
                    tErrorCase{"a missing picture", good, {"ARTICLES\\p.htm"}, 1,
                               "ARTICLES\\p.htm:1: no picture images\\gone.bmp"},
                    tErrorCase{"a missing font", without(good, "FONTS\\sanss11.sft"), {"ARTICLES\\ok.htm"}, 1,
                               "no font member FONTS\\sanss11.sft"},
                    tErrorCase{"no desktop picture", issue({{"ARTICLES\\ok.htm", "fine"}}, false),
                               {"ARTICLES\\ok.htm"}, 1, "no picture IMAGES\\desktop.bmp"},
                    tErrorCase{"a mode the reader lacks", good, {"ARTICLES\\ok.htm", "--mode", "720"}, 2, "--mode"},
                    tErrorCase{"an unknown option", good, {"ARTICLES\\ok.htm", "--zoom"}, 2, "--zoom"}));

// ---- dump --width ----

TEST(KelmodatDumpWidth, TheLayoutIsTheViewsOwn) {
    const std::string page = "<p align=right>aaa bbb ccc ddd</p><a href=x.htm>eee</a> <img src=../images/p30.bmp>";
    const std::vector<tMember> members = issue({{"ARTICLES\\w.htm", page}});
    process::tTempDir dir;
    dir.write("kelmo.dat", fixture::archive(members));
    process::tResult r = process::run({KELMODAT_BINARY, "dump", dir.file("kelmo.dat"), "ARTICLES\\w.htm", "--width", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    process::tResult plain = process::run({KELMODAT_BINARY, "dump", dir.file("kelmo.dat"), "ARTICLES\\w.htm"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("\"rows\""), std::string::npos);
    bool ok = false;
    EXPECT_TRUE(json::parse(plain.out, ok)["height"].isNull());
    EXPECT_TRUE(ok);

    fixture::tArchive archive(members);
    htmltest::tPageFont font;  // loads FONTS\system16.sft of this archive
    auto* view = new cHtmlView(cRect(0, 0, 49, 0), "ARTICLES\\w.htm", nullptr);
    EXPECT_EQ(r.out, htmlLayoutJson(view));
    EXPECT_NE(r.out.find("\"height\": " + std::to_string(view->documentHeight()) + ","), std::string::npos);
    destroy(view);
}

TEST(KelmodatDumpWidth, ABadWidthIsAUsageError) {
    process::tTempDir dir;
    dir.write("kelmo.dat", fixture::archive(issue({{"ARTICLES\\w.htm", "x"}})));
    for (const char* w : {"0", "-3", "12px", "", "100001"}) {
        process::tResult r = process::run({KELMODAT_BINARY, "dump", dir.file("kelmo.dat"), "ARTICLES\\w.htm", "--width", w});
        EXPECT_EQ(r.status, 2) << w;
        EXPECT_NE(r.err.find("--width"), std::string::npos) << w;
        EXPECT_EQ(r.out, "") << w;
    }
}

}  // namespace

#endif
