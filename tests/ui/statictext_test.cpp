// cStaticText: lines ended by line feeds, centred by byte 3, written in
// "System" 16 white; a line is cut at 512 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/statictext.h"
#include "ui_support.h"

using namespace uitest;

namespace {

class StaticText : public testing::Test {
protected:
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    const cFont* font = nullptr;
    void SetUp() override {
        desktop = new tTestDesktop;
        font = findFont("System", 16, 0);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { destroy(desktop); }
    // A text view at screen (100, 50), 200 wide (extentX 199) and 100 high.
    cStaticText* show(const std::string& text, int32_t bottom = 149) {
        auto* t = new cStaticText(100, 50, 299, bottom, text.c_str());
        desktop->insert(t);
        return t;
    }
    std::vector<uint16_t> snapshot() const { return std::vector<uint16_t>(screenBuffer, screenBuffer + 800 * 600); }
};

TEST_F(StaticText, LinesGoDownByTheFontHeightAndByte3CentresOne) {
    show("A\n\3B");
    EXPECT_EQ(readText(100, 50, font, 1, whiteColour), "A");
    // Centred: (extentX + 1 - width) / 2 = (200 - 12) / 2 = 94.
    EXPECT_EQ(readText(194, 66, font, 1, whiteColour), "B");
    EXPECT_EQ(countColour(cRect(100, 66, 193, 81), whiteColour), 0);
    EXPECT_EQ(monitorAt(100 + 2, 50 + 1), whiteColour);  // the A's top bar, presented
}

TEST_F(StaticText, MarkersAndTrailingLineFeedsDrawTheSame) {
    struct tCase {
        std::string a, b;
    };
    for (const tCase& c : {tCase{"One\nTwo", "One\nTwo\n"}, tCase{"\3Mid", "\3M\3id"}, tCase{"Mid\3", "\3Mid"}}) {
        auto* t = show(c.a);
        const auto first = snapshot();
        destroy(t);
        t = show(c.b);
        EXPECT_TRUE(first == snapshot()) << '"' << c.a << "\" vs \"" << c.b << '"';
        destroy(t);
    }
}

TEST_F(StaticText, NothingIsFilledAndLinesThatDoNotFitAreNotDrawn) {
    // extentY 39: the first two lines fit (16 + 16 <= 39), the third does not (32 + 16 > 39).
    show("ONE\nTWO\nSIX", 89);
    EXPECT_EQ(readText(100, 50, font, 3, whiteColour), "ONE");
    EXPECT_EQ(readText(100, 66, font, 3, whiteColour), "TWO");
    EXPECT_EQ(countColour(cRect(100, 82, 299, 89), whiteColour), 0);
    EXPECT_EQ(bufferAt(299, 89), backgroundColour);  // the owner's paint shows between letters
}

TEST_F(StaticText, ALongLineIsCutAt512Characters) {
    // 600 characters, all 12 wide, with an "I" at position 280, in a view as
    // wide as the screen. Centred, a line cut at 512 starts at
    // (800 - 6144) / 2 = -2672 and puts the I at 688; uncut it would start at
    // (800 - 7200) / 2 = -3200 and put it at 160.
    std::string line(600, ' ');
    line[280] = 'I';
    auto* t = new cStaticText(0, 0, 799, 99, ("\3" + line).c_str());
    desktop->insert(t);
    EXPECT_EQ(readText(688, 0, font, 1, whiteColour), "I");
    EXPECT_EQ(countColour(cRect(0, 0, 799, 15), whiteColour), countColour(cRect(688, 0, 699, 15), whiteColour));
    destroy(t);
    // Far longer lines are cut the same way, never written past the line.
    t = new cStaticText(0, 0, 799, 99, std::string(100000, 'W').c_str());
    desktop->insert(t);
    EXPECT_EQ(readText(0, 0, font, 16, whiteColour), std::string(16, 'W'));
}

TEST_F(StaticText, AnEmptyTextDrawsNothing) {
    show("");
    show("\n\n\3");
    EXPECT_EQ(countColour(cRect(0, 0, 799, 599), whiteColour), 0);
}

}  // namespace
