// The headless backend's virtual clocks and the time listeners.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "headless_input.h"
#include "platform/time_listeners.h"
#include "support/process.h"

namespace {

using headlesstest::tHeadless;
namespace headless = platform::headless;

// Gives the time of day as HH:MM:SS, so that a failed comparison shows both times in readable
// form.
std::string timeText() {
    int h = 0, m = 0, s = 0;
    platform::timeOfDay(h, m, s);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

using VirtualClock = tHeadless;

TEST_F(VirtualClock, StartsAtZeroAndNoon) {
    // Moves the clock away from zero first, so the zero below can only come from start().
    headless::advanceClock(5000);
    headless::start();
    EXPECT_EQ(platform::clockMs(), 0u);
    EXPECT_EQ(timeText(), "12:00:00");
}

TEST_F(VirtualClock, WaitPassesOneMillisecondPerPollThatFindsNothing) {
    script("wait 3\nkey a");
    std::vector<uint32_t> clock;
    std::vector<bool> waiting;
    for (int i = 0; i < 4; ++i) {
        // The poll comes before the reading, so each reading includes the step its own poll made.
        // Three polls use up the wait (1, 2, 3); the fourth finds the key and leaves the clock at
        // 3.
        waiting.push_back(platform::keyWaiting());
        clock.push_back(platform::clockMs());
    }
    EXPECT_EQ(waiting, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(clock, (std::vector<uint32_t>{1, 2, 3, 3}));
}

TEST_F(VirtualClock, StandsStillWithoutAWait) {
    script("move 1 1\nmove 2 2\nkey a");
    std::vector<uint16_t> seen;
    // Events with no wait between them come one after the other at time 0: fetching one costs no
    // virtual time.
    for (int i = 0; i < 3; ++i) seen.push_back(nextEvent().what);
    EXPECT_EQ(seen, (std::vector<uint16_t>{evMouseMove, evMouseMove, evKeyDown}));
    EXPECT_EQ(platform::clockMs(), 0u);
}

TEST_F(VirtualClock, TimeOfDayGoesOnWithTheClock) {
    headless::setTimeOfDay(9, 5, 3);
    EXPECT_EQ(timeText(), "09:05:03");
    // The 999 ms are not lost: one more makes a full second, and only then does the text change.
    headless::advanceClock(999);
    EXPECT_EQ(timeText(), "09:05:03");
    headless::advanceClock(1);
    EXPECT_EQ(timeText(), "09:05:04");
    headless::advanceClock(3600000);
    EXPECT_EQ(timeText(), "10:05:04");
}

class Environment : public testing::Test {
protected:
    // Environment variables belong to the whole process. They are unset before the fresh start, so
    // later tests get neither this time nor this script.
    void TearDown() override {
        unsetenv("KELMO_TIME");
        unsetenv("KELMO_SCRIPT");
        headless::start();
    }
};

TEST_F(Environment, KelmoTimeSetsTheTimeOfDayAndAWaitMovesIt) {
    process::tTempDir dir;
    dir.write("s.txt", "wait 2500\n");
    setenv("KELMO_TIME", "23:59:58", 1);
    setenv("KELMO_SCRIPT", dir.file("s.txt").c_str(), 1);
    std::string error;
    ASSERT_TRUE(headless::startFromEnvironment(error)) << error;
    EXPECT_EQ(timeText(), "23:59:58");
    // Each poll moves the clock by 1 ms, so 2500 are enough. The limit of 10000 makes a clock that
    // stands still fail the check below instead of hanging the test.
    for (int i = 0; i < 10000 && platform::clockMs() < 2500; ++i) platform::keyWaiting();
    EXPECT_EQ(platform::clockMs(), 2500u);
    // 23:59:58 plus 2.5 seconds passes midnight and stands half a second into the new day.
    EXPECT_EQ(timeText(), "00:00:00");
}

TEST_F(Environment, BadTimesOfDayAreRefused) {
    // One fault each: hour, minute and second just past their range, a single-digit hour, no
    // seconds, a trailing space, letters, and the wrong separators.
    for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "1:00:00", "12:00", "12:00:00 ", "aa:bb:cc", "12-00-00"}) {
        setenv("KELMO_TIME", bad, 1);
        std::string error;
        EXPECT_FALSE(headless::startFromEnvironment(error)) << bad;
        EXPECT_EQ(error, std::string("KELMO_TIME: '") + bad + "' is not a time of day (HH:MM:SS)");
    }
    // The lowest valid time is still taken after all those refusals.
    setenv("KELMO_TIME", "00:00:00", 1);
    std::string error;
    EXPECT_TRUE(headless::startFromEnvironment(error)) << error;
    EXPECT_EQ(timeText(), "00:00:00");
}

TEST_F(Environment, ScriptThatCannotBeReadIsRefused) {
    setenv("KELMO_SCRIPT", "/nonexistent/s.txt", 1);
    std::string error;
    EXPECT_FALSE(headless::startFromEnvironment(error));
    // This message starts with the path and ends with the system's reason, unlike the one for
    // KELMO_TIME, which starts with the variable's name.
    EXPECT_EQ(error, "/nonexistent/s.txt: cannot read the script (No such file or directory)");
}

// What the listeners below were told.
std::vector<std::string> told;
void first(uint32_t now) { told.push_back("first " + std::to_string(now)); }
void second(uint32_t now) { told.push_back("second " + std::to_string(now)); }
void third(uint32_t) { told.push_back("third"); }
void fourth(uint32_t) { told.push_back("fourth"); }
void fifth(uint32_t) { told.push_back("fifth"); }
// Takes out itself and second from within its own call, to change the list while it is being gone
// through.
void leaving(uint32_t) {
    told.push_back("leaving");
    platform::removeTimeListener(leaving);
    platform::removeTimeListener(second);
}

class TimeListeners : public tHeadless {
protected:
    void SetUp() override {
        tHeadless::SetUp();
        // told is a global that outlasts each test, so it is emptied before the next one.
        told.clear();
    }
};

TEST_F(TimeListeners, AreToldOfEveryStepOfAWait) {
    script("wait 3");
    platform::addTimeListener(first);
    // Three polls reach 3 ms; the limit of five ends the loop even if the clock does not move.
    for (int i = 0; i < 5 && platform::clockMs() < 3; ++i) platform::keyWaiting();
    EXPECT_EQ(told, (std::vector<std::string>{"first 1", "first 2", "first 3"}));
}

TEST_F(TimeListeners, AreToldOnceOfAnAdvanceAndNotAfterRemoval) {
    platform::addTimeListener(first);
    platform::addTimeListener(first);  // once is enough
    platform::addTimeListener(second);
    headless::advanceClock(100);
    platform::removeTimeListener(first);
    headless::advanceClock(5);
    // An advance is a single step however long: one call at 100, not a hundred. After first is
    // removed, only second hears of 105.
    EXPECT_EQ(told, (std::vector<std::string>{"first 100", "second 100", "second 105"}));
}

TEST_F(TimeListeners, HoldAtMostFour) {
    // The fifth is dropped without a word and pushes out none of the first four.
    for (auto l : {first, second, third, fourth, fifth}) platform::addTimeListener(l);
    headless::advanceClock(1);
    EXPECT_EQ(told, (std::vector<std::string>{"first 1", "second 1", "third", "fourth"}));
}

TEST_F(TimeListeners, MayRemoveListenersWhileBeingTold) {
    platform::addTimeListener(leaving);
    platform::addTimeListener(second);
    platform::addTimeListener(third);
    headless::advanceClock(1);
    headless::advanceClock(1);
    // In the first round second is not told, though it was still to come, and third is not skipped
    // when the two before it go. In the next round third is the only one left.
    EXPECT_EQ(told, (std::vector<std::string>{"leaving", "third", "third"}));
}

TEST_F(TimeListeners, AreForgottenByAFreshStart) {
    platform::addTimeListener(first);
    // start() drops the listeners as well as resetting the clock, so a test has to add its own
    // after it.
    headless::start();
    headless::advanceClock(1);
    EXPECT_TRUE(told.empty());
}

}  // namespace
