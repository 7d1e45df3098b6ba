#include "platform/window/idle_pace.h"

namespace platform {

int cIdlePace::afterPoll(bool found, int64_t wallMs) {
    if (found) {
        emptyPolls = 0;
        freePolls = 0;
        return 0;
    }
    if (emptyPolls < pollsBeforeWait && ++emptyPolls < pollsBeforeWait) return 0;
    if (freePolls > 0) {
        --freePolls;
        return 0;
    }
    // Just behind the boundary, so that the clock reads the new second.
    const int64_t intoSecond = ((wallMs % 1000) + 1000) % 1000;
    const int64_t toNext = 1000 - intoSecond + 1;
    return static_cast<int>(toNext < longWaitMs ? toNext : longWaitMs);
}

void cIdlePace::waited(bool timedOut) { freePolls = timedOut ? pollsAfterWait : 0; }

}  // namespace platform
