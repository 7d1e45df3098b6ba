// The mouse pointer: .cur members, the set and cursor names, nested hiding,
// the save-under at the screen's edges, and refused cursor files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/log.h"
#include "graphics/display.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/cases.h"
#include "support/fatal.h"
#include "support/fixtures.h"
#include "ui/cursor.h"
#include "ui/event.h"

namespace {

// The size of the vmMode800 screen. W is also the row length used to index both the screen buffer
// and the monitor.
constexpr int W = 800, H = 600;

// A 3 x 2 picture with its hot spot at (1, 1); 0 is transparent and 0x0001,
// the darkest colour there is, is drawn.
const std::vector<uint16_t> arrow = {0xF800, 0x0000, 0x07E0, 0x001F, 0xFFFF, 0x0001};
// No pixel is 0, so all six are drawn where the arrow draws five; differing() can tell the two
// apart by count alone.
const std::vector<uint16_t> hand = {0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789};

// Adds the four font members to a cursor archive with empty contents: the names are there, but no
// glyph data.
std::vector<fixture::tMember> withFonts(std::vector<fixture::tMember> members) {
    for (const char* f : {"FONTS\\bgoth25b.sft", "FONTS\\sanss11.sft", "FONTS\\sanssb11.sft", "FONTS\\system16.sft"})
        members.push_back({f, ""});
    return members;
}

// The offsets of -1 place the picture's top left corner one pixel left of and above the mouse,
// which puts the hot spot at (1, 1).
std::vector<fixture::tMember> defaultCursors() {
    return withFonts({{"CURSORS\\defhand.cur", fixture::cur("Default", "Hand", -1, -1, 3, 2, hand)},
                      {"CURSORS\\defnorm.cur", fixture::cur("Default", "Normal", -1, -1, 3, 2, arrow)}});
}

class Pointer : public testing::Test {
protected:
    // Kept apart from SetUp so that derived fixtures can start with cursor files of their own. The
    // order matters: the archive must be open before the display and the cursors are set up, and
    // the picture must be on the monitor before the pointer is drawn over it.
    void start(const std::vector<fixture::tMember>& members) {
        platform::headless::start();
        archive = std::make_unique<fixture::tArchive>(members);
        openDisplay(vmMode800);
        ASSERT_TRUE(isGraphicsMode());
        // A picture in which every pixel differs from its neighbours.
        for (int i = 0; i < W * H; ++i) screenBuffer[i] = static_cast<uint16_t>(0x8000 | (static_cast<int64_t>(i) * 7919) % 0x7FFF);
        // From here on the monitor equals the buffer, so whatever differing() counts later comes
        // from the pointer.
        presentAll();
        // This global keeps its value from one test to the next, so it is set to match the zero
        // buttons that moveTo passes.
        lastButtons = 0;
        initCursors();
    }
    void SetUp() override { start(defaultCursors()); }
    // Undoes start in reverse: the pointer is released while graphics mode is still on, and the
    // archive is closed last.
    void TearDown() override {
        doneCursors();
        restoreTextMode();
        archive.reset();
    }

    static uint16_t shown(int x, int y) { return platform::headless::monitor()[y * W + x]; }
    static uint16_t buffer(int x, int y) { return screenBuffer[y * W + x]; }
    // Pixels of the monitor that differ from the screen buffer.
    static int differing() {
        // Counts a pointer pixel only if its colour is not the one below it. The test picture has
        // the top bit set in every pixel, so cursor colours under 0x8000, such as all of the
        // hand's, can never be missed.
        const uint16_t* m = platform::headless::monitor();
        int n = 0;
        for (int i = 0; i < W * H; ++i) n += m[i] != screenBuffer[i];
        return n;
    }
    // The 3 x 2 picture with its hot spot at (x, y) is what the monitor shows.
    static void expectPicture(int x, int y, const std::vector<uint16_t>& pic) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                // A 0 in the picture is transparent, so there the monitor must show the buffer's
                // own pixel.
                uint16_t p = pic[r * 3 + c];
                EXPECT_EQ(shown(x - 1 + c, y - 1 + r), p ? p : buffer(x - 1 + c, y - 1 + r)) << c << "," << r;
            }
    }
    // Places the mouse and lets one poll carry the pointer there. The place must differ from the
    // current one, or the poll would have no move to report and the check on the event would fail.
    static void moveTo(int x, int y) {
        platform::headless::setMouse(x, y, 0);
        cEvent e;
        pollMouse(e);
        EXPECT_EQ(e.what, evMouseMove);
    }

    std::unique_ptr<fixture::tArchive> archive;
};

