// The drawing operations of views, as pixels in the screen buffer: each
// operation's own clipping at every level of the tree, and the tint.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <utility>

#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/headless/headless.h"
#include "ui/desktop.h"
#include "ui/group.h"
#include "ui_support.h"

using namespace uitest;

namespace {

// Ink and paper differ from each other and from the black, red, green and blue of the test
// pictures. A written black pixel therefore still counts as a change.
constexpr uint16_t ink = 0xABCD;
constexpr uint16_t paper = 0x0841;

// A font built in the test: code 'a' a solid 3 x 4 block, code 0 a 2-wide
// glyph with ink in its left column only; "b" is missing and falls back to 0.
struct tBlockFont {
    cFont font;
    explicit tBlockFont(uint8_t style = 0) {
        font.name = newString("Block");
        // Only the style differs between a plain and an underlined tBlockFont; the glyph bitmaps
        // are the same, without any underline.
        font.style = style;
        // Must equal the number of rows in the glyphs below.
        font.height = 4;
        font.glyphs['a'] = glyph(3, {"###", "###", "###", "###"});
        font.glyphs[0] = glyph(2, {"#.", "#.", "#.", "#."});
    }
    // Runs before the `font` member is destroyed, and leaves no slot pointing at a freed glyph.
    // Empty slots are skipped, which also lets a test delete a glyph itself if it sets the slot to
    // null.
    ~tBlockFont() {
        for (cGlyph*& g : font.glyphs) {
            if (g) delete[] g->bitmap;
            delete g;
            g = nullptr;
        }
        freeString(font.name);
    }
    // `width` must equal the length of every row. The bitmap has one byte per pixel, row after
    // row, as the fonts in ui_support.cpp do.
    static cGlyph* glyph(int16_t width, const std::vector<std::string>& rows) {
        auto* g = new cGlyph;
        g->width = width;
        g->bitmap = new uint8_t[rows.size() * static_cast<size_t>(width)];
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < width; ++c) g->bitmap[r * static_cast<size_t>(width) + c] = rows[r][c] == '#';
        return g;
    }
};

using tPixels = std::set<std::pair<int, int>>;

// All four edges are inclusive: rectPixels(112, 123, 114, 125) is 3 x 3 pixels. A right edge below
// the left one gives an empty set.
tPixels rectPixels(int l, int t, int r, int b) {
    tPixels p;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) p.insert({x, y});
    return p;
}
// Union: a pixel in both sets counts once, so overlapping rectangles can be added freely.
tPixels operator+(tPixels a, const tPixels& b) {
    a.insert(b.begin(), b.end());
    return a;
}
// Difference, used to cut the inside out of a frame and to find pixels that were not expected.
tPixels operator-(tPixels a, const tPixels& b) {
    for (const auto& p : b) a.erase(p);
    return a;
}

// The tree: the desktop; an owner group at screen (100, 100) with extent
// (199, 149); inside it the view at (10, 20) with extent (99, 49), so the view
// covers screen (110, 120) to (209, 169).
class Draw : public testing::Test {
protected:
    // A member, so it exists before SetUp builds the views and is still there when TearDown
    // destroys them.
    tScreen screen;
    cDesktop* desktop = nullptr;
    cGroup* owner = nullptr;
    cView* view = nullptr;
    void SetUp() override {
        desktop = new cDesktop;
        // The constructor takes inclusive edges: 100 to 299 is 200 columns, so extentX is 199.
        owner = new cGroup(100, 100, 299, 249);
        // Cleared before the insert, so that the desktop receives a group that cannot be selected.
        owner->options &= ~ofSelectable;
        desktop->insert(owner);
        view = new cView(10, 20, 109, 69);
        owner->insert(view);
        // Comes last, so that anything painted while the tree was built is gone and changed() sees
        // only the test's own drawing.
        clearBuffer(paper);
    }
    // Only the root is destroyed here; the owner and the view were inserted beneath it and are not
    // deleted separately.
    void TearDown() override { destroy(desktop); }
    // The screen pixels that differ from the paper.
    static tPixels changed() {
        // Scans the whole screen, not just the view, so a stray write anywhere shows up. A pixel
        // written in the paper colour goes unnoticed.
        tPixels p;
        for (int y = 0; y < screenHeight(); ++y)
            for (int x = 0; x < screenWidth(); ++x)
                if (bufferAt(x, y) != paper) p.insert({x, y});
        return p;
    }
};

