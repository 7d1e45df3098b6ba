// The display: mode switch, presenting, and the clipping of every block copy.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "graphics/display.h"
#include "graphics/rect.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// Checks how pixels travel from screenBuffer to the platform's frame, and how rectangles are
// clipped on the way. Drawing changes the buffer alone until presentRect() or presentAll() copies
// it over, while putPixelsToScreen() writes to the frame directly. The fixture opens the 800-wide
// mode for each of its tests and closes it afterwards; frameAt() reads what is shown and
// bufferAt() what is drawn, both with a fixed row length of 800. Right and bottom edges belong to
// a rectangle throughout.
class Display : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::start();
        openDisplay(vmMode800);
        // A fatal failure here keeps the test body from running and reading through a null
        // screenBuffer.
        ASSERT_TRUE(isGraphicsMode());
    }
    void TearDown() override { restoreTextMode(); }
    static uint16_t frameAt(int x, int y) { return platform::videoFrame()[y * 800 + x]; }
    static uint16_t bufferAt(int x, int y) { return screenBuffer[y * 800 + x]; }
};

TEST(Colour, PackingTruncates) {
    // Channels are scaled and then truncated, not shifted: 72 * 31 / 255 gives 8, 84 * 63 / 255
    // gives 20 and 48 * 31 / 255 gives 5, which pack to 0x4285. A plain shift would turn 72 into
    // 9.
    EXPECT_EQ(packColour(72, 84, 48), 0x4285);
    EXPECT_EQ(packColour(255, 255, 255), 0xFFFF);
    EXPECT_EQ(packColour(255, 200, 0), 0xFE20);
    EXPECT_EQ(packColour(125, 125, 125), 0x7BCF);
    EXPECT_EQ(packColour(128, 128, 128), 0x7BEF);
    EXPECT_EQ(packColour(8, 4, 8), 0x0000);
}

TEST(DisplayModes, SizesOfTheThreeModes) {
    struct tCase {
        uint16_t mode;
        int w, h;
    };
    for (auto c : {tCase{vmMode640, 640, 480}, tCase{vmMode800, 800, 600}, tCase{vmMode1024, 1024, 768}}) {
        platform::headless::start();
        openDisplay(c.mode);
        EXPECT_EQ(screenWidth(), c.w);
        EXPECT_EQ(screenHeight(), c.h);
        EXPECT_EQ(platform::videoWidth(), c.w);
        EXPECT_EQ(platform::videoHeight(), c.h);
        EXPECT_EQ(screenBuffer[c.w * c.h - 1], 0);  // the buffer starts black
        // Needed before the next turn, since openDisplay() keeps the current mode while a display
        // is open.
        restoreTextMode();
        EXPECT_FALSE(isGraphicsMode());
        EXPECT_EQ(screenBuffer, nullptr);
    }
}

TEST_F(Display, OpeningTwiceAndRestoringTwiceDoTheirWorkOnce) {
    uint16_t* buffer = screenBuffer;
    openDisplay(vmMode1024);
    EXPECT_EQ(screenBuffer, buffer);
    EXPECT_EQ(screenWidth(), 800);
    restoreTextMode();
    // TearDown() adds a third call, so restoring must stay harmless once the display is closed.
    restoreTextMode();
    EXPECT_FALSE(isGraphicsMode());
    EXPECT_FALSE(platform::videoIsOpen());
}

TEST_F(Display, NothingIsShownUntilPresented) {
    screenBuffer[0] = 0x1234;
    EXPECT_EQ(frameAt(0, 0), 0);
    presentAll();
    EXPECT_EQ(frameAt(0, 0), 0x1234);
}

TEST_F(Display, PresentRectCopiesOnlyItsClippedRectangle) {
    std::fill(screenBuffer, screenBuffer + 800 * 600, 0x0F0F);
    // Clipping cuts the right edge to 799. Column 699 and row 42 are the nearest neighbours
    // outside and must stay black.
    presentRect(cRect(700, 40, 10000, 41));
    EXPECT_EQ(frameAt(700, 40), 0x0F0F);
    EXPECT_EQ(frameAt(799, 41), 0x0F0F);
    EXPECT_EQ(frameAt(699, 40), 0);
    EXPECT_EQ(frameAt(700, 42), 0);
    presentRect(cRect(-50, -50, -1, 10));  // entirely off the screen
    // Would fail if clipping clamped both edges to column 0 instead of finding nothing left.
    EXPECT_EQ(frameAt(0, 0), 0);
    presentRect(cRect(-5, -5, 10000, 10000));  // the whole screen
    EXPECT_EQ(frameAt(0, 0), 0x0F0F);
    EXPECT_EQ(frameAt(799, 599), 0x0F0F);
}

