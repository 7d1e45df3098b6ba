// The headless input script: which lines it takes, and how it names a bad one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "support/process.h"

namespace {

using platform::cScript;
using platform::tScriptCommand;

// One command as a short text, so that a table can say what a line becomes.
std::string describe(const tScriptCommand& c) {
    // There is no default, so a compiler that warns about switches can report a kind added later
    // without a text here. A value outside the enumeration falls through to "?".
    switch (c.kind) {
        case tScriptCommand::wait: return "wait " + std::to_string(c.ms);
        case tScriptCommand::move: return "move " + std::to_string(c.x) + " " + std::to_string(c.y);
        case tScriptCommand::press: return "press " + std::to_string(c.button);
        case tScriptCommand::release: return "release " + std::to_string(c.button);
        // Both codes are written, character first: Enter is "key 13/28", and a key without a
        // character, such as Up, is "key 0/72".
        case tScriptCommand::key: return "key " + std::to_string(c.charCode) + "/" + std::to_string(c.scanCode);
        case tScriptCommand::snap: return "snap " + c.file;
        case tScriptCommand::wheel: return "wheel " + std::to_string(c.steps);
        case tScriptCommand::memory: return "memory " + c.file;
        case tScriptCommand::await: return "await " + c.file;
    }
    return "?";
}

struct tGoodCase {
    std::string text;
    // In the form describe gives. One line may become several commands, and a comment or blank
    // line becomes none.
    std::vector<std::string> commands;
};

// googletest finds this by the argument's type and uses it to show a failing case. PrintToString
// escapes line breaks and control bytes, so the script text stays on one line.
void PrintTo(const tGoodCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

class GoodScriptLines : public testing::TestWithParam<tGoodCase> {};

TEST_P(GoodScriptLines, BecomeTheseCommands) {
    cScript script;
    std::string error;
    // The error text is added to the failure, so a line wrongly refused shows the parser's reason.
    ASSERT_TRUE(script.parse("s.txt", GetParam().text, error)) << error;
    std::vector<std::string> got;
    for (const auto& c : script.commands()) got.push_back(describe(c));
    EXPECT_EQ(got, GetParam().commands);
}

// A click becomes a press and a release, and text becomes one key per character with scan code 0.
// Key names ignore case, but a single character keeps it: K is 75. C3 A9 is UTF-8 for U+00E9: 3 x
// 64 + 41 = 233. Ctrl-F gives 6, the letter's place in the alphabet. In "text  x" the first blank
// ends the command word and the second is typed. A # starts a comment only at the beginning of a
// line, so "key #" and "text #1" produce it.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodScriptLines,
    testing::Values(
        tGoodCase{"wait 250", {"wait 250"}}, tGoodCase{"  wait 0  \n", {"wait 0"}},
        tGoodCase{"wait 3600000", {"wait 3600000"}}, tGoodCase{"move 10 20", {"move 10 20"}},
        tGoodCase{"move\t-5   7", {"move -5 7"}}, tGoodCase{"press left", {"press 1"}},
        tGoodCase{"release right", {"release 2"}}, tGoodCase{"click left", {"press 1", "release 1"}},
        tGoodCase{"click right", {"press 2", "release 2"}}, tGoodCase{"key n", {"key 110/0"}},
        tGoodCase{"key K", {"key 75/0"}}, tGoodCase{"key 1", {"key 49/0"}}, tGoodCase{"key #", {"key 35/0"}},
        tGoodCase{"key \xC3\xA9", {"key 233/0"}}, tGoodCase{"key alt-x", {"key 0/45"}},
        tGoodCase{"key alt-a", {"key 0/30"}}, tGoodCase{"key up", {"key 0/72"}},
        tGoodCase{"key down", {"key 0/80"}}, tGoodCase{"key left", {"key 0/75"}},
        tGoodCase{"key right", {"key 0/77"}}, tGoodCase{"key pgup", {"key 0/73"}},
        tGoodCase{"key pgdn", {"key 0/81"}}, tGoodCase{"key home", {"key 0/71"}},
        tGoodCase{"key end", {"key 0/79"}}, tGoodCase{"key ins", {"key 0/82"}}, tGoodCase{"key del", {"key 0/83"}},
        tGoodCase{"key f1", {"key 0/59"}}, tGoodCase{"key F10", {"key 0/68"}},
        tGoodCase{"key enter", {"key 13/28"}}, tGoodCase{"key Esc", {"key 27/1"}},
        tGoodCase{"key space", {"key 32/57"}}, tGoodCase{"key tab", {"key 9/15"}},
        tGoodCase{"key backspace", {"key 8/14"}},
        tGoodCase{"key shift-space", {"key 0/57"}}, tGoodCase{"key shift-tab", {"key 0/15"}},
        tGoodCase{"key alt-left", {"key 0/155"}},
        tGoodCase{"key alt-right", {"key 0/157"}}, tGoodCase{"key ctrl-f", {"key 6/33"}},
        tGoodCase{"key Ctrl-A", {"key 1/30"}}, tGoodCase{"key f3", {"key 0/61"}},
        tGoodCase{"text hi you", {"key 104/0", "key 105/0", "key 32/0", "key 121/0", "key 111/0", "key 117/0"}},
        tGoodCase{"text  x", {"key 32/0", "key 120/0"}}, tGoodCase{"text #1", {"key 35/0", "key 49/0"}},
        tGoodCase{"wheel up", {"wheel 1"}}, tGoodCase{"wheel down", {"wheel -1"}},
        tGoodCase{"wheel  up 4 ", {"wheel 4"}}, tGoodCase{"wheel down 1000", {"wheel -1000"}},
        tGoodCase{"snap shot.png", {"snap shot.png"}}, tGoodCase{"snap out/A.PNG", {"snap out/A.PNG"}},
        tGoodCase{"memory heap.txt", {"memory heap.txt"}},
        tGoodCase{"await go.txt", {"await go.txt"}},
        tGoodCase{"# a comment\n\n   # another\n\t\nwait 5\r\nkey a\r\n", {"wait 5", "key 97/0"}},
        tGoodCase{"", {}}));

struct tBadCase {
    std::string text;
    // The whole message is compared, including the script's name and the line number, so any
    // change of wording has to be made here too.
    std::string error;
};

void PrintTo(const tBadCase& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

class BadScriptLines : public testing::TestWithParam<tBadCase> {};

TEST_P(BadScriptLines, AreNamedWithTheirNumber) {
    cScript script;
    std::string error;
    EXPECT_FALSE(script.parse("s.txt", GetParam().text, error));
    EXPECT_EQ(error, GetParam().error);
    // One bad line voids the whole script: in the second case "wait 1" comes before the error and
    // is good, yet no command is left.
    EXPECT_TRUE(script.commands().empty());
}

// The numbers on both sides of a limit are tested between the two tables: 3600000 passes and
// 3600001 does not, and twenty nines do not even fit in 64 bits. C0 AF is an overlong form of "/",
// which UTF-8 forbids, while U+20AC is valid but has no key. Control characters appear as \x codes
// in the message, whether a raw 9B or its UTF-8 form C2 9B. The literals are split after \x9b
// because the digit 2 would otherwise be read as part of the number.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScriptLines,
    testing::Values(
        tBadCase{"jump", "s.txt:1: unknown command 'jump'"},
        tBadCase{"wait 1\n# fine\njump 3", "s.txt:3: unknown command 'jump'"},
        tBadCase{"Wait 5", "s.txt:1: unknown command 'Wait'"},
        tBadCase{"wait", "s.txt:1: 'wait' takes one argument, the milliseconds"},
        tBadCase{"wait 1 2", "s.txt:1: 'wait' takes one argument, the milliseconds"},
        tBadCase{"wait -1", "s.txt:1: 'wait': '-1' is not a number of milliseconds from 0 to 3600000"},
        tBadCase{"wait 3600001", "s.txt:1: 'wait': '3600001' is not a number of milliseconds from 0 to 3600000"},
        tBadCase{"wait 1.5", "s.txt:1: 'wait': '1.5' is not a number of milliseconds from 0 to 3600000"},
        tBadCase{"wait 99999999999999999999",
                 "s.txt:1: 'wait': '99999999999999999999' is not a number of milliseconds from 0 to 3600000"},
        tBadCase{"move 1", "s.txt:1: 'move' takes two arguments, X and Y"},
        tBadCase{"move 1 2 3", "s.txt:1: 'move' takes two arguments, X and Y"},
        tBadCase{"move a 2", "s.txt:1: 'move': 'a' is not a pixel position"},
        tBadCase{"move 1 40000", "s.txt:1: 'move': '40000' is not a pixel position"},
        tBadCase{"press middle", "s.txt:1: 'press': unknown button 'middle' (left or right)"},
        tBadCase{"click", "s.txt:1: 'click' takes one argument, left or right"},
        tBadCase{"release left right", "s.txt:1: 'release' takes one argument, left or right"},
        tBadCase{"key", "s.txt:1: 'key' takes one argument, a character or a key name"},
        tBadCase{"key a b", "s.txt:1: 'key' takes one argument, a character or a key name"},
        tBadCase{"key foo", "s.txt:1: 'key': unknown key 'foo'"},
        tBadCase{"key f11", "s.txt:1: 'key': unknown key 'f11'"},
        tBadCase{"key alt-1", "s.txt:1: 'key': unknown key 'alt-1'"},
        tBadCase{"key ctrl-1", "s.txt:1: 'key': unknown key 'ctrl-1'"},
        tBadCase{"key \xE2\x82\xAC", "s.txt:1: 'key': unknown key '\xE2\x82\xAC'"},
        tBadCase{"text", "s.txt:1: 'text' needs something to type"},
        tBadCase{"text ", "s.txt:1: 'text' needs something to type"},
        tBadCase{"text 5 \xE2\x82\xAC", "s.txt:1: 'text': U+20AC cannot be typed"},
        tBadCase{"text \xFF", "s.txt:1: 'text': not valid UTF-8"},
        tBadCase{"text \xC0\xAF", "s.txt:1: 'text': not valid UTF-8"},
        tBadCase{"wheel", "s.txt:1: 'wheel' takes up or down and an optional count"},
        tBadCase{"wheel up 1 2", "s.txt:1: 'wheel' takes up or down and an optional count"},
        tBadCase{"wheel left", "s.txt:1: 'wheel': 'left' is neither up nor down"},
        tBadCase{"wheel down 0", "s.txt:1: 'wheel': '0' is not a count from 1 to 1000"},
        tBadCase{"wheel up -2", "s.txt:1: 'wheel': '-2' is not a count from 1 to 1000"},
        tBadCase{"wheel up 1001", "s.txt:1: 'wheel': '1001' is not a count from 1 to 1000"},
        tBadCase{"snap", "s.txt:1: 'snap' takes one argument, the PNG file's name"},
        tBadCase{"snap a b.png", "s.txt:1: 'snap' takes one argument, the PNG file's name"},
        tBadCase{"snap shot.jpg", "s.txt:1: 'snap': 'shot.jpg' does not end in .png"},
        tBadCase{"snap .png", "s.txt:1: 'snap': '.png' does not end in .png"},
        tBadCase{"memory", "s.txt:1: 'memory' takes one argument, the file to append to"},
        tBadCase{"memory a b", "s.txt:1: 'memory' takes one argument, the file to append to"},
        tBadCase{"await", "s.txt:1: 'await' takes one argument, the file to wait for"},
        tBadCase{"key \x9b" "2J\x9d" "0;x", "s.txt:1: 'key': unknown key '\\x9b2J\\x9d0;x'"},
        tBadCase{"key \xc2\x9b" "2J\xc2\x9d", "s.txt:1: 'key': unknown key '\\xc2\\x9b2J\\xc2\\x9d'"},
        tBadCase{"wheel \x1b[2J\x07", "s.txt:1: 'wheel': '\\x1b[2J\\x07' is neither up nor down"}));

// The script's own name reaches the terminal in every message, escaped too.
TEST(ScriptLines, TheScriptsNameIsShownEscaped) {
    cScript script;
    std::string error;
    // The name holds an escape, a bell and a raw 9B byte, which a terminal could take as commands
    // if they were printed as they are.
    EXPECT_FALSE(script.parse("s\x1b]0;x\x07\x9b.txt", "jump", error));
    EXPECT_EQ(error, "s\\x1b]0;x\\x07\\x9b.txt:1: unknown command 'jump'");
    process::tTempDir dir;
    EXPECT_FALSE(script.load(dir.file("gone\x1b[2J.txt"), error));
    // load builds its message by another path than parse, so the escaping is checked there as
    // well; the rest of the path comes out unchanged.
    EXPECT_EQ(error, dir.file("gone\\x1b[2J.txt") + ": cannot read the script (No such file or directory)");
}

TEST(ScriptLines, CommandsRememberTheirLine) {
    cScript script;
    std::string error;
    ASSERT_TRUE(script.parse("s.txt", "# start\n\nclick left\ntext ab\r\nwait 1\n", error)) << error;
    std::vector<int> lines;
    for (const auto& c : script.commands()) lines.push_back(c.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 3, 4, 4, 5}));
}