TEST_F(Pointer, StartsInTheCentreWithTheNormalCursor) {
    ASSERT_TRUE(mousePresent);
    EXPECT_EQ(mouseX, W / 2);
    EXPECT_EQ(mouseY, H / 2);
    ASSERT_NE(currentCursorShown(), nullptr);
    EXPECT_STREQ(currentCursorShown()->cursorName, "Normal");
    expectPicture(400, 300, arrow);
    EXPECT_EQ(differing(), 5);  // the transparent pixel shows the picture below
    // The picture's top left is at (399, 299), so this is its second row, first column: arrow[3].
    // The next check is arrow[5], nearly black but not 0, and therefore drawn.
    EXPECT_EQ(shown(399, 300), 0x001F);
    EXPECT_EQ(shown(401, 300), 0x0001);
}

TEST_F(Pointer, AFatalReportReleasesThePointerAndLeavesGraphicsModeBeforeItsLine) {
    // The block runs in a child process, so the handler it installs and the exit do not touch the
    // other tests. The pattern is anchored at both ends: any other output on stderr would fail it.
    EXPECT_EXIT(
        {
            setFatalHandler([](const char* text) {
                // Looks at the state at the moment the handler is called, which proves that the
                // release came before the report and not after it.
                const bool released = currentCursorShown() == nullptr && !mousePresent;
                std::fprintf(stderr, "%s %s %s", text, released ? "released" : "kept",
                             isGraphicsMode() ? "graphics" : "text");
                // Ends the child at once without running destructors, with a code that an ordinary
                // failure is unlikely to give.
                std::_Exit(9);
            });
            reportFatal("Bad page");
        },
        testing::ExitedWithCode(9), "^Bad page released text$");
}

TEST_F(Pointer, HidingNests) {
    hideCursor();
    EXPECT_EQ(differing(), 0);
    hideCursor();
    // Two hides and one show leave one level open; only the second show brings the pointer back.
    showCursor();
    EXPECT_EQ(differing(), 0);  // still hidden by the outer level
    showCursor();
    expectPicture(400, 300, arrow);
    EXPECT_EQ(differing(), 5);
}

TEST_F(Pointer, ScreenCopyWhileHiddenByAnOuterCallerDoesNotShowIt) {
    hideCursor();
    // This is the pixel under the hot spot, where the arrow is opaque, so only a hide can reveal
    // whether the save-under holds the new value.
    screenBuffer[300 * W + 400] = 0x4242;
    presentAll();
    EXPECT_EQ(differing(), 0);
    // The rectangle encloses the whole pointer, so a partial copy is held to the same rule as the
    // full one.
    presentRect(cRect(390, 290, 410, 310));
    EXPECT_EQ(differing(), 0);
    showCursor();
    expectPicture(400, 300, arrow);
    // The save-under was taken from the new picture.
    hideCursor();
    EXPECT_EQ(shown(400, 300), 0x4242);
    EXPECT_EQ(differing(), 0);
    showCursor();
}

