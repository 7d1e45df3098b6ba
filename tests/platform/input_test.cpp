// Keys and the mouse through the headless backend and the reader's polls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_input.h"

namespace {

using headlesstest::tHeadless;
namespace headless = platform::headless;

// Feeds keys and mouse states into the headless backend, by script or through queueKey and
// setMouse, and reads them back raw from the platform calls or as events from the reader's polls.
// Each test begins with the pointer at 400,300 and no button held. The mouse polls report changes
// against the state left by the poll before, so the order of polls within a test matters. A script
// that has run out delivers Alt-X, which some tests use as their end mark.
struct tKeyCase {
    std::string line;
    uint16_t keyCode;
};

// The test library finds this by argument lookup and names a failing case by its script line,
// quoted and escaped.
void PrintTo(const tKeyCase& c, std::ostream* os) { *os << testing::PrintToString(c.line); }

// tHeadless is already a testing::Test, so only the parameter interface is mixed in; TestWithParam
// would bring in a second Test base.
class ScriptedKeys : public tHeadless, public testing::WithParamInterface<tKeyCase> {};

TEST_P(ScriptedKeys, ReachTheReaderWithTheirCodes) {
    script(GetParam().line);
    cEvent e = nextRealEvent();
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(e.keyCode, GetParam().keyCode);
    // Then the script is over, which is the close request.
    e = nextRealEvent();
    // For the case "key alt-x" this is a second Alt-X with the same code: the first was the
    // scripted key.
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(e.keyCode, kbAltX);
}

// The low byte of a code is the character and the high byte the scan code, which is set here only
// for keys without a character: x is 0x0078, up is 0x4800. The last case is one letter written as
// two UTF-8 bytes that arrives as the single code 0xE9.
INSTANTIATE_TEST_SUITE_P(Table, ScriptedKeys,
                         testing::Values(tKeyCase{"key up", 0x4800}, tKeyCase{"key x", 0x0078},
                                         tKeyCase{"key alt-x", 0x2D00}, tKeyCase{"key f1", 0x3B00},
                                         tKeyCase{"key f10", 0x4400}, tKeyCase{"key pgup", 0x4900},
                                         tKeyCase{"key pgdn", 0x5100}, tKeyCase{"key down", 0x5000},
                                         tKeyCase{"key enter", 0x000D}, tKeyCase{"key esc", 0x001B},
                                         tKeyCase{"key K", 0x004B}, tKeyCase{"key \xC3\xA9", 0x00E9}));

using HeadlessKeys = tHeadless;

TEST_F(HeadlessKeys, ExtendedKeyReadsAsZeroThenItsScanCode) {
    ASSERT_TRUE(headless::queueKey(0, 0x48));
    EXPECT_TRUE(platform::keyWaiting());
    EXPECT_EQ(platform::keyRead(), 0);
    EXPECT_TRUE(platform::keyWaiting());  // its second half
    EXPECT_EQ(platform::keyRead(), 0x48);
    EXPECT_FALSE(platform::keyWaiting());
}

TEST_F(HeadlessKeys, OrdinaryKeyReadsAsItsCharacterAlone) {
    // The scan code 0x1E is given but never read back, because the character is not zero.
    ASSERT_TRUE(headless::queueKey('a', 0x1E));
    EXPECT_EQ(platform::keyRead(), 'a');
    EXPECT_FALSE(platform::keyWaiting());
}

TEST_F(HeadlessKeys, BufferHoldsSixteenKeysHoweverManyCharactersTheyAre) {
    std::vector<uint16_t> queued;
    for (int i = 0; i < 16; ++i) {
        // Eight extended keys of two reads each and eight ordinary ones make 24 reads, so a buffer
        // that counted characters would refuse some of them.
        const bool extended = i % 2 == 0;
        const uint8_t ch = extended ? 0 : static_cast<uint8_t>('a' + i);
        const uint8_t scan = extended ? static_cast<uint8_t>(0x3B + i / 2) : 0;
        ASSERT_TRUE(headless::queueKey(ch, scan)) << i;
        // Builds the code the reader should report: i = 0 gives 0x3B00, i = 1 gives 0x0062.
        queued.push_back(static_cast<uint16_t>(ch | (scan << 8)));
    }
    EXPECT_FALSE(headless::queueKey('z', 0));  // the seventeenth is dropped
    std::vector<uint16_t> read;
    for (cEvent e = nextEvent(); e.what == evKeyDown; e = nextEvent()) read.push_back(e.keyCode);
    EXPECT_EQ(read, queued);
    // Reading the keys has made room again.
    EXPECT_TRUE(headless::queueKey('z', 0));
}

TEST_F(HeadlessKeys, ScriptTypesOneKeyAtATimeAndLosesNone) {
    // 26 letters are more than the sixteen keys the buffer holds, so a script that typed ahead
    // would lose letters.
    script("text abcdefghijklmnopqrstuvwxyz");
    // A reader that only looks, never reads, holds up the script.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(platform::keyWaiting());
    std::string typed;
    for (cEvent e = nextRealEvent(); e.what == evKeyDown && e.keyCode != kbAltX; e = nextRealEvent())
        typed += static_cast<char>(e.charCode);
    EXPECT_EQ(typed, "abcdefghijklmnopqrstuvwxyz");
}

TEST_F(HeadlessKeys, ScriptEndPutsAltXIntoTheBuffer) {
    script("");
    EXPECT_TRUE(platform::keyWaiting());
    EXPECT_EQ(platform::keyRead(), 0);
    EXPECT_EQ(platform::keyRead(), 0x2D);
}

TEST_F(HeadlessKeys, KeyReadWaitsForTheScriptsKey) {
    script("wait 40\nkey q");
    // The read itself lets the 40 ms pass; no poll comes before it.
    EXPECT_EQ(platform::keyRead(), 'q');
    EXPECT_EQ(platform::clockMs(), 40u);
}

TEST_F(HeadlessKeys, InProcessKeyReadWithNothingQueuedGivesZero) {
    // No script is running that could still bring a key, so the call returns instead of blocking.
    EXPECT_EQ(platform::keyRead(), 0);
}

using HeadlessMouse = tHeadless;

TEST_F(HeadlessMouse, KeyboardIsPolledBeforeTheMouse) {
    headless::queueKey('a', 0);
    // Key and press are both pending before the first pass; the press is not lost while the key
    // goes first.
    headless::setMouse(10, 20, 1);
    cEvent e = nextEvent();
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(e.keyCode, 'a');
    e = nextEvent();
    EXPECT_EQ(e.what, evMouseDown);
    EXPECT_EQ(e.button, 1);
}

TEST_F(HeadlessMouse, TransitionWinsOverTheMoveAndCarriesTheNewPosition) {
    // Position and button change together. The press takes the new position with it, so no move is
    // left over for the next poll.
    headless::setMouse(50, 60, 1);
    cEvent e;
    pollMouse(e);
    EXPECT_EQ(e.what, evMouseDown);
    EXPECT_EQ(e.button, 1);
    EXPECT_EQ(e.x, 50);
    EXPECT_EQ(e.y, 60);
    EXPECT_EQ(mouseX, 50);
    pollMouse(e);
    EXPECT_EQ(e.what, evNothing);  // holding the button is no event
    headless::setMouse(51, 60, 1);
    pollMouse(e);
    EXPECT_EQ(e.what, evMouseMove);
    headless::setMouse(51, 60, 0);
    pollMouse(e);
    EXPECT_EQ(e.what, evMouseUp);
    EXPECT_EQ(e.button, 1);
}

TEST_F(HeadlessMouse, BothButtonsBetweenTwoPollsAreOneEventOfTheRightButton) {
    // Bit 1 is the left button and bit 2 the right. The position stays at the starting point, so
    // no move can mix in. lastButtons takes both bits, which is why the left press is not reported
    // later.
    headless::setMouse(400, 300, 3);
    cEvent e;
    pollMouse(e);
    EXPECT_EQ(e.what, evMouseDown);
    EXPECT_EQ(e.button, 2);
    EXPECT_EQ(lastButtons, 3);
    pollMouse(e);
    EXPECT_EQ(e.what, evNothing);
    headless::setMouse(400, 300, 0);
    pollMouse(e);
    EXPECT_EQ(e.what, evMouseUp);
    EXPECT_EQ(e.button, 2);
    EXPECT_EQ(lastButtons, 0);
}

TEST_F(HeadlessMouse, PressAndReleaseBetweenTwoPollsAreNothing) {
    headless::setMouse(400, 300, 1);
    // setMouse replaces the state rather than queueing changes, so the poll finds the same buttons
    // as before.
    headless::setMouse(400, 300, 0);
    cEvent e;
    pollMouse(e);
    EXPECT_EQ(e.what, evNothing);
}

TEST_F(HeadlessMouse, ScriptedClickIsSeenBySeparatePolls) {
    script("move 100 120\nclick left\nclick right");
    std::vector<std::string> seen;
    // Each event becomes what/button@x,y; the Alt-X at the end of the script is a key and stops
    // the loop.
    for (cEvent e = nextRealEvent(); e.what != evNothing && e.what != evKeyDown; e = nextRealEvent())
        seen.push_back(std::to_string(e.what) + "/" + std::to_string(e.button) + "@" + std::to_string(e.x) + "," +
                       std::to_string(e.y));
    EXPECT_EQ(seen, (std::vector<std::string>{"4/0@100,120", "1/1@100,120", "2/1@100,120", "1/2@100,120",
                                              "2/2@100,120"}));
}

TEST_F(HeadlessMouse, ReleaseWaitsUntilTheReaderHasSeenThePress) {
    script("click left");
    int x = 0, y = 0;
    uint16_t buttons = 0;
    // Key polls move the script on, but the release must wait for a mouse poll.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(platform::keyWaiting());
    // This look sees the press and thereby frees the release for the next one.
    platform::mouseState(x, y, buttons);
    EXPECT_EQ(buttons, 1);
    platform::mouseState(x, y, buttons);
    EXPECT_EQ(buttons, 0);
}

TEST_F(HeadlessMouse, PositionIsHeldInTheRanges) {
    platform::mouseSetRangeX(10, 100);
    platform::mouseSetRangeY(50, 20);  // the wrong way round is taken the right way
    int x = 0, y = 0;
    uint16_t buttons = 0;
    struct tCase {
        int x, y, wantX, wantY;
    };
    // Both ends of a range belong to it: 500 is held at 100 and 51 at 50, while 10,20 stays as it
    // is.
    for (auto c : {tCase{500, 0, 100, 20}, tCase{-3, 40, 10, 40}, tCase{55, 51, 55, 50}, tCase{10, 20, 10, 20}}) {
        headless::setMouse(c.x, c.y, 0);
        platform::mouseState(x, y, buttons);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
    }
    // A position set by the program is held in the same ranges as one from the mouse.
    platform::mouseSetPosition(0, 1000);
    platform::mouseState(x, y, buttons);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 50);
}

TEST_F(HeadlessMouse, ScriptedMoveIsHeldInTheScreen) {
    // From 400,300 the pointer goes to the last column, 799, and the first row, 0.
    script("move 5000 -5000");
    cEvent e = nextRealEvent();
    EXPECT_EQ(e.what, evMouseMove);
    EXPECT_EQ(e.x, 799);
    EXPECT_EQ(e.y, 0);
}

TEST_F(HeadlessMouse, ResetPutsThePointerInTheCentreOfTheWholeScreen) {
    platform::mouseSetRangeX(0, 10);
    headless::setMouse(5, 5, 0);
    EXPECT_TRUE(platform::mouseReset());
    int x = 0, y = 0;
    uint16_t buttons = 0;
    platform::mouseState(x, y, buttons);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    // With the narrow range still in force x would stop at 10; reaching 799 shows that the reset
    // widened it again.
    headless::setMouse(2000, 2000, 0);
    platform::mouseState(x, y, buttons);
    EXPECT_EQ(x, 799);
    EXPECT_EQ(y, 599);
}

}  // namespace
