// Text drawn from the ink runs of a registry font, pixel for pixel against the
// same font outside the registry (its runs worked out anew) and against the
// rule itself: glyphs of many shapes, cut at the root's right and bottom edges,
// and by drawText at every edge of the screen; and fonts freed and loaded
// again drawing their new ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "support/fixtures.h"
#include "ui/view.h"
#include "ui_support.h"

using namespace uitest;

namespace {

constexpr uint16_t paper = 0x0841;
constexpr uint16_t ink = 0xF00F;

struct tShape {
    const char* name;
    uint8_t code;
    int16_t width;
    bool bitmap;                             // false: the glyph has none
    std::function<uint8_t(int, int)> byte;  // (row, column)
};

// Shapes of a font 7 rows high. Code 0 is one of them, so that a code the
// font lacks draws it.
const std::vector<tShape>& shortShapes() {
    static const std::vector<tShape> shapes = {
        {"empty", 'e', 6, true, [](int, int) { return 0; }},
        {"full", 'f', 6, true, [](int, int) { return 1; }},
        {"diagonal", 0, 7, true, [](int r, int c) { return r == c ? 0xFF : 0; }},
        {"both ends", 'b', 9, true,
         [](int r, int c) { return c == 0 || c == 8 || (r == 3 && c > 2 && c < 6) ? 1 : 0; }},
        {"one column", 'o', 1, true, [](int r, int) { return r % 2 == 0 ? 0x80 : 0; }},
        {"past eight", 'p', 11, true, [](int r, int c) { return c >= 8 && r != 2 ? 1 : 0; }},
        {"speckled", 's', 13, true, [](int r, int c) { return (c * 5 + r * 3) % 4 == 0 ? 1 : 0; }},
        {"wide 70", 'w', 70, true, [](int r, int c) { return (r * 7 + c * 3) % 5 < 2 ? 1 : 0; }},
        {"wide 200", 'W', 200, true, [](int r, int c) { return (c + r) % 50 < 40 ? 1 : 0; }},
        {"zero width", 'z', 0, false, nullptr},
        {"no bitmap", 'n', 5, false, nullptr},
    };
    return shapes;
}

// Shapes of a font 300 rows high.
const std::vector<tShape>& tallShapes() {
    static const std::vector<tShape> shapes = {
        {"tall diagonal", 'd', 70, true, [](int r, int c) { return r % 70 == c ? 1 : 0; }},
        {"tall full", 'f', 3, true, [](int, int) { return 1; }},
        {"tall edges", 'e', 65, true, [](int r, int c) { return r % 3 == 0 && (c == 0 || c == 64) ? 1 : 0; }},
    };
    return shapes;
}

// A font as the registry keeps it (record, glyphs and bitmaps made with new,
// the name with newString).
cFont* buildFont(const char* face, uint8_t style, int16_t height, const std::vector<tShape>& shapes) {
    auto* font = new cFont;
    font->name = newString(face);
    font->style = style;
    font->height = height;
    for (const tShape& s : shapes) {
        auto* g = new cGlyph;
        g->width = s.width;
        if (s.bitmap) {
            g->bitmap = new uint8_t[static_cast<size_t>(s.width) * static_cast<size_t>(height)];
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < s.width; ++c) g->bitmap[static_cast<size_t>(r) * s.width + c] = s.byte(r, c);
        }
        font->glyphs[s.code] = g;
    }
    return font;
}

struct tFontRelease {
    void operator()(cFont* f) const { fixture::releaseFont(f); }
};
using tOwnFont = std::unique_ptr<cFont, tFontRelease>;

// The root of these tests: a view of its own, narrower than the screen and
// taller than the buffer can hold at its width, so that glyphs are cut both by
// its right edge (column 399) and by the buffer's last row (479999 / 400 = 1199).
constexpr int rootWidth = 400;
constexpr int rootRight = rootWidth - 1;
constexpr int rootBottom = 2000;
constexpr int bufferLastRow = 800 * 600 / rootWidth - 1;

// What writeText draws at the root, by its rule, over `out` (the buffer as
// it was): each character whose left column is inside the root and whose
// cell fits its height, ink byte by ink byte, cut at the root's right edge
// and the buffer's last row; the next character its glyph's width further.
std::vector<uint16_t> byTheRule(int x, int y, const std::string& text, const cFont* font, std::vector<uint16_t> out) {
    const bool rowFits = y >= 0 && y + font->height <= rootBottom;
    for (unsigned char code : text) {
        const cGlyph* g = fontGlyph(font, code);
        if (!g) continue;
        if (rowFits && x >= 0 && x <= rootRight && g->bitmap)
            for (int r = 0; r < font->height; ++r)
                for (int c = 0; c < g->width; ++c)
                    if (g->bitmap[r * g->width + c] && x + c <= rootRight && y + r <= bufferLastRow)
                        out[static_cast<size_t>(y + r) * rootWidth + x + c] = ink;
        x += g->width;
    }
    return out;
}

