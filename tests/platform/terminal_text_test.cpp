// Text from outside as it reaches a terminal: controls escaped, names that
// were fine as they are.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal_text.h"

namespace {

// Runs a table of byte strings through platform::terminalText and compares each result with the
// exact text expected. Control bytes must come out as visible escapes, while printable text in
// Latin-1 or UTF-8 must pass unchanged.
struct tShown {
    const char* label;
    std::string text;
    std::string shown;
};
void PrintTo(const tShown& c, std::ostream* os) { *os << c.label; }

class TerminalText : public testing::TestWithParam<tShown> {};

TEST_P(TerminalText, EscapesControlsAndKeepsTheRest) { EXPECT_EQ(platform::terminalText(GetParam().text), GetParam().shown); }

// Whether a byte from 80 to 9f is escaped depends on what precedes it: 9b stays after c4, where it
// completes a letter, but is escaped after a lone e2. Literals are split after "\x9b" because the
// hex escape would otherwise swallow the following "2".
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalText,
    testing::Values(
        tShown{"plain ASCII", "IMAGES\\logo.bmp ~!", "IMAGES\\logo.bmp ~!"},
        tShown{"Latin-1 letters", "caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
        tShown{"UTF-8 letters", "caf\xc3\xa9 \xc4\x9b \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xc4\x9b \xe2\x82\xac \xf0\x9f\x98\x80"},
        tShown{"ESC and BEL", "a\x1b]0;title\x07z", "a\\x1b]0;title\\x07z"},
        tShown{"NUL, DEL and the short forms", std::string("\0\x7f\t\n\r", 5), "\\x00\\x7f\\t\\n\\r"},
        tShown{"8-bit CSI and OSC", "a\x9b" "2J\x9d" "0;x\x80\x9f", "a\\x9b2J\\x9d0;x\\x80\\x9f"},
        tShown{"C1 controls in UTF-8", "a\xc2\x9b" "2J\xc2\x9d\xc2\x80", "a\\xc2\\x9b2J\\xc2\\x9d\\xc2\\x80"},
        tShown{"U+00A0 in UTF-8 is kept", "\xc2\xa0", "\xc2\xa0"},
        tShown{"a lead byte cut short", "\xc2", "\xc2"},
        tShown{"a lead byte before a C1 byte of its own", "\xe2\x9b", "\xe2\\x9b"}));

}  // namespace
