// cInputLine: editing as a table of keys fed to a desktop, and the field as drawn.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "support/cases.h"
#include "ui/constants.h"
#include "ui/inputline.h"
#include "ui_support.h"

namespace {

using namespace uitest;

// A row of the editing table: the text is set first, the keys follow in order, and the last three
// fields are what the field must then hold and let through. TEST_P below reads them in that order
// on a field limited to 60 characters.
struct tEditCase : testcases::tNamedCase {
    std::string before;           // set with setText: the caret at its end
    std::vector<uint16_t> keys;
    std::string after;
    int32_t caret;
    int passedOn;                 // keys the field left for the view behind it
};

// Reading the text as unsigned char keeps a Latin-1 letter a plain code: \xE9 becomes 0x00E9. A
// signed char would widen to 0xFFE9, a different key.
std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> keys;
    for (unsigned char c : text) keys.push_back(c);
    return keys;
}
// Joins key lists so that a row can put caret keys before typed text. The first list is a copy,
// extended and returned. Rows spell out std::vector<uint16_t> for it because a bare braced list
// cannot be an operand of +.
std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// bs has 0x0E in the high byte and the character 8 in the low one, while bsChar is the character 8
// alone. The table expects both to delete to the left.
constexpr uint16_t bs = 0x0E08, bsChar = 0x0008, del = kbDel, home = kbHome, end = kbEnd, left = kbLeft,
                   right = kbRight, enter = 0x1C0D, esc = 0x011B;

// Counts the keys that reach it.
struct tKeyCounter : cView {
    int keys = 0;
    // Covers the whole 800 by 600 screen with every mask bit set, so neither its place nor its
    // mask keeps a key from it.
    tKeyCounter() : cView(0, 0, 799, 599) { eventMask = 0xFFFF; }
    void handleEvent(cEvent& event) override {
        if (event.what == evKeyDown) ++keys;
    }
};

class InputLineEditing : public testing::TestWithParam<tEditCase> {
protected:
    tScreen screen;
};

TEST_P(InputLineEditing, GivesTheText) {
    const tEditCase& c = GetParam();
    auto* desktop = new tTestDesktop;
    auto* behind = new tKeyCounter;
    // The counter is inserted before the field and so lies behind it: it gets a key only when the
    // field has not taken it. Swapping the two inserts would change what passedOn measures.
    desktop->insert(behind);
    auto* field = new cInputLine(100, 100, 399, 123, 60);
    desktop->insert(field);
    field->setText(c.before.c_str());
    for (uint16_t k : c.keys) desktop->key(k);
    // The quit command goes in after the last key, so execute() has the keys to work through
    // before it ends.
    desktop->command(cmQuit);
    desktop->execute();
    EXPECT_EQ(std::string(field->text()), c.after);
    // The length is compared in bytes, which equals characters here because the text is Latin-1,
    // one byte a letter.
    EXPECT_EQ(field->length, static_cast<int32_t>(c.after.size()));
    EXPECT_EQ(field->caret, c.caret);
    EXPECT_EQ(behind->keys, c.passedOn);
    destroy(desktop);
}

const std::string sixty(60, 'x');

