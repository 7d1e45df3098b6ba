// The loading screen: start-up run in this process over a small kelmo.dat,
// the logo and "LOADING..." in the three modes, and the pointer on top.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/headless/headless.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "ui/cursor.h"
#include "ui/event.h"

namespace {

constexpr int logoW = 40, logoH = 30;
constexpr uint16_t white = 0xFFFF;

// Box glyphs, one pixel of margin on the left and right and rows 3 to 21 inked,
// each letter a different width.
std::vector<std::pair<uint8_t, std::vector<std::string>>> boxGlyphs(const std::string& letters) {
    std::vector<std::pair<uint8_t, std::vector<std::string>>> glyphs;
    for (char ch : letters) {
        const int w = 6 + ch % 5;
        std::vector<std::string> rows(25, std::string(w, '.'));
        for (int r = 3; r <= 21; ++r) rows[r] = "." + std::string(w - 2, '#') + ".";
        glyphs.push_back({static_cast<uint8_t>(ch), rows});
    }
    return glyphs;
}
const std::string letters = "LOADING.";
int loadingWidth() {
    int w = 0;
    for (char ch : std::string("LOADING...")) w += 6 + ch % 5;
    return w;
}

// Logo pixel (x, y): neither black nor white, and told apart by place.
fixture::tRgb logoColour(int x, int y) {
    return {static_cast<uint8_t>(40 + x * 4), static_cast<uint8_t>(30 + y * 5), 90};
}
std::string logoBmp() {
    std::vector<fixture::tRgb> pal;
    std::vector<std::vector<uint8_t>> rows(logoH);
    for (int y = 0; y < logoH; ++y)
        for (int x = 0; x < logoW; ++x) {
            // 40 x 30 colours do not fit a palette: the logo is a grid of 8 x 6 cells.
            const int index = (y / 5) * 8 + x / 5;
            rows[y].push_back(static_cast<uint8_t>(index));
        }
    for (int i = 0; i < 48; ++i) pal.push_back(logoColour((i % 8) * 5, (i / 8) * 5));
    return fixture::bmp8(logoW, logoH, pal, rows);
}
uint16_t logoPixel(int x, int y) {
    const fixture::tRgb c = logoColour((x / 5) * 5, (y / 5) * 5);
    return packColour(c.r, c.g, c.b);
}

// The pointer: 3 x 2 with its hot spot at (1, 1) and one transparent pixel.
const std::vector<uint16_t> arrow = {0xF800, 0x0000, 0x07E0, 0x001F, 0x7BEF, 0x0001};

std::string issue(const std::string& startupFace) {
    return fixture::archive({
        {"FONTS\\bgoth25b.sft", fixture::sft(startupFace, 2, 25, boxGlyphs(letters))},
        {"FONTS\\sanss11.sft", fixture::sft("Sans Serif", 0, 11, {})},
        {"FONTS\\sanssb11.sft", fixture::sft("Sans Serif", 2, 11, {})},
        {"FONTS\\system16.sft", fixture::sft("System", 0, 16, {})},
        {"IMAGES\\Logo.BMP", logoBmp()},
        {"IMAGES\\desktop.bmp", fixture::bmp8(4, 2, {{72, 84, 48}}, {{0, 0, 0, 0}, {0, 0, 0, 0}})},
        {"CURSORS\\defhand.cur", fixture::cur("Default", "Hand", 0, 0, 2, 2, {1, 1, 1, 1})},
        {"CURSORS\\defnorm.cur", fixture::cur("Default", "Normal", -1, -1, 3, 2, arrow)},
    });
}

struct tCase {
    uint16_t mode;
    int w, h;
    std::string face;  // of the start-up font member
};
void PrintTo(const tCase& c, std::ostream* os) { *os << c.w << "x" << c.h << " with \"" << c.face << "\""; }

class LoadingScreen : public testing::TestWithParam<tCase> {
protected:
    void SetUp() override {
        const tCase& c = GetParam();
        dir.write("kelmo.dat", issue(c.face));
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        platform::headless::start();
        videoMode = c.mode;
        noSound = true;
        lastButtons = 0;
        startUpToLoadingScreen();
        ASSERT_TRUE(isGraphicsMode());
        ASSERT_EQ(screenWidth(), c.w);
        ASSERT_EQ(screenHeight(), c.h);
        W = c.w;
        H = c.h;
    }
    void TearDown() override {
        testing::internal::CaptureStdout();
        shutDown();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nThank you for reading Kelmo...\n");
        EXPECT_FALSE(dir.exists("kelmo.log"));
        EXPECT_EQ(chdir(home), 0);
        videoMode = vmMode800;
        noSound = false;
    }