// What drawText draws, by its rule, over `out`: from (x, y) of the screen,
// each character with a glyph of some width inked byte by byte and cut at
// every edge of the screen, the next one its width further, until a
// character starts past the right edge.
std::vector<uint16_t> drawTextByTheRule(int x, int y, const std::string& text, const cFont* font,
                                        std::vector<uint16_t> out) {
    const int64_t w = screenWidth(), h = screenHeight();
    int64_t left = x;
    for (unsigned char code : text) {
        if (left >= w) break;
        const cGlyph* g = fontGlyph(font, code);
        if (!g || g->width <= 0) continue;
        if (g->bitmap)
            for (int64_t r = 0; r < font->height; ++r)
                for (int64_t c = 0; c < g->width; ++c) {
                    const int64_t px = left + c, py = y + r;
                    if (g->bitmap[r * g->width + c] && px >= 0 && px < w && py >= 0 && py < h)
                        out[static_cast<size_t>(py * w + px)] = ink;
                }
        left += g->width;
    }
    return out;
}

std::string firstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    if (at.first == a.end()) return "none";
    const auto i = at.first - a.begin();
    std::ostringstream os;
    os << "pixel (" << i % rootWidth << ", " << i / rootWidth << "): " << std::hex << *at.first << " against "
       << *at.second;
    return os.str();
}

using tDraw = std::function<void(cView*, int, int, const std::string&, const cFont*)>;

struct tOperation {
    const char* name;
    tDraw draw;
};
const std::vector<tOperation>& operations() {
    static const std::vector<tOperation> ops = {
        {"writeText", [](cView* v, int x, int y, const std::string& text,
                         const cFont* f) { v->writeText(x, y, text.c_str(), f, ink); }},
        // writeChar for each character, moving on by the glyph's width.
        {"writeChar", [](cView* v, int x, int y, const std::string& text, const cFont* f) {
             for (unsigned char code : text) {
                 const cGlyph* g = v->writeChar(x, y, code, f, ink);
                 if (!g) g = fontGlyph(f, code);
                 if (g) x += g->width;
             }
         }},
    };
    return ops;
}

class GlyphInk : public testing::Test {
protected:
    tScreen screen;
    cView* root = nullptr;
    std::vector<uint16_t> blank;  // the whole buffer in paper
    void SetUp() override {
        root = new cView(0, 0, rootRight, rootBottom);
        blank.assign(static_cast<size_t>(screenWidth()) * screenHeight(), paper);
    }
    void TearDown() override { destroy(root); }

    // The buffer after drawing on blank paper, into `out`.
    void drawn(const tOperation& op, int x, int y, const std::string& text, const cFont* font,
               std::vector<uint16_t>& out) {
        std::memcpy(screenBuffer, blank.data(), blank.size() * sizeof(uint16_t));
        op.draw(root, x, y, text, font);
        out.assign(screenBuffer, screenBuffer + blank.size());
    }
    std::vector<uint16_t> drawn(const tOperation& op, int x, int y, const std::string& text, const cFont* font) {
        std::vector<uint16_t> out;
        drawn(op, x, y, text, font, out);
        return out;
    }

    // Every shape alone and all of them in one text (with a code the font
    // lacks, drawn as code 0), at places cut by the right and bottom edges,
    // through both operations, plain and underlined: the registry's font draws
    // what the same font outside the registry draws, and, plain, what the rule says.
    void compareAt(const std::vector<tShape>& shapes, int16_t height, const std::vector<int>& xs,
                   const std::vector<int>& ys) {
        std::vector<std::pair<std::string, std::string>> texts;
        std::string all;
        for (const tShape& s : shapes) {
            if (s.code == 0) {
                texts.push_back({s.name, "?"});  // '?' is not in the font
                all += '?';
            } else {
                texts.push_back({s.name, std::string(1, static_cast<char>(s.code))});
                all += static_cast<char>(s.code);
            }
        }
        texts.push_back({"all shapes", all});
        int compared = 0;
        std::vector<uint16_t> fromRuns, fromOutside;
        for (uint8_t style : {uint8_t{0}, uint8_t{fsUnderlined}}) {
            cFont* registered = buildFont("Ink shapes", style, height, shapes);
            addFont(registered);
            const tOwnFont outside(buildFont("Ink shapes", style, height, shapes));
            ASSERT_NE(fontInk(registered), nullptr);
            ASSERT_EQ(fontInk(outside.get()), nullptr);
            for (const auto& [name, text] : texts)
                for (int y : ys)
                    for (int x : xs)
                        for (const tOperation& op : operations()) {
                            drawn(op, x, y, text, registered, fromRuns);
                            drawn(op, x, y, text, outside.get(), fromOutside);
                            const std::string where = std::string(name) + " by " + op.name + " at " +
                                                      std::to_string(x) + ", " + std::to_string(y) + " style " +
                                                      std::to_string(style);
                            EXPECT_TRUE(fromRuns == fromOutside)
                                << where << ": first difference " << firstDifference(fromRuns, fromOutside);
                            if (style == 0) {
                                const std::vector<uint16_t> rule = byTheRule(x, y, text, outside.get(), blank);
                                EXPECT_TRUE(fromRuns == rule)
                                    << where << ": first difference from the rule " << firstDifference(fromRuns, rule);
                            }
                            ++compared;
                        }
        }
        EXPECT_EQ(compared, 2 * static_cast<int>(texts.size() * ys.size() * xs.size() * operations().size()));
    }
};

