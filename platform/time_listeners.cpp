// The (at most four) time listeners.
#include "platform/time_listeners.h"

namespace platform {
namespace {

constexpr int maxListeners = 4;
tTimeListener listeners[maxListeners] = {};

bool registered(tTimeListener listener) {
    for (tTimeListener l : listeners)
        if (l == listener) return true;
    return false;
}

}  // namespace

void addTimeListener(tTimeListener listener) {
    if (!listener || registered(listener)) return;
    for (tTimeListener& l : listeners)
        if (!l) {
            l = listener;
            return;
        }
}

void removeTimeListener(tTimeListener listener) {
    for (tTimeListener& l : listeners)
        if (l == listener) l = nullptr;
}

void notifyTimeListeners(uint32_t nowMs) {
    // A listener may add or remove listeners while it is told: walk a copy and
    // skip the ones that have gone meanwhile.
    tTimeListener current[maxListeners];
    for (int i = 0; i < maxListeners; ++i) current[i] = listeners[i];
    for (tTimeListener l : current)
        if (l && registered(l)) l(nowMs);
}

void clearTimeListeners() {
    for (tTimeListener& l : listeners) l = nullptr;
}

}  // namespace platform
