// cDesktop: the event source order through the headless machine, the idle list
// with its pending event and pacing, Alt-X and cmQuit, theDesktop and uiFont.
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/headless/headless.h"
#include "ui/desktop.h"
#include "ui_support.h"

using namespace uitest;

namespace {

// Tests here read the real event source unless they set scripted again. Some destroy the desktop
// themselves; they must leave a new one behind for TearDown.
class Desktop : public testing::Test {
protected:
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    void SetUp() override {
        desktop = new tTestDesktop;
        desktop->scripted = false;  // the real source: put-back event, keyboard, mouse
        mousePresent = true;        // as the mouse set-up leaves it
        // A fixed place with no button down; the test that wants a mouse event moves it away from
        // here.
        platform::headless::setMouse(0, 0, 0);
    }
    void TearDown() override { destroy(desktop); }
};

// Counts its idle calls and remembers the passes on which they happened.
class tIdler : public cObject {
public:
    // The test writes pass before each read, and idle() copies it into callPasses, so the list
    // tells on which passes the object had its turn.
    int calls = 0;
    int pass = 0;
    std::vector<int> callPasses;
    // Sets the priority but registers nothing; each test puts the object on the idle list itself.
    explicit tIdler(int priority) { idlePriority = priority; }
    void idle() override {
        ++calls;
        callPasses.push_back(pass);
    }
};

TEST_F(Desktop, BuiltOverTheScreenAsTheOneDesktop) {
    EXPECT_EQ(theDesktop(), desktop);
    EXPECT_EQ(desktop->extentX, 799);
    EXPECT_EQ(desktop->extentY, 599);
    EXPECT_EQ(desktop->state, static_cast<uint32_t>(sfSelected | sfFocused | sfVisible));
    EXPECT_TRUE(desktop->options & ofSelectable);
    EXPECT_EQ(desktop->eventMask, 0xFFFFu);
    EXPECT_EQ(desktop->pendingEvent.what, evNothing);
    ASSERT_NE(desktop->idleList, nullptr);
    EXPECT_EQ(desktop->idleList->count, 0);
    EXPECT_EQ(desktop->idleList->delta, 5);
    EXPECT_EQ(uiFont, findFont("Sans Serif", 11, 2));
    ASSERT_NE(uiFont, nullptr);
}

TEST_F(Desktop, TheDesktopIsNoneAfterItIsDestroyed) {
    destroy(desktop);
    desktop = nullptr;
    EXPECT_EQ(theDesktop(), nullptr);
    desktop = new tTestDesktop;
    EXPECT_EQ(theDesktop(), desktop);
}

TEST_F(Desktop, PutBackEventThenKeysThenMouse) {
    platform::headless::setMouse(30, 40, 0);
    // The sources are filled in the reverse of the order in which they are read, so the result
    // cannot come from the order of arrival.
    ASSERT_TRUE(platform::headless::queueKey('a', 0));
    desktop->putEvent(mouseEvent(evMouseDown, 7, 8, 2));

    cEvent e;
    desktop->getEvent(e);
    EXPECT_EQ(e.what, evMouseDown);
    EXPECT_EQ(e.button, 2);
    EXPECT_EQ(e.x, 7);
    desktop->getEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(e.keyCode, 'a');
    desktop->getEvent(e);
    EXPECT_EQ(e.what, evMouseMove);
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.y, 40);
    // The move to (30, 40) has been reported once, and a mouse that stays there gives no further
    // event.
    desktop->getEvent(e);
    EXPECT_EQ(e.what, evNothing);
}

TEST_F(Desktop, APutEventOverwritesAnEarlierOne) {
    desktop->putEvent(keyEvent('1'));
    // There is one place for a put-back event, not a queue: '1' is lost, and the second read finds
    // nothing.
    desktop->putEvent(keyEvent('2'));
    cEvent e;
    desktop->getEvent(e);
    EXPECT_EQ(e.keyCode, '2');
    desktop->getEvent(e);
    EXPECT_EQ(e.what, evNothing);
}

TEST_F(Desktop, InputArrivingDuringIdleWorkWaitsForTheNextPass) {
    tIdler idler(6);
    desktop->idleList->insert(&idler);
    ASSERT_TRUE(platform::headless::queueKey('a', 0));
    ASSERT_TRUE(platform::headless::queueKey('b', 0));
    cEvent e;
    desktop->getEvent(e);  // 'a' from the keyboard; the idle pass reads 'b'
    EXPECT_EQ(e.keyCode, 'a');
    EXPECT_EQ(desktop->pendingEvent.what, evKeyDown);
    EXPECT_EQ(desktop->pendingEvent.keyCode, 'b');
    ASSERT_TRUE(platform::headless::queueKey('c', 0));
    desktop->getEvent(e);  // 'b' comes back first; 'c' waits in turn
    EXPECT_EQ(e.keyCode, 'b');
    EXPECT_EQ(desktop->pendingEvent.keyCode, 'c');
    // Priority 6 gives a turn on each pass even though a key was waiting both times.
    EXPECT_EQ(idler.calls, 2);
    // The object lives on the stack and ends with this test, before TearDown destroys the desktop;
    // left on the list, it would be a dangling pointer there.
    desktop->idleList->remove(&idler);
}