struct tDrawCase {
    const char* name;
    // Receives the fixture's view and may move it first, as the owner clipping cases do.
    std::function<void(cView*)> draw;
    tPixels expected;  // screen pixels that change
};
// GoogleTest prints parameters through this operator, so a failing case shows its name.
std::ostream& operator<<(std::ostream& os, const tDrawCase& c) { return os << c.name; }

class DrawClip : public Draw, public testing::WithParamInterface<tDrawCase> {};

// The sizes are compared first because the numbers show at once whether too much or too little was
// drawn. The message names the extra pixel with the smallest x, then y. "none" beside a size
// mismatch means that pixels were lacking.
TEST_P(DrawClip, ExactlyTheseScreenPixelsChange) {
    GetParam().draw(view);
    const tPixels got = changed();
    EXPECT_EQ(got.size(), GetParam().expected.size());
    EXPECT_TRUE(got == GetParam().expected) << "first extra: "
                                           << ((got - GetParam().expected).empty()
                                                   ? std::string("none")
                                                   : std::to_string((got - GetParam().expected).begin()->first) +
                                                         "," +
                                                         std::to_string((got - GetParam().expected).begin()->second));
}

// View (0, 0) is screen (110, 120); the owner ends at screen (299, 249).
INSTANTIATE_TEST_SUITE_P(
    Lines, DrawClip,
    testing::Values(
        tDrawCase{"fillRect far outside fills exactly the view",
                  [](cView* v) { v->fillRect(-5, -5, 1000, 1000, ink); }, rectPixels(110, 120, 209, 169)},
        tDrawCase{"fillRect inside", [](cView* v) { v->fillRect(2, 3, 4, 5, ink); }, rectPixels(112, 123, 114, 125)},
        tDrawCase{"fillRect with right below left draws nothing", [](cView* v) { v->fillRect(5, 0, 4, 9, ink); },
                  {}},
        tDrawCase{"hLine across the view stops one pixel short",
                  [](cView* v) { v->hLine(0, 0, 100, ink); }, rectPixels(110, 120, 208, 120)},
        tDrawCase{"hLine from the left outside keeps its length",
                  [](cView* v) { v->hLine(-5, 3, 10, ink); }, rectPixels(110, 123, 119, 123)},
        tDrawCase{"hLine on the last row", [](cView* v) { v->hLine(0, 49, 5, ink); },
                  rectPixels(110, 169, 114, 169)},
        tDrawCase{"hLine below the last row draws nothing", [](cView* v) { v->hLine(0, 50, 5, ink); }, {}},
        tDrawCase{"hLine starting on the last column draws nothing", [](cView* v) { v->hLine(99, 0, 1, ink); },
                  {}},
        tDrawCase{"hLine of length 0 draws nothing", [](cView* v) { v->hLine(3, 3, 0, ink); }, {}},
        tDrawCase{"vLine down the view stops one pixel short",
                  [](cView* v) { v->vLine(0, 0, 50, ink); }, rectPixels(110, 120, 110, 168)},
        tDrawCase{"vLine from above keeps its length", [](cView* v) { v->vLine(4, -8, 3, ink); },
                  rectPixels(114, 120, 114, 122)},
        tDrawCase{"vLine right of the view draws nothing", [](cView* v) { v->vLine(100, 0, 5, ink); }, {}},
        tDrawCase{"frameRect around the extent lacks its bottom-right pixel",
                  [](cView* v) { v->frameRect(0, 0, 99, 49, ink); },
                  (rectPixels(110, 120, 209, 169) - rectPixels(111, 121, 208, 168)) - tPixels{{209, 169}}},
        tDrawCase{"frameRect inside is whole", [](cView* v) { v->frameRect(2, 2, 6, 5, ink); },
                  rectPixels(112, 122, 116, 125) - rectPixels(113, 123, 115, 124)}));

