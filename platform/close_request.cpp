// Close requests from the window system, the signals and the headless script.
#include "platform/close_request.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "platform/key_buffer.h"

namespace platform {
namespace {

// Shared with the signal handler, so only flags of sig_atomic_t.
volatile sig_atomic_t requestsMade = 0;
volatile sig_atomic_t altXPending = 0;

constexpr uint8_t altXScanCode = 0x2D;

void onSignal(int) {
    // A second request ends the process straight from the handler: that way
    // a program stuck somewhere that never polls can still be stopped.
    if (requestsMade) _exit(1);
    requestsMade = 1;
    altXPending = 1;
}

}  // namespace

void installSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void requestClose() {
    if (requestsMade) _exit(1);
    requestsMade = 1;
    altXPending = 1;
}

void deliverCloseRequest(cKeyBuffer& keys) {
    if (!altXPending || keys.full()) return;
    altXPending = 0;
    keys.put(0, altXScanCode);
}

void resetCloseRequests() {
    requestsMade = 0;
    altXPending = 0;
}

}  // namespace platform