TEST_F(Pointer, SettingTheShownCursorTouchesNothing) {
    // Change the picture under the pointer without presenting it: a hide and
    // show would take the new pixels into the save-under, and the next hide
    // would put them on the monitor.
    std::vector<uint16_t> under;
    // These six pixels are exactly the cells under the arrow. The new value 0x0F0F lacks the top
    // bit that all the old ones have, so a wrongly refreshed save-under cannot pass by chance.
    for (int y = 299; y <= 300; ++y)
        for (int x = 399; x <= 401; ++x) {
            under.push_back(buffer(x, y));
            screenBuffer[y * W + x] = 0x0F0F;
        }
    setCursor("Normal");
    EXPECT_EQ(shown(399, 299), arrow[0]);
    // Puts back what was saved before the buffer changed. The loop below walks the cells in the
    // same order as the one that filled the list.
    hideCursor();
    size_t i = 0;
    for (int y = 299; y <= 300; ++y)
        for (int x = 399; x <= 401; ++x) EXPECT_EQ(shown(x, y), under[i++]) << x << "," << y;
    showCursor();
}

TEST_F(Pointer, SetCursorSwitchesPictureAndRestoresTheOldPlace) {
    setCursor("Hand");
    EXPECT_STREQ(currentCursorShown()->cursorName, "Hand");
    expectPicture(400, 300, hand);
    // Six and no more: a leftover of the arrow or a wrong restore would add to the count.
    EXPECT_EQ(differing(), 6);
    // A name the set lacks leaves the pointer as it is.
    setCursor("Busy");
    EXPECT_STREQ(currentCursorShown()->cursorName, "Hand");
    expectPicture(400, 300, hand);
    setCursor("Normal");
    expectPicture(400, 300, arrow);
    EXPECT_EQ(differing(), 5);
}

TEST_F(Pointer, MovesWithTheMouseAndRestoresWhereItWas) {
    moveTo(100, 50);
    EXPECT_EQ(mouseX, 100);
    EXPECT_EQ(mouseY, 50);
    expectPicture(100, 50, arrow);
    EXPECT_EQ(differing(), 5);  // the old place shows the picture again
}

TEST_F(Pointer, MouseIsHeldInsideTheScreen) {
    moveTo(5000, 5000);
    EXPECT_EQ(mouseX, W - 1);
    EXPECT_EQ(mouseY, H - 1);
    // With the mouse held at (799, 599) the picture starts at (798, 598), so its first pixel is
    // still on the screen and its third column is not.
    EXPECT_EQ(shown(W - 2, H - 2), arrow[0]);
    moveTo(-30, -30);
    EXPECT_EQ(mouseX, 0);
    EXPECT_EQ(mouseY, 0);
    // With the mouse at (0, 0) the picture starts at (-1, -1). Only arrow[4] and arrow[5] land on
    // the screen, which gives the two differing pixels below.
    EXPECT_EQ(shown(0, 0), arrow[4]);
    EXPECT_EQ(differing(), 2);  // only the picture's last row and columns fit
}

// The offsets run from the mouse to the picture's top left corner, as in the cursor file. The
// first value of each table row goes to the base class, as the name of the case.
struct tEdgeCase : testcases::tNamedCase {
    int x, y;
    int16_t offsetX, offsetY, width, height;
};