TEST_F(Display, PutPixelsKeepsEveryBlockPixelInItsPlace) {
    std::vector<uint16_t> block(100);
    std::iota(block.begin(), block.end(), 1);  // pixel (row i, column j) = 10 i + j + 1
    // The block is 10 by 10 with three columns cut off, so screen column 0 takes block column 3:
    // value 4 in row 0, 14 in row 1. The source must still advance by 10 a row.
    putPixels(cRect(-3, 0, 6, 9), block.data());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x <= 6; ++x) EXPECT_EQ(bufferAt(x, y), 10 * y + (x + 3) + 1) << x << "," << y;
    EXPECT_EQ(bufferAt(7, 0), 0);
    // Off the bottom-right corner.
    putPixels(cRect(795, 595, 804, 604), block.data());
    EXPECT_EQ(bufferAt(795, 595), 1);
    // Five rows and columns remain, so the last screen pixel is block row 4, column 4: 45.
    EXPECT_EQ(bufferAt(799, 599), 10 * 4 + 4 + 1);
}

TEST_F(Display, GetPixelsIsTheReverse) {
    for (int i = 0; i < 800 * 600; ++i) screenBuffer[i] = static_cast<uint16_t>(i);
    // The filler tells an untouched entry from a copied one, as screen (0, 0) itself holds 0.
    std::vector<uint16_t> block(16, 0xAAAA);
    getPixels(cRect(-2, -2, 1, 1), block.data());
    EXPECT_EQ(block[0], 0xAAAA);           // outside: untouched
    EXPECT_EQ(block[2 * 4 + 2], 0);        // screen (0, 0)
    EXPECT_EQ(block[3 * 4 + 3], 800 + 1);  // screen (1, 1)
    getPixels(cRect(1000, 0, 1010, 0), block.data());  // nothing left after clipping
    EXPECT_EQ(block[0], 0xAAAA);
}

TEST_F(Display, PutPixelsToScreenSkipsZeroWhenAsked) {
    presentAll();
    std::vector<uint16_t> under = {7, 7, 7, 7};
    putPixelsToScreen(cRect(10, 10, 11, 11), under.data(), false);
    std::vector<uint16_t> pointer = {0, 1, 0xFFFF, 0};
    // Zero leaves the 7 beneath in place at two corners, while 0xFFFF is written like any other
    // colour.
    putPixelsToScreen(cRect(10, 10, 11, 11), pointer.data(), true);
    EXPECT_EQ(frameAt(10, 10), 7);
    EXPECT_EQ(frameAt(11, 10), 1);
    EXPECT_EQ(frameAt(10, 11), 0xFFFF);
    EXPECT_EQ(frameAt(11, 11), 7);
    EXPECT_EQ(bufferAt(11, 10), 0);  // the screen buffer never sees the pointer
    // Clipped at the right edge: only the column inside is written.
    putPixelsToScreen(cRect(799, 0, 800, 0), under.data(), false);
    EXPECT_EQ(frameAt(799, 0), 7);
}

TEST(Rect, ContainsItsEdgesOnly) {
    cRect r(10, 20, 30, 40);
    for (auto [x, y] : {std::pair{10, 20}, {30, 20}, {10, 40}, {30, 40}}) EXPECT_TRUE(r.contains(x, y));
    EXPECT_FALSE(r.contains(31, 40));
    EXPECT_FALSE(r.contains(10, 41));
    // Right is less than left, which makes it empty; row 6 lies within 5 to 9, so only the columns
    // can rule a point out.
    cRect backwards(5, 5, 4, 9);
    EXPECT_TRUE(backwards.empty());
    for (int x = 0; x < 12; ++x) EXPECT_FALSE(backwards.contains(x, 6));
    // A default rectangle is not empty: with inclusive edges it holds the one pixel (0, 0).
    cRect origin;
    EXPECT_TRUE(origin.contains(0, 0));
    EXPECT_FALSE(origin.contains(1, 0));
    EXPECT_FALSE(origin.contains(0, -1));
    origin.assign(1, 2, 3, 4);
    EXPECT_EQ(origin.bottom, 4);
}

}  // namespace
