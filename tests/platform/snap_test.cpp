// Snapshots of the monitor: the PNG's size and pixels, and when a script takes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_input.h"
#include "support/process.h"

namespace {

using headlesstest::tHeadless;
namespace headless = platform::headless;

// These tests draw 16-bit pixels straight into the video frame, announce them with videoUpdate,
// write the monitor as a PNG and read it back as 8-bit RGB to compare. The first tests call
// writePng themselves; the later ones let a script's snap line do it while the test pulls events,
// so the picture depends on what the reader had drawn by then. Pixel offsets in the drawing tests
// assume the fixture's mode is 800 pixels wide.
struct tRgb {
    int r, g, b;
    bool operator==(const tRgb&) const = default;
};

void PrintTo(const tRgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

tRgb pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    // Rows are packed without padding, three bytes to a pixel. At width 800, (10, 20) is pixel
    // 16010 and starts at byte 48030.
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

using Snapshot = tHeadless;

TEST_F(Snapshot, WidensEachComponentByRepeatingItsTopBits) {
    struct tCase {
        uint16_t pixel;
        tRgb rgb;
    };
    // Red and blue have five bits, green six. In 0x8410 red is 16, giving 128 + 4 = 132, and green
    // is 32, giving 128 + 2 = 130. A plain shift would leave 0xFFFF short of full white.
    const tCase cases[] = {
        {0x0000, {0, 0, 0}},       {0xFFFF, {255, 255, 255}}, {0xF800, {255, 0, 0}},    {0x07E0, {0, 255, 0}},
        {0x001F, {0, 0, 255}},     {0x0841, {8, 8, 8}},       {0x8410, {132, 130, 132}}, {0x4285, {66, 81, 41}},
        {0xFE20, {255, 199, 0}},   {0x7BEF, {123, 125, 123}},
    };
    uint16_t* frame = platform::videoFrame();
    for (size_t i = 0; i < std::size(cases); ++i) frame[i * 3 + 800] = cases[i].pixel;  // row 1, every third pixel
    // The very last pixel shows that the bottom row and right column are not cut off.
    frame[800 * 600 - 1] = 0xF800;
    platform::videoUpdate(0, 0, 799, 599);
    process::tTempDir dir;
    ASSERT_TRUE(headless::writePng(dir.file("a.png").c_str()));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(headless::readPng(dir.file("a.png"), w, h, rgb));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(pixelAt(rgb, w, static_cast<int>(i * 3), 1), cases[i].rgb) << std::hex << cases[i].pixel;
    EXPECT_EQ(pixelAt(rgb, w, 1, 1), (tRgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(rgb, w, 799, 599), (tRgb{255, 0, 0}));
}

TEST_F(Snapshot, HasTheSizeOfTheMode) {
    process::tTempDir dir;
    // The second mode overwrites the same file, so a stale 640 by 480 picture would fail the size
    // checks.
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1024, 768}}) {
        ASSERT_TRUE(platform::videoOpen(w, h));
        ASSERT_TRUE(headless::writePng(dir.file("a.png").c_str()));
        int rw = 0, rh = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(headless::readPng(dir.file("a.png"), rw, rh, rgb));
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3);
    }
}

TEST_F(Snapshot, NeedsAFrameAndAPlaceToWrite) {
    process::tTempDir dir;
    EXPECT_FALSE(headless::writePng(dir.file("no/such/folder.png").c_str()));
    // A failed write must not create the missing folders on its way.
    EXPECT_FALSE(dir.exists("no"));
    platform::videoClose();
    EXPECT_EQ(headless::monitor(), nullptr);
    EXPECT_FALSE(headless::writePng(dir.file("a.png").c_str()));
    EXPECT_FALSE(dir.exists("a.png"));
}

TEST_F(Snapshot, ScriptTakesItOnceTheInputBeforeItHasBeenSeen) {
    process::tTempDir dir;
    script("move 10 20\nsnap " + dir.file("moved.png") + "\nkey w\nsnap " + dir.file("typed.png"));
    // A reader that marks where the pointer went and what was typed.
    for (int pass = 0; pass < 100; ++pass) {
        // The loop is bounded, so a script that never delivers Alt-X fails at the checks below
        // instead of hanging the test.
        cEvent e = nextEvent();
        if (e.what == evMouseMove) {
            platform::videoFrame()[e.y * 800 + e.x] = 0xFFFF;
            platform::videoUpdate(e.x, e.y, e.x, e.y);
        }
        if (e.what == evKeyDown && e.charCode == 'w') {
            platform::videoFrame()[0] = 0xF800;
            platform::videoUpdate(0, 0, 0, 0);
        }
        if (e.what == evKeyDown && e.keyCode == kbAltX) break;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> moved, typed;
    ASSERT_TRUE(headless::readPng(dir.file("moved.png"), w, h, moved));
    ASSERT_TRUE(headless::readPng(dir.file("typed.png"), w, h, typed));
    EXPECT_EQ(pixelAt(moved, w, 10, 20), (tRgb{255, 255, 255}));
    // The corner is still black here, so the first picture was taken before the reader handled the
    // w.
    EXPECT_EQ(pixelAt(moved, w, 0, 0), (tRgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(typed, w, 0, 0), (tRgb{255, 0, 0}));
}

TEST_F(Snapshot, ThatCannotBeWrittenIsReportedAndTheScriptGoesOn) {
    // Capture starts before the script is set, so the message is caught whether it comes then or
    // while events are pulled.
    testing::internal::CaptureStderr();
    script("snap /nonexistent/a.png\nkey k");
    cEvent e = nextRealEvent();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "t.txt:1: cannot write the snapshot '/nonexistent/a.png'\n");
    EXPECT_EQ(e.keyCode, 'k');
}

}  // namespace
