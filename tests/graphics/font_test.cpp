// The font registry: reading .sft members, the underlined copies, lookup with
// the code-0 fallback, measuring, and drawing cut at the buffer's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/headless/headless.h"
#include "support/cases.h"
#include "support/fixtures.h"

namespace {

using tGlyphs = std::vector<std::pair<uint8_t, std::vector<std::string>>>;

// The four fonts the display loads, with one small glyph each.
std::vector<fixture::tMember> standardFonts() {
    // Builds font members in memory, loads them, and checks the linked list they end up in, the
    // lookups and widths that read from it, and the pixels drawText leaves in the screen buffer.
    // Member bytes come from fixture::sft or, for damaged fonts, from header and record; loadOne
    // wraps them in an archive and returns the font as read, whose next is the underlined copy.
    // The list behind firstFont() outlasts a test body, so the registry fixtures free it in
    // TearDown. The drawing fixtures start the headless platform, open the display and fill the
    // buffer, in that order, then judge by counting pixels of one colour.
    return {
        {"FONTS\\bgoth25b.sft", fixture::sft("Bank Gothic", 2, 25, {})},
        {"FONTS\\sanss11.sft", fixture::sft("Sans Serif", 0, 11, {})},
        {"FONTS\\sanssb11.sft", fixture::sft("Sans Serif", 2, 11, {})},
        {"FONTS\\system16.sft", fixture::sft("System", 0, 16, {})},
    };
}

// What identifies a font in the registry, held by value so that a whole list compares in one
// EXPECT_EQ and can still be printed after the fonts are freed.
struct tFontKey {
    std::string name;
    int16_t height;
    uint8_t style;
    bool operator==(const tFontKey&) const = default;
};
// GoogleTest finds PrintTo by argument lookup and uses it in failure messages. The style goes
// through int because a uint8_t would be streamed as a character.
void PrintTo(const tFontKey& k, std::ostream* os) {
    *os << "\"" << k.name << "\" " << k.height << " style " << int(k.style);
}

// Follows next from the head, so the result keeps the list's order and an empty registry gives an
// empty vector.
std::vector<tFontKey> registry() {
    std::vector<tFontKey> keys;
    for (cFont* f = firstFont(); f; f = f->next) keys.push_back({f->name, f->height, f->style});
    return keys;
}

// Loads one member as a font.
cFont* loadOne(const std::string& bytes) {
    // The archive object lives only until the return, while callers go on using the font: name and
    // bitmaps must have been taken out of the member by then.
    fixture::tArchive archive({{"FONTS\\test.sft", bytes}});
    return loadFont("FONTS\\test.sft");
}

class FontRegistry : public testing::Test {
protected:
    // Tests here expect a freshly loaded font to be the first in the list, which holds only if the
    // test before left nothing registered.
    void TearDown() override { freeFonts(); }
};

TEST_F(FontRegistry, EightFontsInLoadOrderWithTheirUnderlinedCopies) {
    fixture::tArchive archive(standardFonts());
    loadFonts();
    // Each member gives two neighbours: the style as read, then the same with the underline bit 4
    // added, so 2 is followed by 6 and 0 by 4.
    const std::vector<tFontKey> expected = {
        {"Bank Gothic", 25, 2}, {"Bank Gothic", 25, 6}, {"Sans Serif", 11, 0}, {"Sans Serif", 11, 4},
        {"Sans Serif", 11, 2},  {"Sans Serif", 11, 6},  {"System", 16, 0},     {"System", 16, 4},
    };
    EXPECT_EQ(registry(), expected);
    // Loading again starts from an empty registry.
    loadFonts();
    EXPECT_EQ(registry(), expected);
    freeFonts();
    EXPECT_EQ(firstFont(), nullptr);
}

TEST_F(FontRegistry, LoadFontReturnsTheFontAsReadWithItsCopyBehind) {
    cFont* font = loadOne(fixture::sft("System", 0, 2, {{'A', {"#.", ".#"}}, {'B', {"###", "..."}}}));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font, firstFont());
    EXPECT_EQ(font->style, 0);
    cFont* copy = font->next;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->style, fsUnderlined);
    EXPECT_STREQ(copy->name, "System");
    // Compares addresses, not text: the copy has a name of its own, equal to the original's by the
    // line above.
    EXPECT_NE(copy->name, font->name);
    EXPECT_EQ(copy->height, 2);
    // A deep copy: own glyphs with the same bitmaps, untouched by the underline.
    for (uint8_t code : {uint8_t('A'), uint8_t('B')}) {
        ASSERT_NE(copy->glyphs[code], nullptr);
        EXPECT_NE(copy->glyphs[code], font->glyphs[code]);
        EXPECT_EQ(copy->glyphs[code]->width, font->glyphs[code]->width);
        // Bitmaps hold one byte a pixel and the height is 2, so 'A' has 2 * 2 = 4 bytes and 'B' 3
        // * 2 = 6.
        const int n = font->glyphs[code]->width * 2;
        EXPECT_TRUE(std::equal(font->glyphs[code]->bitmap, font->glyphs[code]->bitmap + n,
                               copy->glyphs[code]->bitmap));
    }
    EXPECT_EQ(copy->glyphs['C'], nullptr);
    // Rows follow one another without padding: "#." and ".#" become 1, 0, 0, 1, so the ink of the
    // second row is at 1 * 2 + 1 = 3.
    EXPECT_EQ(font->glyphs['A']->bitmap[0], 1);
    EXPECT_EQ(font->glyphs['A']->bitmap[1], 0);
    EXPECT_EQ(font->glyphs['A']->bitmap[3], 1);
}

