// writeText against its definition: each character as writeChar draws it,
// the next one its glyph's width further, in views nested at offsets, with
// glyphs wide and narrow, partly off the view, off the owner and the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "ui/desktop.h"
#include "ui/group.h"
#include "ui_support.h"

using namespace uitest;

namespace {

constexpr uint16_t paper = 0x0841;

// Glyphs 1 to 19 pixels wide with ink that changes from row to row (some
// rows empty, some with ink only past the first eight columns).
struct tPatternFont {
    cFont font;
    explicit tPatternFont(uint8_t style) {
        font.name = newString("Pattern");
        font.style = style;
        font.height = 7;
        for (int code = 'a'; code <= 'z'; ++code) {
            auto* g = new cGlyph;
            g->width = static_cast<int16_t>(1 + (code - 'a') % 19);
            g->bitmap = new uint8_t[static_cast<size_t>(g->width) * font.height];
            for (int r = 0; r < font.height; ++r)
                for (int c = 0; c < g->width; ++c)
                    g->bitmap[r * g->width + c] = (r % 3 != 1) && ((c * 5 + r * 3 + code) % 4 == 0 || c >= 9);
            font.glyphs[code] = g;
        }
        font.glyphs[0] = font.glyphs['c'];
    }
    ~tPatternFont() {
        font.glyphs[0] = nullptr;
        for (cGlyph*& g : font.glyphs) {
            if (g) delete[] g->bitmap;
            delete g;
            g = nullptr;
        }
        freeString(font.name);
    }
};

std::vector<uint16_t> snapshot() {
    std::vector<uint16_t> out;
    for (int y = 0; y < screenHeight(); ++y)
        for (int x = 0; x < screenWidth(); ++x) out.push_back(bufferAt(x, y));
    return out;
}

// The definition: writeChar for each character, moving on by the glyph's width.
void byCharacters(cView* view, int32_t x, int32_t y, const char* text, const cFont* font, uint16_t colour) {
    for (const char* p = text; *p; ++p) {
        const uint8_t code = static_cast<uint8_t>(*p);
        cGlyph* glyph = view->writeChar(x, y, code, font, colour);
        if (!glyph) glyph = fontGlyph(font, code);
        if (glyph) x += glyph->width;
    }
}

TEST(WriteText, DrawsWhatItsCharactersDrawOneByOne) {
    tScreen screen;
    auto* desktop = new cDesktop;
    // The owner runs off the screen's right edge; the view sits inside it.
    auto* owner = new cGroup(700, 100, 899, 249);
    owner->options &= ~ofSelectable;
    desktop->insert(owner);
    auto* view = new cView(10, 20, 79, 69);
    owner->insert(view);
    const std::string text = "abcdefghijklmnopqrstuvwxyz{a}b";
    int cases = 0;
    for (uint8_t style : {uint8_t{0}, uint8_t{fsUnderlined}}) {
        tPatternFont f(style);
        for (int y : {-8, -1, 0, 5, 42, 43, 44, 200})
            for (int x : {-300, -40, -7, 0, 3, 50, 69, 70, 150}) {
                clearBuffer(paper);
                view->writeText(x, y, text.c_str(), &f.font, 0xF00F);
                const std::vector<uint16_t> drawn = snapshot();
                clearBuffer(paper);
                byCharacters(view, x, y, text.c_str(), &f.font, 0xF00F);
                EXPECT_TRUE(drawn == snapshot()) << "style " << int(style) << " at " << x << ", " << y;
                ++cases;
            }
    }
    EXPECT_EQ(cases, 2 * 8 * 9);
    destroy(desktop);
}

}  // namespace