// In "typing in the middle" the caret starts at 3, two Lefts bring it to 1, and X goes in there:
// "aXbc" with the caret at 2. Keys that change nothing, such as Delete at the end or a letter
// typed into a full field, still count as taken, hence passedOn 0. The last row sends six keys the
// field has no use for, and the six arrive behind it.
INSTANTIATE_TEST_SUITE_P(
    Table, InputLineEditing,
    testing::Values(
        tEditCase{"typing", "", typed("abc"), "abc", 3, 0},
        tEditCase{"typing Latin-1 letters", "", typed("\xE9t\xE9 \xC0"), "\xE9t\xE9 \xC0", 5, 0},
        tEditCase{"typing in the middle", "abc", std::vector<uint16_t>{left, left} + typed("X"), "aXbc", 2, 0},
        tEditCase{"Backspace", "abc", {bs}, "ab", 2, 0},
        tEditCase{"Backspace as its character alone", "abc", {bsChar, bsChar}, "a", 1, 0},
        tEditCase{"Backspace at the start", "abc", {home, bs}, "abc", 0, 0},
        tEditCase{"Delete", "abc", {home, del}, "bc", 0, 0},
        tEditCase{"Delete at the end", "abc", {del}, "abc", 3, 0},
        tEditCase{"Home and End", "abc", {home, right, end, left}, "abc", 2, 0},
        tEditCase{"Left stops at the start", "ab", {left, left, left, left}, "ab", 0, 0},
        tEditCase{"Right stops at the end", "ab", {home, right, right, right}, "ab", 2, 0},
        tEditCase{"cut at 60 characters", "", typed(sixty + "yz"), sixty, 60, 0},
        tEditCase{"a long text set is cut", sixty + "more", {}, sixty, 60, 0},
        tEditCase{"a full field takes no more in the middle", sixty, std::vector<uint16_t>{home} + typed("y"), sixty, 0, 0},
        tEditCase{"Enter, Esc, Tab, Up and Ctrl-F are for others", "a",
                  {enter, esc, 0x0F09, kbUp, 0x2106, kbF3}, "a", 1, 6}));

TEST(InputLine, DrawsItsTextAndCaret) {
    tScreen screen;
    auto* desktop = new tTestDesktop;
    auto* field = new cInputLine(100, 100, 399, 123, 60);
    desktop->insert(field);
    field->setText("ab");
    desktop->drawView();
    const cFont* font = findFont("System", 16, 0);
    ASSERT_NE(font, nullptr);
    // The field spans rows 100 to 123, which is 24 rows, and the text is centred in them: a font
    // 16 high starts at row 104.
    const int y = 100 + (24 - font->height) / 2;
    EXPECT_EQ(readText(100 + inputLineMargin, y, font, 2, whiteColour), "AB");
    // The corner pixel has the accent colour and the pixel diagonally inside it the button colour,
    // so the frame is one pixel wide.
    EXPECT_EQ(bufferAt(101, 101), buttonColour);
    EXPECT_EQ(bufferAt(100, 100), accentColour);
    // The caret stands after the text, two pixels wide.
    const int caretX = 100 + inputLineMargin + textWidth("ab", font);
    EXPECT_EQ(bufferAt(caretX, y + 1), accentColour);
    EXPECT_EQ(bufferAt(caretX + 1, y + 1), accentColour);
    EXPECT_NE(bufferAt(caretX + 2, y + 1), accentColour);
    destroy(desktop);
}

TEST(InputLine, KeepsTheCaretInViewOfALongText) {
    tScreen screen;
    auto* desktop = new tTestDesktop;
    // Sixty columns, 100 to 159, against 40 wide letters: the text has to scroll for the caret at
    // its end to show.
    auto* field = new cInputLine(100, 100, 159, 123, 60);  // room for a few letters only
    desktop->insert(field);
    field->setText(std::string(40, 'w').c_str());
    desktop->drawView();
    EXPECT_GT(field->firstShown, 0);
    const cFont* font = findFont("System", 16, 0);
    // The caret is at 40, but the letters before firstShown are scrolled out and take no width, so
    // only the 40 - firstShown letters shown push it right. It must not pass column 159, the
    // field's last.
    const int caretX = 100 + inputLineMargin + textWidth(std::string(40 - field->firstShown, 'w').c_str(), font);
    EXPECT_LE(caretX, 159);
    // Home puts the caret at 0, and the view has to scroll back with it. The key is handed
    // straight to the field, without the desktop.
    cEvent homeKey = keyEvent(kbHome);
    field->handleEvent(homeKey);
    EXPECT_EQ(field->firstShown, 0);
    destroy(desktop);
}

}  // namespace