struct tFindCase {
    tFontKey asked;
    bool found;
};
void PrintTo(const tFindCase& c, std::ostream* os) {
    PrintTo(c.asked, os);
    *os << (c.found ? " found" : " missed");
}

class FindFont : public testing::TestWithParam<tFindCase> {
protected:
    // The archive is needed only while loadFonts reads; the lookups in the test body work on the
    // registry alone.
    void SetUp() override {
        fixture::tArchive archive(standardFonts());
        loadFonts();
    }
    void TearDown() override { freeFonts(); }
};

TEST_P(FindFont, MatchesNameHeightAndStyleExactly) {
    const tFindCase& c = GetParam();
    cFont* font = findFont(c.asked.name.c_str(), c.asked.height, c.asked.style);
    // A miss has to be null; a font of a near size or style is not accepted in its place.
    if (!c.found) {
        EXPECT_EQ(font, nullptr);
        return;
    }
    ASSERT_NE(font, nullptr);
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas
    // into extra macro arguments.
    EXPECT_EQ((tFontKey{font->name, font->height, font->style}), c.asked);
}

// The misses are mostly one step away from a registered key: another letter case, height 15 for
// 16, a trailing space. Bank Gothic is stored with style 2, so 2 and its underlined 6 are found
// while the plain 0 is not.
INSTANTIATE_TEST_SUITE_P(Table, FindFont,
                         testing::Values(tFindCase{{"System", 16, 0}, true}, tFindCase{{"System", 16, 4}, true},
                                         tFindCase{{"system", 16, 0}, false}, tFindCase{{"System", 15, 0}, false},
                                         tFindCase{{"System", 16, 2}, false}, tFindCase{{"System ", 16, 0}, false},
                                         tFindCase{{"Bank Gothic", 25, 2}, true},
                                         tFindCase{{"Bank Gothic", 25, 0}, false},
                                         tFindCase{{"Bank Gothic", 25, 6}, true},
                                         tFindCase{{"Sans Serif", 11, 0}, true},
                                         tFindCase{{"Sans Serif", 11, 6}, true}, tFindCase{{"", 16, 0}, false}));

