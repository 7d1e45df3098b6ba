// How long the window's polls may block while nothing happens. A few empty
// polls in a row run on; after them a poll waits until input arrives or the
// wall clock's second changes (the clock and the timer on the status line
// show seconds). A wait that ran its whole length is followed by one pass of
// the desktop's idle objects without waiting: that pass polls the keys and
// the mouse before each object, and the clock must get its turn in the new
// second, not a wait later. What the pass draws (the clock, the timer) is
// shown in one go at its end, so that the reader wakes once a second.
#pragma once
#include <cstdint>

namespace platform {

class cIdlePace {
public:
    static constexpr int pollsBeforeWait = 4;
    static constexpr int longWaitMs = 1000;
    // Empty polls after a wait that ran out: room for the desktop's two polls
    // and two before each of its idle objects (a status line has its clock,
    // its timer and a brief message; the preview adds its watcher).
    static constexpr int pollsAfterWait = 16;

    // After a poll; found says it brought news. The milliseconds to wait now,
    // 0 for none; wallMs is the wall clock's time in milliseconds.
    int afterPoll(bool found, int64_t wallMs);
    // What the wait asked for just now did: timedOut when nothing came.
    void waited(bool timedOut);
    // The pass after a wait that ran out is still running: what it draws is
    // shown together once it is over, before the next wait.
    bool passRunning() const { return freePolls > 0; }

private:
    int emptyPolls = 0;
    int freePolls = 0;
};

}  // namespace platform
