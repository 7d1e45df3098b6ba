// The ink runs of the registry's glyphs: the runs each bitmap gives, the
// code-0 fallback, fonts outside the registry, and runs that go with freeFonts.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/object.h"
#include "graphics/font.h"
#include "support/fixtures.h"

namespace {

// Fonts are built by hand in memory, and the runs that glyphInk reports for them are compared with
// expected row, column and length triples. A test fills glyph slots through makeGlyph or
// glyphFromRows, hands the font to addFont, asks fontInk for the font's table and glyphInk for one
// code, and flattens the answer with runsOf. The addFont step has to come before fontInk, which
// answers null for a font the registry does not hold. The registry is state shared by the whole
// program, so the fixture empties it before and after each test.
struct tRun {
    int row, column, length;
    bool operator==(const tRun&) const = default;
};
// The test library finds this by argument lookup, so it has to stay in the namespace of tRun; a
// mismatch then prints triples instead of raw bytes.
void PrintTo(const tRun& r, std::ostream* os) { *os << "{" << r.row << ", " << r.column << ", " << r.length << "}"; }

// Copies the runs into plain ints, so the result stays usable after the ink is gone. A null ink
// and an ink with no runs both come out empty, so tests that must tell them apart check the
// pointer first.
std::vector<tRun> runsOf(const cGlyphInk* ink) {
    std::vector<tRun> out;
    if (!ink) return out;
    for (int32_t i = 0; i < ink->count; ++i)
        out.push_back({ink->runs[i].row, ink->runs[i].column, ink->runs[i].length});
    return out;
}

// A glyph as the registry keeps it; byte(r, c) gives each bitmap byte.
cGlyph* makeGlyph(int16_t width, int16_t height, const std::function<uint8_t(int, int)>& byte) {
    auto* g = new cGlyph;
    g->width = width;
    // One byte per pixel, rows top to bottom with no padding: at width 3, row 2, column 1 is byte
    // 2 * 3 + 1 = 7. The glyph does not store its height, so the font's height must equal the
    // number of rows filled here.
    g->bitmap = new uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) g->bitmap[static_cast<size_t>(r) * width + c] = byte(r, c);
    return g;
}

// The first row sets the width, and the same count of characters is read from the other rows, so
// none may be shorter than the first. An empty list gives width 0.
cGlyph* glyphFromRows(const std::vector<std::string>& rows) {
    // '#' is ink 1, '*' ink 0xFF, '+' ink 0x80; anything else is transparent.
    const auto width = static_cast<int16_t>(rows.empty() ? 0 : rows[0].size());
    return makeGlyph(width, static_cast<int16_t>(rows.size()), [&](int r, int c) -> uint8_t {
        switch (rows[r][c]) {
            case '#': return 1;
            case '*': return 0xFF;
            case '+': return 0x80;
            default: return 0;
        }
    });
}

// The new font belongs to the caller until addFont; from then on freeFonts disposes of it.
cFont* makeFont(const char* face, int16_t height) {
    auto* f = new cFont;
    f->name = newString(face);
    f->height = height;
    return f;
}

class InkRuns : public testing::Test {
protected:
    void SetUp() override { freeFonts(); }
    void TearDown() override { freeFonts(); }
};

struct tRunCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<tRun> runs;
};