// A view that sticks out of its owner: built at (150, 140) in the owner, extent
// (99, 49), so it would cover screen (250, 240) to (349, 289); the owner ends at (299, 249).
INSTANTIATE_TEST_SUITE_P(
    OwnerClip, DrawClip,
    testing::Values(
        tDrawCase{"fillRect is cut at the owner",
                  [](cView* v) {
                      // Moves the view after it was inserted: 100 + 150 = 250 across and 100 + 140
                      // = 240 down. Of the 100 x 50 pixels asked for, the owner leaves columns 250
                      // to 299 and rows 240 to 249.
                      v->originX = 150;
                      v->originY = 140;
                      v->fillRect(0, 0, 99, 49, ink);
                  },
                  rectPixels(250, 240, 299, 249)},
        tDrawCase{"hLine is cut one short of the owner's last column",
                  [](cView* v) {
                      // Uncut, 99 pixels from column 250 would end at 348. A cut line stops one
                      // short of the last column, so it ends at 298 although the owner reaches
                      // 299.
                      v->originX = 150;
                      v->originY = 140;
                      v->hLine(0, 0, 99, ink);
                  },
                  rectPixels(250, 240, 298, 240)},
        tDrawCase{"vLine past the owner's bottom",
                  [](cView* v) {
                      // The same rule downwards: 40 rows from 240 would end at 279, the owner's
                      // last row is 249, and the line stops at 248.
                      v->originX = 150;
                      v->originY = 140;
                      v->vLine(0, 0, 40, ink);
                  },
                  rectPixels(250, 240, 250, 248)},
        tDrawCase{"nothing below the owner",
                  [](cView* v) {
                      // Row 15 of the view is screen row 240 + 15 = 255, already below the owner's
                      // last row, 249.
                      v->originX = 150;
                      v->originY = 140;
                      v->fillRect(0, 15, 99, 49, ink);
                  },
                  {}}));

// Expected sets are in screen coordinates, so picture pixel (x, y) drawn at the view's origin is
// (110 + x, 120 + y).
INSTANTIATE_TEST_SUITE_P(
    Pictures, DrawClip,
    testing::Values(
        // rg.bmp: row 0 red red green green, row 1 (0) red green (0).
        tDrawCase{"drawImage leaves the 0 pixels", [](cView* v) {
                      // The two 0 pixels in row 1 would land on (110, 121) and (113, 121), which
                      // must keep the paper colour.
                      std::unique_ptr<cImage> p(picture("IMAGES\\rg.bmp"));
                      v->drawImage(0, 0, 3, 1, p.get());
                  },
                  rectPixels(110, 120, 113, 120) + tPixels{{111, 121}, {112, 121}}},
        tDrawCase{"drawImage of an all-0 picture changes nothing", [](cView* v) {
                      std::unique_ptr<cImage> p(picture("IMAGES\\clear.bmp"));
                      v->drawImage(0, 0, 2, 2, p.get());
                  },
                  {}},
        tDrawCase{"copyImage writes the 0 pixels too", [](cView* v) {
                      // The same picture and rectangle as in the first case, but all eight pixels
                      // change, since black differs from the paper.
                      std::unique_ptr<cImage> p(picture("IMAGES\\rg.bmp"));
                      v->copyImage(0, 0, 3, 1, p.get());
                  },
                  rectPixels(110, 120, 113, 121)},
        tDrawCase{"drawImage off the left edge shifts the source", [](cView* v) {
                      // Two columns are cut off, so source column 2 lands on screen column 110.
                      // Column 3 of row 1 is 0, which leaves (111, 121) untouched.
                      std::unique_ptr<cImage> p(picture("IMAGES\\rg.bmp"));
                      v->drawImage(-2, 0, 1, 1, p.get());  // columns 2 and 3: green green / green (0)
                  },
                  tPixels{{110, 120}, {111, 120}, {110, 121}}},
        tDrawCase{"drawImage wholly right of the view draws nothing", [](cView* v) {
                      // The view's last column is 99, so a picture starting at 100 has no column
                      // inside it.
                      std::unique_ptr<cImage> p(picture("IMAGES\\rg.bmp"));
                      v->drawImage(100, 0, 103, 1, p.get());
                  },
                  {}},
        tDrawCase{"copyImagePart cut at the view's right edge", [](cView* v) {
                      // The rectangle is the picture's full 20 x 10, but only view columns 95 to
                      // 99 and rows 47 to 49 exist, which leaves 5 x 3 pixels.
                      std::unique_ptr<cImage> p(picture("IMAGES\\big.bmp"));
                      v->copyImagePart(95, 47, 114, 56, 0, 0, p.get());
                  },
                  rectPixels(205, 167, 209, 169)}));

