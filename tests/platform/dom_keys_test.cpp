// The browser's keys (KeyboardEvent.code and its modifiers) through the PC
// key table of the window, as the web backend takes them.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/sdl_keys.h"
#include "platform/web/dom_keys.h"

namespace {

using namespace platform::domkeys;

struct tCase {
    const char* code;
    uint32_t modifiers;  // the page's dom* bits
    int keyCode;         // charCode + 256 x scanCode, or -1 for no key of its own
};

void PrintTo(const tCase& c, std::ostream* os) { *os << c.code << " with " << c.modifiers; }

class DomKeys : public testing::TestWithParam<tCase> {};

TEST_P(DomKeys, GiveTheKeysOfThePcKeyboard) {
    const tCase& c = GetParam();
    const int32_t key = keycode(c.code);
    uint8_t ch = 0xEE, scan = 0xEE;
    const bool made = key != 0 && platform::sdlkeys::translate(key, modifiers(c.modifiers), ch, scan);
    if (c.keyCode < 0) {
        EXPECT_FALSE(made);
        return;
    }
    ASSERT_TRUE(made);
    if (ch != 0) scan = 0;  // only the character of an ordinary key is ever read
    EXPECT_EQ(ch | (scan << 8), c.keyCode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DomKeys,
    testing::Values(tCase{"ArrowUp", 0, 0x4800}, tCase{"ArrowDown", 0, 0x5000}, tCase{"ArrowLeft", 0, 0x4B00},
                    tCase{"ArrowRight", 0, 0x4D00}, tCase{"Home", 0, 0x4700}, tCase{"End", 0, 0x4F00},
                    tCase{"PageUp", 0, 0x4900}, tCase{"PageDown", 0, 0x5100}, tCase{"Insert", 0, 0x5200},
                    tCase{"Delete", 0, 0x5300}, tCase{"F1", 0, 0x3B00}, tCase{"F3", 0, 0x3D00},
                    tCase{"F10", 0, 0x4400}, tCase{"F1", domShift, 0x5400}, tCase{"F1", domCtrl, 0x5E00},
                    tCase{"F1", domAlt, 0x6800}, tCase{"Enter", 0, 13}, tCase{"NumpadEnter", 0, 13},
                    tCase{"Escape", 0, 27}, tCase{"Backspace", 0, 8}, tCase{"Tab", 0, 9},
                    tCase{"Tab", domShift, 0x0F00}, tCase{"KeyX", domAlt, 0x2D00},
                    tCase{"KeyX", domAlt | domShift, 0x2D00}, tCase{"KeyF", domCtrl, 6},
                    tCase{"Digit1", domAlt, 0x7800}, tCase{"ArrowLeft", domAlt, 0x9B00},
                    tCase{"ArrowRight", domAlt, 0x9D00}, tCase{"Space", domShift, 0x3900},
                    // The keypad's arrows with Num Lock off; with it on they are digits, as text.
                    tCase{"Numpad8", 0, 0x4800}, tCase{"Numpad8", domNumLock, -1},
                    // Plain characters are the layout's text, not keys of their own; AltGr makes text.
                    tCase{"KeyA", 0, -1}, tCase{"KeyA", domShift, -1}, tCase{"Digit1", 0, -1},
                    tCase{"KeyQ", domAltGraph | domCtrl | domAlt, -1}, tCase{"Space", 0, -1},
                    // Keys the table does not know, and names that are not keys.
                    tCase{"ShiftLeft", 0, -1}, tCase{"F13", 0, -1}, tCase{"F0", 0, -1}, tCase{"Key", 0, -1},
                    tCase{"KeyAB", domAlt, -1}, tCase{"", 0, -1}));

TEST(DomKeys, TheScreenshotAndTheWheelKeysAreNamed) {
    // F12 and PrintScreen are the backend's (the screenshot), known to the table.
    EXPECT_NE(keycode("F12"), 0);
    EXPECT_NE(keycode("PrintScreen"), 0);
    EXPECT_NE(keycode("F12"), keycode("PrintScreen"));
    EXPECT_EQ(keycode(nullptr), 0);
}

}  // namespace