TEST_F(FontRegistry, UnderlinedLookupFindsTheCopyNotThePlainFace) {
    fixture::tArchive archive(standardFonts());
    loadFonts();
    cFont* plain = findFont("System", 16, 0);
    cFont* underlined = findFont("System", 16, 4);
    ASSERT_NE(plain, nullptr);
    // The copy stands directly behind its original, so the lookup must pass the plain face, equal
    // in name and height, and go on to the next entry.
    EXPECT_EQ(underlined, plain->next);
    EXPECT_EQ(findFont(nullptr, 16, 0), nullptr);
}

TEST_F(FontRegistry, CodeListedTwiceKeepsTheLaterGlyph) {
    // The two records for 'A' differ in width, 1 and 3, so the width alone tells which one was
    // kept. 'B' between them shows that replacing a glyph leaves its neighbours alone.
    cFont* font = loadOne(fixture::sft("T", 0, 1, {{'A', {"#"}}, {'B', {".."}}, {'A', {"#.#"}}}));
    ASSERT_NE(font->glyphs['A'], nullptr);
    EXPECT_EQ(font->glyphs['A']->width, 3);
    EXPECT_EQ(font->glyphs['A']->bitmap[1], 0);
    EXPECT_EQ(font->glyphs['A']->bitmap[2], 1);
    EXPECT_EQ(font->glyphs['B']->width, 2);
}

TEST_F(FontRegistry, MissingCodesFallBackToCodeZero) {
    // Code 0 is 3 wide and 'A' 2 wide, so "AZ" measures 2 + 3 = 5, with 'Z' taking the width of
    // code 0.
    cFont* font = loadOne(fixture::sft("T", 0, 1, {{0, {"###"}}, {'A', {"##"}}}));
    EXPECT_EQ(fontGlyph(font, 'A'), font->glyphs['A']);
    EXPECT_EQ(fontGlyph(font, 'Z'), font->glyphs[0]);
    EXPECT_EQ(fontGlyph(font, 0xFF), font->glyphs[0]);
    EXPECT_EQ(textWidth("AZ", font), 5);
    // Bytes above 0x7F have to index the glyph table as unsigned. Where char is signed, 0xE9 would
    // otherwise become -23 and point before the table. Two fallbacks of 3 give 6.
    EXPECT_EQ(textWidth("\xE9\xE9", font), 6);
    EXPECT_EQ(textWidth("", font), 0);
    EXPECT_EQ(textWidth(nullptr, font), 0);
    EXPECT_EQ(textWidth("AZ", nullptr), 0);
    EXPECT_EQ(fontGlyph(nullptr, 'A'), nullptr);
}

TEST_F(FontRegistry, WithoutCodeZeroAMissingCharacterTakesNoRoom) {
    cFont* font = loadOne(fixture::sft("T", 0, 1, {{'A', {"##"}}}));
    // With no code 0 to fall back on the glyph is null, and measuring has to skip it: "AZ" is 2 +
    // 0.
    EXPECT_EQ(fontGlyph(font, 'Z'), nullptr);
    EXPECT_EQ(textWidth("AZ", font), 2);
    EXPECT_EQ(textWidth("ZZZ", font), 0);
}

// ---- damaged members ----

std::string header(const std::string& face, uint8_t style, int16_t height) {
    std::string out;
    fixture::put8(out, static_cast<uint32_t>(face.size()));
    out += face;
    fixture::put8(out, style);
    fixture::put16(out, static_cast<uint16_t>(height));
    return out;
}

// Writes code, 16-bit width and bitmap without comparing width and bitmap size, so that a record
// can claim more or fewer bytes than it carries.
std::string record(uint8_t code, int16_t width, const std::string& bitmap) {
    std::string out;
    fixture::put8(out, code);
    fixture::put16(out, static_cast<uint16_t>(width));
    return out + bitmap;
}

struct tDamagedCase : testcases::tNamedCase {
    std::string bytes;
    std::string name;
    int16_t height;
    std::vector<std::pair<uint8_t, int16_t>> glyphs;  // code, width of what is kept
};

// Four inked bytes, exactly the bitmap of a glyph 2 wide and 2 high.
const std::string ink4(4, '\x01');