// A run stops at the row's edge even when the next row starts with ink: "full" is two runs of 3,
// not one of 6. In "#..#" the gap splits the row into {0, 0, 1} and {0, 3, 1}. The 300-pixel row
// needs a length that does not wrap at 256.
TEST_F(InkRuns, EachRowsStretchesOfInkLeftToRight) {
    const std::vector<tRunCase> cases = {
        {"empty", {"....", "....", "...."}, {}},
        {"full", {"###", "###"}, {{0, 0, 3}, {1, 0, 3}}},
        {"diagonal", {"#..", ".#.", "..#"}, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}},
        {"both ends of a row", {"#..#", "####", "...."}, {{0, 0, 1}, {0, 3, 1}, {1, 0, 4}}},
        {"one column", {"#", ".", "#"}, {{0, 0, 1}, {2, 0, 1}}},
        {"past the first eight", {"........#", "#.......#"}, {{0, 8, 1}, {1, 0, 1}, {1, 8, 1}}},
        {"any non-zero byte is ink", {"*+#.*", "..+.."}, {{0, 0, 3}, {0, 4, 1}, {1, 2, 1}}},
        {"alternating", {"#.#.#.#"}, {{0, 0, 1}, {0, 2, 1}, {0, 4, 1}, {0, 6, 1}}},
        {"wide", {std::string(10, '#') + std::string(50, '.') + std::string(10, '#')}, {{0, 0, 10}, {0, 60, 10}}},
        {"wider than a byte counts", {std::string(300, '#')}, {{0, 0, 300}}},
    };
    for (const tRunCase& c : cases) {
        // The height comes from the picture's row count, so the bitmap and the font agree on where
        // the glyph ends.
        cFont* font = makeFont("Runs", static_cast<int16_t>(c.rows.size()));
        font->glyphs['a'] = glyphFromRows(c.rows);
        addFont(font);
        const cGlyphInk* ink = glyphInk(fontInk(font), 'a');
        ASSERT_NE(ink, nullptr) << c.name;
        // The ink refers to the registry's own glyph, not to a copy of it.
        EXPECT_EQ(ink->glyph, font->glyphs['a']) << c.name;
        EXPECT_EQ(runsOf(ink), c.runs) << c.name;
        // The cases share one face name, so each font must leave the registry before the next is
        // added; the ink pointer is dead from here on.
        freeFonts();
    }
}

TEST_F(InkRuns, RowsOfAFontTallerThanAByteCounts) {
    cFont* font = makeFont("Tall", 300);
    // Puts one pixel in each row, stepping right and wrapping after three: row 299 has it in
    // column 299 % 3 = 2, so the last run is {299, 2, 1}. A row number kept in eight bits would
    // fail from row 256.
    font->glyphs['a'] = makeGlyph(3, 300, [](int r, int c) { return r % 3 == c ? 1 : 0; });
    addFont(font);
    const std::vector<tRun> runs = runsOf(glyphInk(fontInk(font), 'a'));
    // Stops the test here on a wrong count, since the loop below indexes 300 entries.
    ASSERT_EQ(runs.size(), 300u);
    for (int r = 0; r < 300; ++r) EXPECT_EQ(runs[r], (tRun{r, r % 3, 1}));
}

// A glyph that exists but shows nothing still has an ink entry, with a count of 0. Null is kept
// for a code that finds no glyph at all.
TEST_F(InkRuns, GlyphsWithoutInkHaveNoRuns) {
    cFont* font = makeFont("Blank", 4);
    font->glyphs['a'] = new cGlyph{5, nullptr};  // no bitmap
    font->glyphs['b'] = new cGlyph{0, nullptr};  // no width
    font->glyphs['c'] = glyphFromRows({".....", ".....", ".....", "....."});
    addFont(font);
    for (uint8_t code : {'a', 'b', 'c'}) {
        const cGlyphInk* ink = glyphInk(fontInk(font), code);
        ASSERT_NE(ink, nullptr) << code;
        EXPECT_EQ(ink->glyph, font->glyphs[code]) << code;
        EXPECT_EQ(ink->count, 0) << code;
    }
}

