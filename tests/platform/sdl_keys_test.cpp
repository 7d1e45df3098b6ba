// The PC key table over the window system's key presses.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/sdl_keys.h"
#include "support/cases.h"

namespace {

// SDL's key and modifier numbers (SDL_keycode.h), which are part of its
// stable interface: a key without a character is its scan code with bit 30.
constexpr int32_t sdlKey(int scancode) { return scancode | (1 << 30); }
// Up, for instance, is 82 with bit 30 set, or 0x40000052.
constexpr int32_t kUp = sdlKey(82), kDown = sdlKey(81), kLeft = sdlKey(80), kRight = sdlKey(79);
constexpr int32_t kHome = sdlKey(74), kEnd = sdlKey(77), kPgUp = sdlKey(75), kPgDn = sdlKey(78);
// Delete has a character of its own, 0x7F, so it is given without bit 30.
constexpr int32_t kIns = sdlKey(73), kDel = 0x7F;
constexpr int32_t kF1 = sdlKey(58), kF3 = sdlKey(60), kF10 = sdlKey(67), kF12 = sdlKey(69);
constexpr int32_t kKp8 = sdlKey(96), kKp2 = sdlKey(90), kKpEnter = sdlKey(88);
constexpr int32_t kEnter = 13, kEsc = 27, kBackspace = 8, kTab = 9;
// Each modifier is a bit of its own, so a case can join several with |.
constexpr uint16_t none = 0, lshift = 0x0001, lctrl = 0x0040, lalt = 0x0100, ralt = 0x0200, num = 0x1000,
                   mode = 0x4000;

struct tCase : testcases::tNamedCase {
    int32_t key;
    uint16_t mods;
    // Up is 0x4800, character 0 and scan code 0x48; Ctrl-C is 3, a character alone.
    int keyCode;  // charCode + 256 x scanCode, or -1 for no key of its own
};

class SdlKeys : public testing::TestWithParam<tCase> {};

TEST_P(SdlKeys, GiveTheKeysOfThePcKeyboard) {
    const tCase& c = GetParam();
    // Filled with a value that no case expects, so an output that translate fails to set shows up
    // as a wrong code.
    uint8_t ch = 0xEE, scan = 0xEE;
    const bool made = platform::sdlkeys::translate(c.key, c.mods, ch, scan);
    // When no key is made the two outputs mean nothing, so they are not looked at.
    if (c.keyCode < 0) {
        EXPECT_FALSE(made);
        return;
    }
    ASSERT_TRUE(made);
    if (ch != 0) scan = 0;  // only the character of an ordinary key is ever read
    // Alt-X leaves ch at 0 and scan at 0x2D, which gives 0x2D00; for Enter the scan code has been
    // cleared and 13 remains.
    EXPECT_EQ(ch | (scan << 8), c.keyCode);
}

// The -1 cases are presses whose character arrives separately as text. Space is one of them, but
// Shift-Space is a key, 0x3900. Keypad 8 is Up only while Num Lock is off. In the last case the
// mode bit outweighs the left Alt bit set beside it, so the press still counts as AltGr.
INSTANTIATE_TEST_SUITE_P(
    Table, SdlKeys,
    testing::Values(tCase{"Up", kUp, none, 0x4800}, tCase{"Down", kDown, none, 0x5000},
                    tCase{"Left", kLeft, none, 0x4B00}, tCase{"Right", kRight, none, 0x4D00},
                    tCase{"Home", kHome, none, 0x4700}, tCase{"End", kEnd, none, 0x4F00},
                    tCase{"PgUp", kPgUp, none, 0x4900}, tCase{"PgDn", kPgDn, none, 0x5100},
                    tCase{"Ins", kIns, none, 0x5200}, tCase{"Del", kDel, none, 0x5300},
                    tCase{"F1", kF1, none, 0x3B00}, tCase{"F10", kF10, none, 0x4400}, tCase{"F12", kF12, none, 0x8600},
                    tCase{"Shift-F1", kF1, lshift, 0x5400}, tCase{"Ctrl-F1", kF1, lctrl, 0x5E00},
                    tCase{"Alt-F1", kF1, lalt, 0x6800}, tCase{"Enter", kEnter, none, 13},
                    tCase{"keypad Enter", kKpEnter, none, 13}, tCase{"Esc", kEsc, none, 27},
                    tCase{"Backspace", kBackspace, none, 8}, tCase{"Tab", kTab, none, 9},
                    tCase{"Shift-Tab", kTab, lshift, 0x0F00}, tCase{"Alt-X", 'x', lalt, 0x2D00},
                    tCase{"Alt-Shift-X", 'x', lalt | lshift, 0x2D00}, tCase{"Alt-Q", 'q', lalt, 0x1000},
                    tCase{"Alt-M", 'm', lalt, 0x3200}, tCase{"Alt-1", '1', lalt, 0x7800},
                    tCase{"Alt-0", '0', lalt, 0x8100}, tCase{"Ctrl-C", 'c', lctrl, 3},
                    tCase{"Ctrl-Left", kLeft, lctrl, 0x7300}, tCase{"Ctrl-PgUp", kPgUp, lctrl, 0x8400},
                    tCase{"Alt-Up", kUp, lalt, 0x9800}, tCase{"Alt-Left", kLeft, lalt, 0x9B00},
                    tCase{"Alt-Right", kRight, lalt, 0x9D00}, tCase{"F3", kF3, none, 0x3D00},
                    tCase{"Ctrl-F", 'f', lctrl, 0x0006}, tCase{"Shift-Space", ' ', lshift, 0x3900},
                    tCase{"Space", ' ', none, -1},
                    tCase{"keypad 8 without Num Lock", kKp8, none, 0x4800},
                    tCase{"keypad 2 without Num Lock", kKp2, none, 0x5000},
                    // Characters come from the layout's text, not from here.
                    tCase{"x", 'x', none, -1}, tCase{"Shift-X", 'x', lshift, -1},
                    tCase{"keypad 8 with Num Lock", kKp8, num, -1},
                    // AltGr is not Alt: it makes characters.
                    tCase{"AltGr-X (right Alt)", 'x', ralt, -1}, tCase{"AltGr-X (mode)", 'x', mode | lalt, -1}));

// translate already makes a key from Alt-X or Ctrl-C, so text from the same press would arrive as
// a second key. Shift and AltGr have to let it through, because their characters come only as
// text.
TEST(SdlKeyText, IsSwallowedAfterAltOrCtrlOnly) {
    EXPECT_TRUE(platform::sdlkeys::swallowsText(lalt));
    EXPECT_TRUE(platform::sdlkeys::swallowsText(lctrl));
    EXPECT_FALSE(platform::sdlkeys::swallowsText(none));
    EXPECT_FALSE(platform::sdlkeys::swallowsText(lshift));
    EXPECT_FALSE(platform::sdlkeys::swallowsText(ralt));
    EXPECT_FALSE(platform::sdlkeys::swallowsText(mode));
}

// The form with a key adds the one exception for Shift: translate makes a key of Shift-Space, so
// its blank must not follow. For other keys the modifiers decide as before, and so x is kept with
// Shift and dropped with Alt.
TEST(SdlKeyText, OfShiftSpaceIsSwallowed) {
    EXPECT_TRUE(platform::sdlkeys::swallowsText(' ', lshift));
    EXPECT_FALSE(platform::sdlkeys::swallowsText(' ', none));
    EXPECT_FALSE(platform::sdlkeys::swallowsText('x', lshift));
    EXPECT_TRUE(platform::sdlkeys::swallowsText('x', lalt));
}

}  // namespace
