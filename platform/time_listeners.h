// The listeners told about every step of the headless backend's virtual
// clock (the headless sound output renders in step with it). The SDL2
// backend and the browser's never tell them. On the program's thread only.
#pragma once
#include <cstdint>

namespace platform {

// Called with the new millisecond count whenever the virtual clock advances.
using tTimeListener = void (*)(uint32_t nowMs);
// Adds a listener; one already there is not added twice, and past four
// listeners nothing is added.
void addTimeListener(tTimeListener listener);
// Removes it; one that is not there is ignored.
void removeTimeListener(tTimeListener listener);
// Tells every listener; one removed by a listener told before it is not
// told.
void notifyTimeListeners(uint32_t nowMs);
// No listeners (a fresh headless start).
void clearTimeListeners();

}  // namespace platform