TEST_F(Draw, PicturesKeepTheirPixelsAndSourceOffsets) {
    std::unique_ptr<cImage> big(picture("IMAGES\\big.bmp"));
    // In the order of palette indices 1 to 3, so source pixel (x, y) of big.bmp has colours[(x +
    // y) % 3].
    const uint16_t colours[3] = {red, green, blue};
    // The last two numbers are the source offset: column 3, row 1. View pixel (0, 0) therefore
    // shows source (3, 1), and (3 + 1) % 3 = 1 is green.
    view->drawImagePart(0, 0, 4, 2, 3, 1, big.get());
    for (int y = 0; y <= 2; ++y)
        for (int x = 0; x <= 4; ++x)
            EXPECT_EQ(bufferAt(110 + x, 120 + y), colours[(x + 3 + y + 1) % 3]) << x << "," << y;
    // Off the top: the source row moves on by as much as the rectangle is cut.
    clearBuffer(paper);
    // Two rows lie above the view, so its row 0 shows source row 2, which is blue at column 0.
    view->copyImagePart(0, -2, 4, 2, 0, 0, big.get());
    EXPECT_EQ(bufferAt(110, 120), colours[(0 + 2) % 3]);
    // Row 119 is still inside the owner, so it is the view's own top edge that has to stop the
    // copy.
    EXPECT_EQ(bufferAt(110, 119), paper);
}

// Drawing goes to the screen buffer only; the monitor keeps its 0 until a frame is presented.
TEST_F(Draw, NothingIsPresented) {
    view->fillRect(0, 0, 99, 49, ink);
    EXPECT_EQ(monitorAt(110, 120), 0);
}

struct tTintCase {
    uint16_t before, after;
};
std::ostream& operator<<(std::ostream& os, const tTintCase& c) {
    return os << std::hex << "0x" << c.before << " -> 0x" << c.after;
}

class DrawTint : public Draw, public testing::WithParamInterface<tTintCase> {};

// The rectangle reaches past the view on all sides, so the test checks the clipping as well as the
// colour. Two opposite corners must be tinted and their neighbours just outside must not.
TEST_P(DrawTint, WindowGlassOverAColour) {
    clearBuffer(GetParam().before);
    view->tintRect(-3, -3, 200, 200, 0x001F, 40);
    EXPECT_EQ(bufferAt(110, 120), GetParam().after);
    EXPECT_EQ(bufferAt(209, 169), GetParam().after);
    // All 5000 pixels must have exactly the expected value, so one that is skipped or tinted twice
    // fails the test.
    EXPECT_EQ(countColour(cRect(110, 120, 209, 169), GetParam().after), 100 * 50);
    EXPECT_EQ(bufferAt(109, 120), GetParam().before);
    EXPECT_EQ(bufferAt(210, 169), GetParam().before);
}

// The values are 5-6-5. White, 0xFFFF, has parts 31, 63, 31 and becomes 23, 48, 27, which is
// 0xBE1B; black gains only blue, 0 to 4.
INSTANTIATE_TEST_SUITE_P(Colours, DrawTint,
                         testing::Values(tTintCase{0x0000, 0x0004}, tTintCase{0xFFFF, 0xBE1B},
                                         tTintCase{0xF800, 0xB804}, tTintCase{0x8410, 0x632C}));

// One position for the 3 x 4 letter 'a', and whether it should be drawn there.
struct tCharCase {
    const char* name;
    int viewBottom;  // the view is built at (10, 20) to (109, viewBottom) in the owner
    int x, y;
    bool drawn;
};
std::ostream& operator<<(std::ostream& os, const tCharCase& c) { return os << c.name; }