// Takes the parameter through WithParamInterface because Pointer is already a googletest fixture;
// TestWithParam would bring in a second Test base.
class PointerAtTheEdge : public Pointer, public testing::WithParamInterface<tEdgeCase> {
protected:
    void SetUp() override {
        const tEdgeCase& c = GetParam();
        std::vector<uint16_t> pic(static_cast<size_t>(c.width) * c.height);
        // Every third pixel is transparent. The others run from 0x0100 to 0x01FA, below any colour
        // of the test picture, so each drawn pixel is sure to count in differing().
        for (size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<uint16_t>(i % 3 == 2 ? 0 : 0x0100 + i % 251);
        picture = pic;
        start(withFonts({{"CURSORS\\defhand.cur", fixture::cur("Default", "Hand", 0, 0, 1, 1, {1})},
                         {"CURSORS\\defnorm.cur",
                          fixture::cur("Default", "Normal", c.offsetX, c.offsetY, c.width, c.height, pic)}}));
    }
    std::vector<uint16_t> picture;
};

TEST_P(PointerAtTheEdge, IsClippedAndThePictureBelowRestoredExactly) {
    const tEdgeCase& c = GetParam();
    moveTo(c.x, c.y);
    int inside = 0;
    for (int r = 0; r < c.height; ++r)
        for (int col = 0; col < c.width; ++col) {
            const int x = c.x + c.offsetX + col, y = c.y + c.offsetY + r;
            // Cells off the screen have no monitor pixel to check, and reading one would index
            // outside the array or into a neighbouring row.
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const uint16_t p = picture[r * c.width + col];
            ASSERT_EQ(shown(x, y), p ? p : buffer(x, y)) << x << "," << y;
            inside += p != 0;
        }
    // Keeps a case from passing emptily: with nothing drawn on the screen, the comparison below
    // would be 0 against 0.
    EXPECT_GT(inside, 0);
    // Shows that nothing was drawn beyond the expected cells, for example wrapped round into the
    // next row.
    EXPECT_EQ(differing(), inside);
    hideCursor();
    EXPECT_EQ(differing(), 0);  // the screen under it is back, pixel for pixel
    showCursor();
}

// The right edge case starts at 790 - 5 = 785 and keeps 15 of its 100 columns. The top left case
// keeps the lower right quarter, 50 x 50. The long row starts at -10, so it is cut on both sides
// and shows its columns 10 to 809.
INSTANTIATE_TEST_SUITE_P(
    Table, PointerAtTheEdge,
    testing::Values(tEdgeCase{"small, bottom right corner", 799, 599, -1, -1, 3, 2},
                    tEdgeCase{"largest, bottom right corner", 799, 599, 0, 0, 100, 100},
                    tEdgeCase{"largest, right edge", 790, 300, -5, -50, 100, 100},
                    tEdgeCase{"largest, bottom edge", 400, 560, -50, 0, 100, 100},
                    tEdgeCase{"largest, top left with the hot spot inside", 0, 0, -50, -50, 100, 100},
                    tEdgeCase{"one long row", 10, 10, -20, 0, 10000, 1}));

TEST_F(Pointer, DoneCursorsTakesThePointerAwayForGood) {
    doneCursors();
    EXPECT_FALSE(mousePresent);
    EXPECT_EQ(currentCursorShown(), nullptr);
    EXPECT_EQ(differing(), 0);
    // A copy to the screen must not bring the released pointer back.
    presentAll();
    EXPECT_EQ(differing(), 0);
    doneCursors();  // a second time does nothing
}

class PointerSets : public Pointer {
protected:
    // Does nothing, so that each test can call start with its own archive. TearDown still comes
    // from Pointer and expects that call to have been made.
    void SetUp() override {}
};

TEST_F(PointerSets, TheSetNameDecidesWhichOfTwoSameNamedCursorsIsFound) {
    // The cursor of the other set comes first in the archive and bears the same name. If the set
    // were ignored, the hand would be found and shown.
    start(withFonts({{"CURSORS\\defhand.cur", fixture::cur("Other", "Normal", -1, -1, 3, 2, hand)},
                     {"CURSORS\\defnorm.cur", fixture::cur("Default", "Normal", -1, -1, 3, 2, arrow)}}));
    ASSERT_NE(currentCursorShown(), nullptr);
    EXPECT_STREQ(currentCursorShown()->setName, "Default");
    EXPECT_EQ(findCursor("Normal"), currentCursorShown());
    EXPECT_EQ(findCursor("Hand"), nullptr);
    // Cursor names are matched with regard to case.
    EXPECT_EQ(findCursor("normal"), nullptr);
    expectPicture(400, 300, arrow);
}

TEST_F(PointerSets, WithinOneSetTheFirstLoadedWins) {
    // Both files claim the same set and name, so the names of the files play no part in the
    // choice.
    start(withFonts({{"CURSORS\\defhand.cur", fixture::cur("Default", "Normal", -1, -1, 3, 2, hand)},
                     {"CURSORS\\defnorm.cur", fixture::cur("Default", "Normal", -1, -1, 3, 2, arrow)}}));
    expectPicture(400, 300, hand);
}

// ---- reading .cur members ----

struct tFileCase : testcases::tNamedCase {
    // The sizes and the count have defaults because a refused file yields no cursor to compare
    // them with.
    std::string bytes;
    bool refused;
    int16_t width = 0, height = 0;
    int32_t imageCount = 0;
};

// The number of pixels is given apart from the sizes and the image count, so that header and data
// can be made to disagree. Pixel i holds i + 1, which makes the last of n pixels equal n.
std::string curOf(int16_t w, int16_t h, int32_t images, size_t pixels) {
    std::vector<uint16_t> p(pixels);
    for (size_t i = 0; i < pixels; ++i) p[i] = static_cast<uint16_t>(i + 1);
    return fixture::cur("Default", "Normal", 0, 0, w, h, p, images);
}

class CursorFile : public testing::TestWithParam<tFileCase> {
protected:
    // The test does not delete the cursor that loadCursor returns; it is released here.
    void TearDown() override { freeCursors(); }
};

TEST_P(CursorFile, IsReadOrRefusedBeforeAnythingIsWritten) {
    const tFileCase& c = GetParam();
    fixture::tArchive archive({{"CURSORS\\test.cur", c.bytes}});
    if (c.refused) {
        // The text is a regular expression: the dot after CURSORS stands for the backslash.
        EXPECT_FATAL(loadCursor("CURSORS\\test.cur"), "Fatal: Bad cursor file - CURSORS.test\\.cur");
        return;
    }
    cCursor* cursor = loadCursor("CURSORS\\test.cur");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->width, c.width);
    EXPECT_EQ(cursor->height, c.height);
    EXPECT_EQ(cursor->imageCount, c.imageCount);
    // A count of 0 gives no pixels at all, and the test then ends before it looks at the pixel
    // pointer.
    const size_t n = static_cast<size_t>(c.width) * c.height * (c.imageCount > 0 ? c.imageCount : 0);
    if (n == 0) return;
    ASSERT_NE(cursor->pixels, nullptr);
    EXPECT_EQ(cursor->pixels[0], 1);
    // The last pixel proves that every picture was read: 2 x 3 x 3 must end in 18.
    EXPECT_EQ(cursor->pixels[n - 1], static_cast<uint16_t>(n));
}