TEST_F(GlyphInk, RunsDrawWhatTheBitmapsDrawCutAtTheEdges) {
    // x: off the left edge (the first character not drawn), the first column,
    // far enough in that the wide glyphs stick out, the last columns; y: the
    // top, the cell ending on the buffer's last row, cut to three rows, to
    // one, and below the buffer.
    const std::vector<int> xs = {-10, 0, 330, 396, 399};
    const std::vector<int> ys = {0, bufferLastRow - 6, bufferLastRow - 2, bufferLastRow, bufferLastRow + 1};
    compareAt(shortShapes(), 7, xs, ys);
}

TEST_F(GlyphInk, RunsOfAFontTallerThanAByteDrawWhatItsBitmapsDraw) {
    const std::vector<int> xs = {0, 335, 399};
    const std::vector<int> ys = {0, bufferLastRow - 299, bufferLastRow - 200, bufferLastRow, rootBottom - 300};
    compareAt(tallShapes(), 300, xs, ys);
}

TEST_F(GlyphInk, DrawTextDrawsWhatItsRuleSaysCutAtEveryEdgeOfTheScreen) {
    std::string all;
    for (const tShape& s : shortShapes()) all += s.code == 0 ? '?' : static_cast<char>(s.code);
    const std::vector<std::string> texts = {"f", "b", "W", "?", all};
    // Off the left and top edges in part and in full, inside, and cut by the
    // right and bottom edges.
    const std::vector<int> xs = {-300, -10, -3, 0, 330, 796, 799, 800};
    const std::vector<int> ys = {-7, -3, 0, 300, 597, 599, 600};
    const int w = screenWidth();
    int compared = 0;
    for (uint8_t style : {uint8_t{0}, uint8_t{fsUnderlined}}) {
        cFont* registered = buildFont("Ink shapes", style, 7, shortShapes());
        addFont(registered);
        const tOwnFont outside(buildFont("Ink shapes", style, 7, shortShapes()));
        for (const cFont* font : {static_cast<const cFont*>(registered), static_cast<const cFont*>(outside.get())})
            for (const std::string& text : texts)
                for (int y : ys)
                    for (int x : xs) {
                        std::memcpy(screenBuffer, blank.data(), blank.size() * sizeof(uint16_t));
                        drawText(x, y, text.c_str(), font, ink);
                        const std::vector<uint16_t> drawnNow(screenBuffer, screenBuffer + blank.size());
                        const std::vector<uint16_t> rule = drawTextByTheRule(x, y, text, font, blank);
                        const auto at = std::mismatch(drawnNow.begin(), drawnNow.end(), rule.begin()).first;
                        const auto i = at - drawnNow.begin();
                        EXPECT_TRUE(at == drawnNow.end())
                            << "\"" << text << "\" at " << x << ", " << y << " style " << int{style}
                            << (font == registered ? " (registry)" : " (outside)") << ": first difference at ("
                            << i % w << ", " << i / w << ")";
                        ++compared;
                    }
    }
    EXPECT_EQ(compared, 2 * 2 * static_cast<int>(texts.size() * ys.size() * xs.size()));
}

TEST_F(GlyphInk, FontsFreedAndLoadedAgainDrawTheirNewInk) {
    // Nothing in the registry but the fonts of this test, so that the new one
    // is made right after the old is freed (and often where it was).
    freeFonts();
    const std::vector<tShape> oldShapes = {{"full", 'a', 6, true, [](int, int) { return 1; }}};
    const std::vector<tShape> newShapes = {{"diagonal", 'a', 6, true, [](int r, int c) { return r == c ? 1 : 0; }}};
    cFont* before = buildFont("Reload", 0, 7, oldShapes);
    addFont(before);
    const std::vector<uint16_t> old = drawn(operations()[0], 20, 30, "aa", before);
    EXPECT_TRUE(old == byTheRule(20, 30, "aa", before, blank));
    freeFonts();

    cFont* after = buildFont("Reload", 0, 7, newShapes);
    addFont(after);
    for (const tOperation& op : operations()) {
        const std::vector<uint16_t> now = drawn(op, 20, 30, "aa", after);
        const std::vector<uint16_t> rule = byTheRule(20, 30, "aa", after, blank);
        EXPECT_TRUE(now == rule) << op.name << ": first difference " << firstDifference(now, rule);
        EXPECT_FALSE(now == old) << op.name;
    }
}

}  // namespace