class DrawChar : public Draw, public testing::WithParamInterface<tCharCase> {};

TEST_P(DrawChar, TheCellMustFitTheHeightAndStartInside) {
    const tCharCase& c = GetParam();
    // Sets the height directly on the view already in the tree: 69 gives extentY 49 as in the
    // fixture, and 220 gives 200, taller than the owner.
    view->extentY = c.viewBottom - 20;
    tBlockFont f;
    // The return value is the glyph that was drawn, or null if the character was refused; the test
    // checks it together with the pixels.
    cGlyph* g = view->writeChar(c.x, c.y, 'a', &f.font, ink);
    EXPECT_EQ(g != nullptr, c.drawn);
    if (c.drawn) {
        EXPECT_EQ(g, f.font.glyphs['a']);
        // The whole 3 x 4 block is expected even when x is 99, where two of its columns lie to the
        // right of the view.
        EXPECT_TRUE(changed() == rectPixels(110 + c.x, 120 + c.y, 112 + c.x, 123 + c.y));
    } else {
        EXPECT_TRUE(changed().empty());
    }
}

// Font height 4; the view's extentY is viewBottom - 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawChar,
    testing::Values(tCharCase{"y + height = extentY draws", 69, 0, 45, true},
                    tCharCase{"y + height = extentY + 1 does not", 69, 0, 46, false},
                    tCharCase{"the last column of the view may start a character", 69, 99, 0, true},
                    tCharCase{"one column further does not", 69, 100, 0, false},
                    tCharCase{"negative x", 69, -1, 0, false}, tCharCase{"negative y", 69, 0, -1, false},
                    // The view is tall enough (extentY 200), the owner (extentY 149) is not at
                    // view row 126: 20 + 126 + 4 = 150 > 149.
                    tCharCase{"the owner's height counts too", 220, 0, 126, false},
                    tCharCase{"and fits one row higher", 220, 0, 125, true}));

TEST_F(Draw, ACharacterStartingInsideIsDrawnWholeBeyondViewAndOwner) {
    // The owner ends at screen column 299; a character at its last column sticks out.
    view->originX = 120;
    // The view now starts at screen column 100 + 120 = 220, and 220 + 79 = 299 is also the owner's
    // last column.
    view->extentX = 79;  // the view's last column is the owner's
    tBlockFont f;
    // Only the starting column has to be inside. The glyph is 3 wide, so it covers 299 to 301, two
    // columns past both the view and the owner.
    ASSERT_NE(view->writeChar(79, 0, 'a', &f.font, ink), nullptr);
    EXPECT_TRUE(changed() == rectPixels(299, 120, 301, 123));
}

TEST_F(Draw, ACharacterIsCutOnlyByTheScreenEdge) {
    // Only two columns wide, at the right edge of the 800-pixel screen. The desktop takes it over
    // through insert, so the test does not delete it.
    auto* edge = new cView(798, 10, 799, 29);
    desktop->insert(edge);
    clearBuffer(paper);
    tBlockFont f;
    ASSERT_NE(edge->writeChar(0, 0, 'a', &f.font, ink), nullptr);
    // The glyph's third column would be 800. Written without a cut it would wrap to column 0 of
    // the next row, which changed() would report.
    EXPECT_TRUE(changed() == rectPixels(798, 10, 799, 13));
}

TEST_F(Draw, AMissingCodeDrawsTheCodeZeroGlyphAndNoFontDrawsNothing) {
    tBlockFont f;
    // 'b' has no glyph, so code 0 is drawn and returned. It is 2 wide but has ink only on the
    // left, hence the single column at 110.
    cGlyph* g = view->writeChar(0, 0, 'b', &f.font, ink);
    EXPECT_EQ(g, f.font.glyphs[0]);
    EXPECT_TRUE(changed() == rectPixels(110, 120, 110, 123));
    EXPECT_EQ(view->writeChar(0, 0, 'a', nullptr, ink), nullptr);
    f.font.glyphs[0]->width = 2;
    // Removes the fallback as well. The slot has to be set to null afterwards, because the
    // tBlockFont destructor deletes whatever it still finds there.
    delete[] f.font.glyphs[0]->bitmap;
    delete f.font.glyphs[0];
    f.font.glyphs[0] = nullptr;
    // With neither the glyph nor the fallback there is nothing to draw, and the result is null.
    EXPECT_EQ(view->writeChar(0, 0, 'b', &f.font, ink), nullptr);
}