// The limit is 10000 pixels in one picture, whatever its shape: 100 x 100 passes, 10001 x 1 does
// not. Two negative sides multiply to +10000, so the signs need a check of their own, and 4 x
// 0x7FFFFFFF does not fit 32 bits. The text "\x07" "Def" is split because the escape would
// otherwise take D, e and f as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, CursorFile,
    testing::Values(tFileCase{"10000 pixels", curOf(100, 100, 1, 10000), false, 100, 100, 1},
                    tFileCase{"three pictures, all kept", curOf(2, 3, 3, 18), false, 2, 3, 3},
                    tFileCase{"bytes after the pictures", curOf(2, 2, 1, 5), false, 2, 2, 1},
                    tFileCase{"no picture", curOf(2, 2, 0, 0), false, 2, 2, 0},
                    tFileCase{"empty member", "", false, 0, 0, 0},
                    tFileCase{"names past the end", std::string("\x07" "Def"), false, 0, 0, 0},
                    tFileCase{"10100 pixels", curOf(101, 100, 1, 10100), true},
                    tFileCase{"10001 pixels in one row", curOf(10001, 1, 1, 10001), true},
                    tFileCase{"width and height both negative", curOf(-100, -100, 1, 0), true},
                    tFileCase{"negative width", curOf(-1, 5, 1, 5), true},
                    tFileCase{"negative height", curOf(5, -1, 1, 5), true},
                    tFileCase{"negative image count", curOf(2, 2, -1, 4), true},
                    tFileCase{"huge image count", curOf(2, 2, 0x7FFFFFFF, 4), true},
                    tFileCase{"second picture missing", curOf(2, 2, 2, 4), true},
                    tFileCase{"pixel data one pixel short", curOf(3, 3, 1, 8), true},
                    tFileCase{"pixel data one byte short", curOf(3, 3, 1, 9).substr(0, curOf(3, 3, 1, 9).size() - 1),
                              true}));

}  // namespace