class DamagedFont : public testing::TestWithParam<tDamagedCase> {
protected:
    void TearDown() override { freeFonts(); }
};

TEST_P(DamagedFont, KeepsTheGlyphsReadSoFar) {
    const tDamagedCase& c = GetParam();
    cFont* font = loadOne(c.bytes);
    // Damage does not make loadFont fail: even an empty member yields a font, with an empty name
    // and height 0.
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->name, c.name.c_str());
    EXPECT_EQ(font->height, c.height);
    std::vector<std::pair<uint8_t, int16_t>> kept;
    // Codes are gathered in ascending order, so the expected lists must be sorted by code too: ' '
    // comes before 'A'.
    for (int code = 0; code < 256; ++code)
        if (font->glyphs[code]) kept.emplace_back(static_cast<uint8_t>(code), font->glyphs[code]->width);
    EXPECT_EQ(kept, c.glyphs);
    // The copy behind it holds the same glyphs.
    ASSERT_NE(font->next, nullptr);
    for (int code = 0; code < 256; ++code) EXPECT_EQ(font->next->glyphs[code] != nullptr, font->glyphs[code] != nullptr);
}

// Reading stops at the first record that does not fit. With height 20, 'A' needs 2 * 20 = 40 bytes
// but 11 are left, so nothing is kept. With height 1, 'A' takes 2 of its 4 bytes; the leftovers
// are then read as code 1 with a width made of 0x01 and 'B', far more than the 6 bytes behind it.
// The height is reported as stored even if no glyph can use it.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFont,
    testing::Values(
        tDamagedCase{"negative width", header("F", 0, 2) + record('A', 2, ink4) + record('B', -1, ink4), "F", 2,
                     {{'A', 2}}},
        tDamagedCase{"huge width", header("F", 0, 2) + record('A', 2, ink4) + record('B', 32767, ink4), "F", 2,
                     {{'A', 2}}},
        tDamagedCase{"most negative width", header("F", 0, 2) + record('B', -32768, ink4), "F", 2, {}},
        tDamagedCase{"height larger than the data", header("F", 0, 20) + record('A', 2, ink4) + record('B', 2, ink4),
                     "F", 20, {}},
        tDamagedCase{"height smaller than the data", header("F", 0, 1) + record('A', 2, ink4) + record('B', 2, ink4),
                     "F", 1, {{'A', 2}}},
        tDamagedCase{"huge height", header("F", 0, 32767) + record('A', 32767, ink4), "F", 32767, {}},
        tDamagedCase{"negative height", header("F", 0, -3) + record('A', 0, "") + record('B', 2, ink4), "F", -3, {}},
        tDamagedCase{"last bitmap one byte short",
                     header("F", 0, 2) + record('A', 2, ink4) + record('B', 2, ink4.substr(1)), "F", 2, {{'A', 2}}},
        tDamagedCase{"lone code byte at the end", header("F", 0, 2) + record('A', 2, ink4) + "C", "F", 2, {{'A', 2}}},
        tDamagedCase{"width cut in half", header("F", 0, 2) + record('A', 2, ink4) + "C\x01", "F", 2, {{'A', 2}}},
        tDamagedCase{"zero-width glyph is a glyph", header("F", 0, 2) + record(' ', 0, "") + record('A', 2, ink4),
                     "F", 2, {{' ', 0}, {'A', 2}}},
        tDamagedCase{"name longer than the member", std::string("\xFF" "abc"), "", 0, {}},
        tDamagedCase{"empty member", "", "", 0, {}},
        tDamagedCase{"no glyphs", header("Face", 2, 9), "Face", 9, {}}));

// ---- drawing into the screen buffer ----