TEST_F(Draw, AnUnderlinedFontGetsALineInTheLastRowAsWideAsEachGlyph) {
    tBlockFont plain;
    // The bitmaps are those of the plain font, so any line under the text comes from writeText
    // acting on the style.
    tBlockFont underlined(fsUnderlined);
    // Code 0 has ink in its left column only: the underline shows on its right column.
    view->writeText(0, 0, "bb", &plain.font, ink);
    EXPECT_TRUE(changed() == rectPixels(110, 120, 110, 123) + rectPixels(112, 120, 112, 123));
    clearBuffer(paper);
    // Row 123 is the last of the four. The line spans both 2-wide glyphs, 110 to 113, so columns
    // 111 and 113 have ink in that row alone.
    view->writeText(0, 0, "bb", &underlined.font, ink);
    EXPECT_TRUE(changed() ==
                rectPixels(110, 120, 110, 123) + rectPixels(112, 120, 112, 123) + rectPixels(110, 123, 113, 123));
}

TEST_F(Draw, WriteTextPlacesCharactersByTheirWidths) {
    tBlockFont f;
    // 'a' is 3 wide and the fallback for 'b' is 2 wide, so the three characters start at 110, 113
    // and 115.
    view->writeText(0, 0, "aba", &f.font, ink);
    EXPECT_TRUE(changed() == rectPixels(110, 120, 112, 123) + rectPixels(113, 120, 113, 123) +
                                 rectPixels(115, 120, 117, 123));
    clearBuffer(paper);
    // A character off the left edge is not drawn but takes its room.
    view->writeText(-3, 0, "aa", &f.font, ink);
    EXPECT_TRUE(changed() == rectPixels(110, 120, 112, 123));
    clearBuffer(paper);
    // A null and an empty string both draw nothing; the one check below covers the two calls.
    view->writeText(0, 0, nullptr, &f.font, ink);
    view->writeText(0, 0, "", &f.font, ink);
    EXPECT_TRUE(changed().empty());
}

TEST_F(Draw, ARootOtherThanTheDesktopNeverWritesPastTheBuffer) {
    // A view with no owner is its own root: its rows are its own width long.
    cView loose(500, 500, 509, 509);
    // The view is 10 x 10 and its position, 500, does not matter for a root. Its ten rows of 10
    // pixels follow one another from the start of the buffer, so they show as 100 pixels in screen
    // row 0.
    loose.fillRect(0, 0, 100, 100, ink);
    EXPECT_TRUE(changed() == rectPixels(0, 0, 99, 0));
    // Roots larger than the screen are cut to what the buffer holds.
    struct tCase {
        int right, bottom;
        size_t written;
    };
    // The buffer holds 480000 pixels. The first root is cut to 600 of its 5001 rows. The second is
    // one row of 2000, which runs over two and a half screen rows. The third has rows of 5000, so
    // 96 of them fill the buffer exactly.
    for (tCase c : {tCase{799, 5000, 800u * 600u}, tCase{1999, 0, 2000u}, tCase{4999, 4999, 5000u * 96u}}) {
        clearBuffer(paper);
        cView huge(0, 0, c.right, c.bottom);
        huge.fillRect(0, 0, c.right, c.bottom, ink);
        // The lines along the last row and the last column must be cut like the fill, and so may
        // not add to the number of written pixels.
        huge.hLine(0, c.bottom, c.right + 1, ink);
        huge.vLine(c.right, 0, c.bottom + 1, ink);
        // Counts what is still paper and subtracts it from the total, as the rows of such a root
        // do not line up with the screen's.
        const int unchanged = countColour(cRect(0, 0, 799, 599), paper);
        EXPECT_EQ(800u * 600u - static_cast<size_t>(unchanged), c.written) << c.right << "," << c.bottom;
    }
}

}  // namespace