TEST(ScriptFile, IsReadWhole) {
    process::tTempDir dir;
    // The last line has no line break, and its command still has to be there.
    dir.write("s.txt", "move 1 2\nsnap a.png");
    cScript script;
    std::string error;
    ASSERT_TRUE(script.load(dir.file("s.txt"), error)) << error;
    EXPECT_EQ(script.name(), dir.file("s.txt"));
    // An ASSERT, because the second command is read by index below.
    ASSERT_EQ(script.commands().size(), 2u);
    EXPECT_EQ(script.commands()[1].file, "a.png");
}

// The largest script read is 64 MB; one byte more is refused before it is read.
TEST(ScriptFile, OfAt64MBIsReadAndOneByteMoreIsNot) {
    process::tTempDir dir;
    // Starts as one run of # characters, exactly as long as the limit allows.
    std::string text(cScript::largestScript, '#');
    // Cuts the run into comment lines of 63 characters and a line break, so the parser meets many
    // short lines and not a single huge one.
    for (size_t at = 63; at < text.size(); at += 64) text[at] = '\n';
    // "move 1 2" and its line break are 9 characters and replace 9, so the size stays at the
    // limit. What is left of the first line is still a comment, and the move is the only command.
    text.replace(0, 9, "move 1 2\n");
    dir.write("s.txt", text);
    cScript script;
    std::string error;
    ASSERT_TRUE(script.load(dir.file("s.txt"), error)) << error;
    EXPECT_EQ(script.commands().size(), 1u);
    // The extra byte is itself only a comment, so nothing but the size can be the reason for the
    // refusal.
    dir.write("s.txt", text + "#");
    EXPECT_FALSE(script.load(dir.file("s.txt"), error));
    EXPECT_EQ(error, dir.file("s.txt") + ": cannot read the script (larger than 64 MB)");
}

TEST(ScriptFile, ThatCannotBeReadIsAnError) {
    process::tTempDir dir;
    cScript script;
    std::string error;
    EXPECT_FALSE(script.load(dir.file("missing.txt"), error));
    EXPECT_EQ(error, dir.file("missing.txt") + ": cannot read the script (No such file or directory)");
    // On Linux a folder can be opened for reading and fails only at the read itself, so this
    // reaches a later error than the missing file does.
    EXPECT_FALSE(script.load(dir.path(), error));
    EXPECT_EQ(error, dir.path() + ": cannot read the script (Is a directory)");
}

}  // namespace