class FontDrawing : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::start();
        fixture::tArchive archive(standardFonts());
        openDisplay(vmMode800);
        // A fatal failure in SetUp keeps the test body from running, so nothing below touches the
        // buffer without a graphics mode.
        ASSERT_TRUE(isGraphicsMode());
        std::fill(screenBuffer, screenBuffer + 800 * 600, background);
    }
    void TearDown() override { restoreTextMode(); }

    // The font joins the standard ones in the registry, so a test can use the returned pointer or
    // look it up by name.
    static cFont* load(const std::string& bytes) { return loadOne(bytes); }
    // Rows are 800 pixels apart. There is no range check: x must be 0 to 799 and y 0 to 599.
    static uint16_t at(int x, int y) { return screenBuffer[y * 800 + x]; }
    static long inked() { return std::count(screenBuffer, screenBuffer + 800 * 600, colour); }
    static bool untouched() { return inked() == 0; }

    // Two different values, neither of them 0, so that plain background, drawn ink and a stray
    // black pixel can be told apart.
    static constexpr uint16_t background = 0x1111;
    static constexpr uint16_t colour = 0xF81F;
};

// A text drawn with a small font, and what the buffer shows from (left, top):
// '#' the colour, '.' the background. Nowhere else is anything drawn.
struct tDrawCase : testcases::tNamedCase {
    int16_t height;
    tGlyphs glyphs;
    const char* text;
    int x, y;
    int left, top;
    // May be empty; then the test only checks that no ink is in the buffer.
    std::vector<std::string> picture;
};

// The parameter comes through WithParamInterface because FontDrawing already derives from
// testing::Test, and TestWithParam would bring in that base a second time.
class TextPixels : public FontDrawing, public testing::WithParamInterface<tDrawCase> {};

TEST_P(TextPixels, AreTheGlyphsInkSideBySide) {
    const tDrawCase& c = GetParam();
    cFont* font = load(fixture::sft("T", 0, c.height, c.glyphs));
    drawText(c.x, c.y, c.text, font, colour);
    long ink = 0;
    std::vector<std::string> shown;
    // Reads back a window as large as the expected picture and turns it into the same characters,
    // so a failure shows both pictures.
    for (size_t r = 0; r < c.picture.size(); ++r) {
        std::string row;
        for (size_t col = 0; col < c.picture[r].size(); ++col)
            row += at(c.left + static_cast<int>(col), c.top + static_cast<int>(r)) == colour ? '#' : '.';
        ink += std::count(c.picture[r].begin(), c.picture[r].end(), '#');
        shown.push_back(row);
    }
    EXPECT_EQ(shown, c.picture);
    // The ink of the whole buffer must equal the ink of the picture, so a pixel drawn outside the
    // window fails here.
    EXPECT_EQ(inked(), ink);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextPixels,
    testing::Values(
        // "A" at columns 10-11, "B" right after it at 12-14, both from row 20.
        tDrawCase{"ink takes the colour, transparent pixels leave the buffer", 2,
                  {{'A', {"#.", ".#"}}, {'B', {"###", "#.."}}}, "AB", 10, 20, 9, 19,
                  {".......", ".#.###.", "..##...", "......."}},
        tDrawCase{"a missing character is drawn as code 0", 1, {{0, {"#.#"}}, {'A', {"##"}}}, "ZA", 0, 0, 0, 0,
                  {"#.###.", "......"}},
        tDrawCase{"without any glyph nothing is drawn", 1, {{'A', {"##"}}}, "ZZZ", 0, 0, 0, 0, {}},
        tDrawCase{"a character without a glyph moves the pen by nothing", 1, {{'A', {"##"}}}, "ZA", 0, 0, 0, 0,
                  {"##.", "..."}},
        // 12 columns from 794: six fit, and nothing comes round on the next row.
        tDrawCase{"text running past the right edge does not wrap", 1, {{'X', {"###"}}}, "XXXX", 794, 10, 793, 10,
                  {".######", "......."}}));

TEST_F(FontDrawing, NothingForAMissingFontOrText) {
    // The font has an inked glyph for code 0, so any character that was drawn would leave a pixel.
    cFont* font = load(fixture::sft("T", 0, 1, {{0, {"#"}}}));
    drawText(0, 0, "", font, colour);
    drawText(0, 0, nullptr, font, colour);
    drawText(0, 0, "abc", nullptr, colour);
    drawText(0, 0, "abc", findFont("Nothing", 1, 0), colour);
    EXPECT_TRUE(untouched());
}

