// The headless monitor as the window's twin: what reaches it, which modes open,
// the mouse without a frame, and the scripted wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_input.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/process.h"

namespace {

using headlesstest::tHeadless;
namespace headless = platform::headless;

constexpr int W = 800;
constexpr int H = 600;

uint16_t shown(int x, int y) { return headless::monitor()[y * W + x]; }

// Pixels of the monitor that are not black, as the rectangle around them.
struct tBounds {
    int left = W, top = H, right = -1, bottom = -1;
    bool operator==(const tBounds&) const = default;
};
void PrintTo(const tBounds& b, std::ostream* os) {
    *os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}
tBounds litBounds() {
    tBounds b;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (shown(x, y) != 0) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

void fillFrame(uint16_t colour) {
    uint16_t* frame = platform::videoFrame();
    for (int i = 0; i < W * H; ++i) frame[i] = colour;
}

using Monitor = tHeadless;

TEST_F(Monitor, ShowsNothingOfTheFrameUntilItIsUpdated) {
    fillFrame(0xFFFF);
    EXPECT_EQ(litBounds(), tBounds{});
    process::tTempDir dir;
    ASSERT_TRUE(headless::writePng(dir.file("a.png").c_str()));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(headless::readPng(dir.file("a.png"), w, h, rgb));
    EXPECT_EQ(rgb, std::vector<uint8_t>(static_cast<size_t>(W) * H * 3, 0));
}

TEST_F(Monitor, TakesExactlyTheUpdatedRectangles) {
    struct tCase {
        const char* what;
        int left, top, right, bottom;
        tBounds lit;
    };
    const tCase cases[] = {
        {"one pixel", 5, 7, 5, 7, {5, 7, 5, 7}},
        {"a block", 10, 20, 30, 25, {10, 20, 30, 25}},
        {"the whole frame", 0, 0, W - 1, H - 1, {0, 0, W - 1, H - 1}},
        {"clipped at the top left", -50, -3, 2, 1, {0, 0, 2, 1}},
        {"clipped at the bottom right", 790, 590, 5000, 5000, {790, 590, W - 1, H - 1}},
        {"wholly outside", 900, 10, 950, 20, {}},
        {"turned round", 30, 30, 20, 40, {}},
    };
    for (const tCase& c : cases) {
        headless::start();
        ASSERT_TRUE(platform::videoOpen(W, H));
        fillFrame(0x1234);
        platform::videoUpdate(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(litBounds(), c.lit) << c.what;
        if (c.lit.right >= 0) {
            EXPECT_EQ(shown(c.lit.left, c.lit.top), 0x1234) << c.what;
            EXPECT_EQ(shown(c.lit.right, c.lit.bottom), 0x1234) << c.what;
        }
    }
}

// The monitor is refreshed at the program's next poll (a look at it counts
// as one), as the window is: what the frame held then stays on it until the
// next rectangles are refreshed.
TEST_F(Monitor, KeepsWhatItShowedWhenTheFrameChangesAgainUnseen) {
    fillFrame(0xF800);
    platform::videoUpdate(0, 0, W - 1, H - 1);
    uint16_t buttons = 0;
    int x = 0, y = 0;
    platform::mouseState(x, y, buttons);  // a poll: the monitor is refreshed
    fillFrame(0x001F);
    platform::videoUpdate(100, 100, 100, 100);
    EXPECT_EQ(shown(0, 0), 0xF800);
    EXPECT_EQ(shown(99, 100), 0xF800);
    EXPECT_EQ(shown(100, 100), 0x001F);
    EXPECT_EQ(shown(W - 1, H - 1), 0xF800);
}

// Between two refreshes the rectangles given add up, and the monitor shows
// them as the frame holds them at the refresh: a rectangle drawn twice
// before the program polls again reaches the monitor once, as it was last
// drawn, as in the window.
TEST_F(Monitor, ShowsTheUpdatedRectanglesAsTheFrameHoldsThemAtTheRefresh) {
    struct tCase {
        const char* what;
        void (*refresh)();
    };
    const tCase cases[] = {
        {"a poll for the mouse", [] {
             int x = 0, y = 0;
             uint16_t b = 0;
             platform::mouseState(x, y, b);
         }},
        {"a poll for a key", [] { platform::keyWaiting(); }},
        {"a look at the monitor", [] { headless::monitor(); }},
    };
    for (const tCase& c : cases) {
        headless::start();
        ASSERT_TRUE(platform::videoOpen(W, H));
        fillFrame(0xF800);
        platform::videoUpdate(10, 10, 19, 19);
        fillFrame(0x001F);
        platform::videoUpdate(30, 30, 39, 39);
        c.refresh();
        fillFrame(0x07E0);  // after the refresh: not shown
        EXPECT_EQ(shown(10, 10), 0x001F) << c.what;
        EXPECT_EQ(shown(39, 39), 0x001F) << c.what;
        EXPECT_EQ(shown(25, 25), 0) << c.what;
        EXPECT_EQ(shown(0, 0), 0) << c.what;
    }
}

TEST_F(Monitor, OpensOnlyTheThreeModes) {
    struct tCase {
        int w, h;
        bool opens;
    };
    const tCase cases[] = {{640, 480, true},  {800, 600, true},  {1024, 768, true}, {0, 0, false},
                           {-640, 480, false}, {640, 481, false}, {1280, 1024, false}, {600, 800, false}};
    for (const tCase& c : cases) {
        headless::start();
        EXPECT_EQ(platform::videoOpen(c.w, c.h), c.opens) << c.w << " x " << c.h;
        EXPECT_EQ(platform::videoIsOpen(), c.opens) << c.w << " x " << c.h;
        EXPECT_EQ(headless::monitor() != nullptr, c.opens) << c.w << " x " << c.h;
    }
}

TEST_F(Monitor, OpeningTheModeItHasKeepsFrameAndMonitorAndAnotherStartsBlack) {
    fillFrame(0x07E0);
    platform::videoUpdate(0, 0, W - 1, H - 1);
    ASSERT_TRUE(platform::videoOpen(W, H));
    EXPECT_EQ(platform::videoFrame()[0], 0x07E0);
    EXPECT_EQ(shown(W - 1, H - 1), 0x07E0);
    ASSERT_TRUE(platform::videoOpen(640, 480));
    EXPECT_EQ(platform::videoWidth(), 640);
    EXPECT_EQ(platform::videoFrame()[0], 0);
    EXPECT_EQ(headless::monitor()[640 * 480 - 1], 0);
    // A refused size leaves the mode as it was.
    EXPECT_FALSE(platform::videoOpen(320, 200));
    EXPECT_TRUE(platform::videoIsOpen());
    EXPECT_EQ(platform::videoWidth(), 640);
}

TEST_F(Monitor, AClosedFrameTakesNoUpdateAndHasNoMouse) {
    platform::videoClose();
    platform::videoUpdate(0, 0, W - 1, H - 1);
    EXPECT_EQ(headless::monitor(), nullptr);
    EXPECT_EQ(platform::videoFrame(), nullptr);
    EXPECT_FALSE(platform::mouseReset());
    headless::start();
    EXPECT_FALSE(platform::mouseReset());
    ASSERT_TRUE(platform::videoOpen(1024, 768));
    EXPECT_TRUE(platform::mouseReset());
    int x = 0, y = 0;
    uint16_t buttons = 0;
    platform::mouseState(x, y, buttons);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
}

// The keys a script's wheel lines give, read as the reader reads them.
struct tWheelCase {
    std::string script;
    std::vector<uint16_t> keys;
};
void PrintTo(const tWheelCase& c, std::ostream* os) { *os << testing::PrintToString(c.script); }

class ScriptedWheel : public tHeadless, public testing::WithParamInterface<tWheelCase> {};

TEST_P(ScriptedWheel, GivesTheArrowKeysOfOneTurn) {
    script(GetParam().script + "\nkey z");
    std::vector<uint16_t> got;
    for (int i = 0; i < 20; ++i) {
        const cEvent e = nextRealEvent();
        if (e.what != evKeyDown || e.charCode == 'z') break;
        got.push_back(e.keyCode);
    }
    EXPECT_EQ(got, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptedWheel,
                         testing::Values(tWheelCase{"wheel up", {kbUp}}, tWheelCase{"wheel down", {kbDown}},
                                         tWheelCase{"wheel down 2", {kbDown, kbDown}},
                                         // One turn gives three keys at the most, as the real wheel does.
                                         tWheelCase{"wheel up 7", {kbUp, kbUp, kbUp}},
                                         tWheelCase{"wheel up\nwheel down 3", {kbUp, kbDown, kbDown, kbDown}}));

}  // namespace