TEST_F(Desktop, WithoutIdleObjectsRunIdleOnlyEmptiesThePendingEvent) {
    ASSERT_TRUE(platform::headless::queueKey('a', 0));
    // This event is thrown away: runIdle clears the pending one even when there is no object to
    // run.
    desktop->putEvent(keyEvent('z'));
    desktop->runIdle();
    EXPECT_EQ(desktop->pendingEvent.what, evNothing);
    cEvent e;
    desktop->getEvent(e);
    EXPECT_EQ(e.keyCode, 'a');  // the key was never read by the idle pass
}

TEST_F(Desktop, APriorityTwoObjectRunsOnTwoOfEverySixPassesWhileInputWaits) {
    tIdler idler(2);
    desktop->idleList->insert(&idler);
    // A key is waiting at every idle pass.
    ASSERT_TRUE(platform::headless::queueKey('k', 0));
    for (int pass = 1; pass <= 12; ++pass) {
        // One key is added for each one taken. With the extra key from before the loop, getEvent
        // returns one and the idle pass still finds another to read ahead, on the first pass as on
        // the twelfth.
        ASSERT_TRUE(platform::headless::queueKey('k', 0));
        idler.pass = pass;
        cEvent e;
        desktop->getEvent(e);
        EXPECT_EQ(e.what, evKeyDown);
    }
    // The passes go in rounds of six, and priority 2 gets the last two of each: 5 and 6, then 11
    // and 12.
    EXPECT_EQ(idler.callPasses, (std::vector<int>{5, 6, 11, 12}));
    desktop->idleList->remove(&idler);
}

TEST_F(Desktop, WithNoInputWaitingEveryObjectRunsOnEveryPass) {
    tIdler idler(2);
    desktop->idleList->insert(&idler);
    for (int pass = 0; pass < 6; ++pass) {
        cEvent e;
        desktop->getEvent(e);
    }
    // The same priority that gave two turns in six with keys waiting gives all six here: the
    // pacing applies only while there is input.
    EXPECT_EQ(idler.calls, 6);
    desktop->idleList->remove(&idler);
}

TEST_F(Desktop, AltXEndsTheLoopWithQuit) {
    ASSERT_TRUE(platform::headless::queueKey('q', 0));
    ASSERT_TRUE(platform::headless::queueKey(0, 0x2D));  // Alt-X
    ASSERT_TRUE(platform::headless::queueKey('r', 0));
    // The 'q' is read and has no effect on the loop; Alt-X, a key with character 0 and scan code
    // 0x2D, ends it.
    EXPECT_EQ(desktop->execute(), cmQuit);
    EXPECT_FALSE(desktop->state & sfModal);
    cEvent e;
    desktop->getEvent(e);
    EXPECT_EQ(e.keyCode, 'r');  // the loop took nothing after Alt-X
}

// A child that records the commands it sees.
class tCommandSeer : public cView {
public:
    std::vector<uint16_t> commands;
    tCommandSeer() : cView(0, 0, 9, 9) {}
    // Only records: the event is left uncleared, so the desktop can still act on the quit command
    // after the child has seen it.
    void handleEvent(cEvent& event) override {
        if (event.what == evCommand) commands.push_back(event.command);
    }
};

TEST_F(Desktop, AltXIsSentAsAQuitCommandThatTheChildrenSeeFirst) {
    auto* seer = new tCommandSeer;
    desktop->insert(seer);
    desktop->scripted = true;
    // An ordinary key first, to show that it is not turned into a command: the child must see
    // cmQuit and nothing else.
    desktop->key(0x1234);
    desktop->key(kbAltX);
    EXPECT_EQ(desktop->execute(), cmQuit);
    EXPECT_EQ(seer->commands, (std::vector<uint16_t>{cmQuit}));
    EXPECT_TRUE(desktop->queue.empty());
}

TEST_F(Desktop, AQuitCommandEndsTheLoopAndOthersDoNot) {
    desktop->scripted = true;
    desktop->command(cmOK);
    desktop->command(0x1000);
    desktop->command(cmQuit);
    EXPECT_EQ(desktop->execute(), cmQuit);
    // All three commands were taken, so neither of the first two stopped the loop early.
    EXPECT_TRUE(desktop->queue.empty());
}

TEST_F(Desktop, TheIdleListDoesNotOwnItsObjects) {
    // An object still registered when the desktop goes survives it.
    auto* idler = new tIdler(2);
    desktop->idleList->insert(idler);
    destroy(desktop);
    desktop = nullptr;
    // Reads the object after the desktop is gone, which is valid only because the list did not
    // delete it.
    EXPECT_EQ(idler->calls, 0);
    destroy(idler);
    desktop = new tTestDesktop;
}

}  // namespace