TEST_F(FontDrawing, UnderlinedCopyDrawsLikeThePlainFace) {
    load(fixture::sft("T", 0, 3, {{'A', {"#.#", ".#.", "..."}}}));
    drawText(0, 0, "AA", findFont("T", 3, 0), colour);
    // Four rows for a font 3 high: an underline drawn just below the glyphs would also show up as
    // a difference.
    std::vector<uint16_t> plain(screenBuffer, screenBuffer + 800 * 4);
    // Without clearing, the pixels of the first drawing would still be there and the comparison
    // would prove nothing.
    std::fill(screenBuffer, screenBuffer + 800 * 600, background);
    drawText(0, 0, "AA", findFont("T", 3, fsUnderlined), colour);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), screenBuffer));
    // 'A' has 3 inked pixels and is drawn twice.
    EXPECT_EQ(inked(), 6);  // no line along the last row
}

struct tEdgeCase {
    int x, y;
    long visible;        // pixels of the 4 x 4 block inside the buffer
    int firstX, firstY;  // a corner pixel that must be drawn
};
void PrintTo(const tEdgeCase& c, std::ostream* os) { *os << "block at (" << c.x << ", " << c.y << ")"; }

class TextAtTheEdges : public FontDrawing, public testing::WithParamInterface<tEdgeCase> {};

TEST_P(TextAtTheEdges, IsCutPixelByPixel) {
    const tEdgeCase& c = GetParam();
    // A solid block of 16 pixels, so the count of inked pixels is the area left after cutting.
    cFont* font = load(fixture::sft("T", 0, 4, {{'X', {"####", "####", "####", "####"}}}));
    drawText(c.x, c.y, "X", font, colour);
    EXPECT_EQ(inked(), c.visible);
    if (c.visible > 0) EXPECT_EQ(at(c.firstX, c.firstY), colour);
}

// At (-2, -3) columns 0 and 1 of row 0 remain, 2 x 1 = 2; at (798, 598) it is 2 x 2 = 4. Positions
// exactly one block or one screen away leave 0. At INT32_MAX - 1 adding the block's size would
// overflow an int, so clipping must not rely on that sum.
INSTANTIATE_TEST_SUITE_P(Table, TextAtTheEdges,
                         testing::Values(tEdgeCase{797, 10, 12, 799, 13}, tEdgeCase{10, 597, 12, 13, 599},
                                         tEdgeCase{798, 598, 4, 799, 599}, tEdgeCase{-2, -3, 2, 0, 0},
                                         tEdgeCase{-4, 0, 0, 0, 0}, tEdgeCase{800, 0, 0, 0, 0},
                                         tEdgeCase{0, 600, 0, 0, 0}, tEdgeCase{0, -4, 0, 0, 0},
                                         tEdgeCase{796, 596, 16, 799, 599},
                                         tEdgeCase{INT32_MAX - 1, INT32_MAX - 1, 0, 0, 0},
                                         tEdgeCase{INT32_MIN, INT32_MIN, 0, 0, 0}));

TEST_F(FontDrawing, LongTextMeasuresWithoutOverflow) {
    cFont* font = load(fixture::sft("T", 0, 1, {{'X', {std::string(32767, '.')}}}));
    const std::string text(70000, 'X');
    // 70000 * 32767 = 2293690000 exceeds INT32_MAX, 2147483647, so the width stops at that limit
    // instead of wrapping to a negative number.
    EXPECT_EQ(textWidth(text.c_str(), font), INT32_MAX);
    // The pen starts far left, crosses the screen and would pass INT32_MAX if it were advanced
    // over the whole text. The glyphs are transparent, so no ink may appear.
    drawText(-1000000, 0, text.c_str(), font, colour);
    EXPECT_TRUE(untouched());
}

}  // namespace