    uint16_t buffer(int x, int y) const { return screenBuffer[y * W + x]; }
    uint16_t shown(int x, int y) const { return platform::headless::monitor()[y * W + x]; }
    // White pixels of the buffer in rows top to top + 24 and columns left to right.
    int whiteIn(int left, int top, int right) const {
        int n = 0;
        for (int y = top; y < top + 25; ++y)
            for (int x = std::max(left, 0); x <= std::min(right, W - 1); ++x) n += buffer(x, y) == white;
        return n;
    }
    // Monitor pixels that differ from the buffer, and whether all of them
    // belong to the pointer with its hot spot at (x, y).
    void expectPointerOnlyAt(int x, int y) const {
        int n = 0;
        for (int py = 0; py < H; ++py)
            for (int px = 0; px < W; ++px) {
                if (shown(px, py) == buffer(px, py)) continue;
                ++n;
                const int c = px - (x - 1), r = py - (y - 1);
                ASSERT_TRUE(c >= 0 && c < 3 && r >= 0 && r < 2) << "stray pixel at " << px << "," << py;
                EXPECT_EQ(shown(px, py), arrow[r * 3 + c]);
            }
        EXPECT_EQ(n, 5);
    }

    process::tTempDir dir;
    char home[PATH_MAX] = {};
    int W = 0, H = 0;
};

TEST_P(LoadingScreen, LogoInTheMiddleAndLoadingAtTheBottom) {
    const tCase& c = GetParam();
    const bool withFont = c.face == "Bank Gothic";
    const int lx = (W - logoW) / 2, ly = (H - logoH) / 2;
    for (int y = 0; y < logoH; ++y)
        for (int x = 0; x < logoW; ++x) ASSERT_EQ(buffer(lx + x, ly + y), logoPixel(x, y)) << x << "," << y;
    // Around the logo the screen is black but for the two texts.
    EXPECT_EQ(buffer(lx - 1, ly - 1), 0);
    EXPECT_EQ(buffer(lx + logoW, ly + logoH), 0);

    const int tw = loadingWidth();
    const int tx = (W - tw) / 2;
    // Ink per glyph: (width - 2) x 19 rows.
    int ink = 0;
    for (char ch : std::string("LOADING...")) ink += (6 + ch % 5 - 2) * 19;
    const int bottom = H - 25;
    EXPECT_EQ(whiteIn(0, bottom, W - 1), withFont ? ink : 0);
    if (withFont) {
        // Inked from one pixel inside the text's first column to one inside its last.
        EXPECT_EQ(whiteIn(0, bottom, tx), 0);
        EXPECT_EQ(buffer(tx + 1, bottom + 3), white);
        EXPECT_EQ(buffer(tx + tw - 2, bottom + 21), white);
        EXPECT_EQ(whiteIn(tx + tw - 1, bottom, W - 1), 0);
        EXPECT_EQ(buffer(tx + 1, bottom + 2), 0);
    }
    // The first "LOADING..." in the middle shows left and right of the logo.
    const int middle = (H - 25) / 2;
    EXPECT_EQ(whiteIn(0, middle, lx - 1) > 0, withFont);
    EXPECT_EQ(whiteIn(lx + logoW, middle, W - 1) > 0, withFont);
    EXPECT_LT(whiteIn(0, middle, W - 1), ink);
    if (withFont) EXPECT_EQ(buffer(tx + 1, middle + 3), white);

    // Everything drawn was presented; the pointer stands in the centre on top.
    EXPECT_EQ(mouseX, W / 2);
    EXPECT_EQ(mouseY, H / 2);
    expectPointerOnlyAt(W / 2, H / 2);
}

TEST_P(LoadingScreen, PointerFollowsTheMouseAndTheLogoComesBack) {
    platform::headless::setMouse(60, 70, 0);
    cEvent e;
    pollMouse(e);
    EXPECT_EQ(e.what, evMouseMove);
    EXPECT_EQ(mouseX, 60);
    EXPECT_EQ(mouseY, 70);
    expectPointerOnlyAt(60, 70);
    // The centre of the logo, under the pointer before, shows the logo again.
    const int lx = (W - logoW) / 2, ly = (H - logoH) / 2;
    for (int y = H / 2 - 1; y <= H / 2; ++y)
        for (int x = W / 2 - 1; x <= W / 2 + 1; ++x) EXPECT_EQ(shown(x, y), logoPixel(x - lx, y - ly));
}

TEST_P(LoadingScreen, LogHoldsTheStartUpLines) {
    EXPECT_EQ(dir.read("kelmo.log"),
              "kelmo.dat opened\r\nFonts loaded\r\nVESA mode set\r\nScreen buffer allocated\r\n");
    EXPECT_NE(desktopImage, nullptr);
    EXPECT_EQ(desktopImage->width, 4);
    EXPECT_STREQ(currentCursorShown()->cursorName, "Normal");
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadingScreen,
                         testing::Values(tCase{vmMode640, 640, 480, "Bank Gothic"},
                                         tCase{vmMode800, 800, 600, "Bank Gothic"},
                                         tCase{vmMode1024, 1024, 768, "Bank Gothic"},
                                         // Without the start-up face no text is drawn and start-up goes on.
                                         tCase{vmMode800, 800, 600, "Bank Gothic Narrow"}));

}  // namespace