TEST_F(InkRuns, ACodeTheFontLacksGetsTheRunsOfCodeZero) {
    cFont* font = makeFont("Fallback", 2);
    font->glyphs['a'] = glyphFromRows({"##", ".."});
    font->glyphs[0] = glyphFromRows({"#.", ".#"});
    addFont(font);
    cFontInk* ink = fontInk(font);
    const cGlyphInk* missing = glyphInk(ink, 'z');
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->glyph, font->glyphs[0]);
    // The fallback is the very entry of code 0, not a second one with equal runs.
    EXPECT_EQ(missing, glyphInk(ink, 0));
    EXPECT_EQ(runsOf(missing), (std::vector<tRun>{{0, 0, 1}, {1, 1, 1}}));
    EXPECT_EQ(runsOf(glyphInk(ink, 'a')), (std::vector<tRun>{{0, 0, 2}}));

    // Without a code-0 glyph a missing code has nothing, as fontGlyph has.
    cFont* bare = makeFont("Bare", 2);
    bare->glyphs['a'] = glyphFromRows({"##", ".."});
    addFont(bare);
    EXPECT_EQ(glyphInk(fontInk(bare), 'z'), nullptr);
    EXPECT_EQ(glyphInk(nullptr, 'a'), nullptr);
}

TEST_F(InkRuns, AGlyphPutInThePlaceOfAnotherGetsRunsOfItsOwn) {
    cFont* font = makeFont("Swap", 2);
    font->glyphs['a'] = glyphFromRows({"##", "##"});
    addFont(font);
    // The table is fetched once and used on both sides of the swap, so it has to notice by itself
    // that the slot holds another glyph.
    cFontInk* ink = fontInk(font);
    EXPECT_EQ(runsOf(glyphInk(ink, 'a')), (std::vector<tRun>{{0, 0, 2}, {1, 0, 2}}));
    cGlyph* old = font->glyphs['a'];
    // The new glyph is made while the old one is still allocated, so their addresses are sure to
    // differ. The old one is freed by hand because the font no longer points to it.
    font->glyphs['a'] = glyphFromRows({".#", ".."});
    delete[] old->bitmap;
    delete old;
    EXPECT_EQ(runsOf(glyphInk(ink, 'a')), (std::vector<tRun>{{0, 1, 1}}));
}

TEST_F(InkRuns, OnlyFontsOfTheRegistryHaveRuns) {
    EXPECT_EQ(fontInk(nullptr), nullptr);
    cFont* outside = makeFont("Outside", 2);
    outside->glyphs['a'] = glyphFromRows({"##", ".."});
    EXPECT_EQ(fontInk(outside), nullptr);

    cFont* first = makeFont("First", 2);
    cFont* second = makeFont("Second", 2);
    addFont(first);
    addFont(second);
    // Each font its own table, asked for in any order.
    cFontInk* secondInk = fontInk(second);
    cFontInk* firstInk = fontInk(first);
    EXPECT_NE(firstInk, nullptr);
    EXPECT_NE(secondInk, nullptr);
    EXPECT_NE(firstInk, secondInk);
    // Asking again gives the same table, even after another font's table was asked for in between.
    EXPECT_EQ(fontInk(second), secondInk);
    EXPECT_EQ(fontInk(outside), nullptr);
    // This font never entered the registry, so the freeFonts in TearDown would not reach it.
    fixture::releaseFont(outside);
}

TEST_F(InkRuns, FreedFontsTakeTheirRunsWithThem) {
    cFont* before = makeFont("Reload", 2);
    before->glyphs['a'] = glyphFromRows({"##", "##"});
    addFont(before);
    EXPECT_EQ(runsOf(glyphInk(fontInk(before), 'a')), (std::vector<tRun>{{0, 0, 2}, {1, 0, 2}}));
    freeFonts();
    EXPECT_EQ(firstFont(), nullptr);

    // Made at once after the free, the new font and glyph usually take the
    // addresses of the old ones; they must get runs of their own all the same.
    cFont* after = makeFont("Reload", 2);
    after->glyphs['a'] = glyphFromRows({"#.", ".#"});
    // Even at a reused address the font must not find the table of the freed one; it counts only
    // once it is added.
    EXPECT_EQ(fontInk(after), nullptr);
    addFont(after);
    EXPECT_EQ(runsOf(glyphInk(fontInk(after), 'a')), (std::vector<tRun>{{0, 0, 1}, {1, 1, 1}}));
}

}  // namespace
