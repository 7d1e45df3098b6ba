// The backends' poll hook.
#include "platform/poll_hook.h"

namespace platform {

namespace {
tPollHook pollHook = nullptr;
}

void setPollHook(tPollHook hook) { pollHook = hook; }

void runPollHook() {
    if (pollHook) pollHook();
}

}  // namespace platform
