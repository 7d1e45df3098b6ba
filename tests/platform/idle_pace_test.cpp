// The window's idle waits and its time of day, against the desktop's idle pass as it polls: a
// poll of the keys and one of the mouse, then two before each idle object.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <set>

#include "platform/backend.h"
#include "platform/window/idle_pace.h"
#include "support/cases.h"

namespace {

using platform::cIdlePace;

struct tPassCase : testcases::tNamedCase {
    int idleObjects;
    int clockAt;  // the clock's place among them
    int64_t startMs;
};

class IdlePace : public testing::TestWithParam<tPassCase> {};

// Runs an idle reader for a stretch of the wall clock in which no input
// comes: every wait runs its whole length.
TEST_P(IdlePace, TheClockGetsItsTurnInEverySecondAndTheReaderWakesOnceASecond) {
    const tPassCase& c = GetParam();
    cIdlePace pace;
    int64_t wallMs = c.startMs;
    int waits = 0;
    auto poll = [&] {
        const int ms = pace.afterPoll(false, wallMs);
        if (ms == 0) return;  // an empty poll takes no time worth counting
        ++waits;
        wallMs += ms;
        pace.waited(true);
    };
    std::set<int64_t> secondsShown;
    const int64_t endMs = c.startMs + 20000;
    while (wallMs < endMs) {
        poll();
        poll();
        for (int i = 0; i < c.idleObjects; ++i) {
            poll();
            poll();
            if (i == c.clockAt) secondsShown.insert(wallMs / 1000);
        }
    }
    for (int64_t s = c.startMs / 1000 + 1; s < endMs / 1000; ++s)
        EXPECT_TRUE(secondsShown.count(s)) << "the clock never drew second " << s;
    // One wake-up a second, and one more for the start.
    EXPECT_LE(waits, (wallMs - c.startMs) / 1000 + 2);
    EXPECT_GE(waits, (endMs - c.startMs) / 1000 - 1);
}

INSTANTIATE_TEST_SUITE_P(Passes, IdlePace,
                         testing::Values(tPassCase{{"one clock"}, 1, 0, 5300},
                                         tPassCase{{"the status line, clock first"}, 3, 0, 7999},
                                         tPassCase{{"the status line, clock last"}, 3, 2, 8001},
                                         tPassCase{{"with the preview's watcher, clock last"}, 4, 3, 12345678},
                                         tPassCase{{"six objects"}, 6, 5, 1000}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(IdlePaceInput, NewsEndsTheFreePollsAndAFewEmptyOnesRunBeforeTheNextWait) {
    cIdlePace pace;
    for (int i = 1; i < cIdlePace::pollsBeforeWait; ++i) EXPECT_EQ(pace.afterPoll(false, 500), 0) << i;
    // Just behind the next second.
    EXPECT_EQ(pace.afterPoll(false, 500), 501);
    EXPECT_EQ(pace.afterPoll(false, 999), 2);
    // A wait that input ended leaves no free polls.
    pace.waited(false);
    EXPECT_EQ(pace.afterPoll(false, 1200), 801);
    // News: the count starts again.
    EXPECT_EQ(pace.afterPoll(true, 1300), 0);
    for (int i = 1; i < cIdlePace::pollsBeforeWait; ++i) EXPECT_EQ(pace.afterPoll(false, 1300), 0) << i;
    EXPECT_EQ(pace.afterPoll(false, 1300), 701);
    // A wait that ran out: a pass's worth of polls do not wait.
    pace.waited(true);
    for (int i = 0; i < cIdlePace::pollsAfterWait; ++i) EXPECT_EQ(pace.afterPoll(false, 2001), 0) << i;
    EXPECT_EQ(pace.afterPoll(false, 2001), 1000);
}

}  // namespace

// The idle wait ends just behind a second's boundary, and the clock is drawn
// then: the time of day the window gives must already be the new second.
// (The system's coarse clock, which std::time reads, may lag it by a tick.)
TEST(WindowTimeOfDay, JustAfterASecondsBoundaryIsAlreadyTheNewSecond) {
    using std::chrono::system_clock;
    platform::cBackend* window = platform::windowBackend();
    ASSERT_NE(window, nullptr);
    auto secondOf = [](system_clock::time_point when) {
        const std::time_t t = system_clock::to_time_t(when);
        std::tm local = {};
        localtime_r(&t, &local);
        return local.tm_sec;
    };
    for (int round = 0; round < 2; ++round) {
        // Waits for the boundary by watching the clock itself.
        const auto first = system_clock::to_time_t(system_clock::now());
        system_clock::time_point before;
        do before = system_clock::now();
        while (system_clock::to_time_t(before) == first);
        int h = 0, m = 0, s = -1;
        window->timeOfDay(h, m, s);
        const auto after = system_clock::now();
        EXPECT_TRUE(s == secondOf(before) || s == secondOf(after))
            << "round " << round << ": " << s << " against " << secondOf(before);
    }
}
