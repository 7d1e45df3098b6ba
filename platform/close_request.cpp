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
volatile sig_atomic_t loopRunning = 0;
// Copied in before the flag is set, so the handler reads a whole record.
termios rawSaved{};
volatile sig_atomic_t rawActive = 0;

constexpr uint8_t altXScanCode = 0x2D;

[[noreturn]] void endNow() {
    if (rawActive) tcsetattr(STDIN_FILENO, TCSANOW, &rawSaved);
    _exit(1);
}

// How long start-up may take to reach the event loop after a signal.
constexpr unsigned startUpGraceSeconds = 1;

void onSignal(int signal) {
    // A second request ends the process straight from the handler: that way
    // a program stuck somewhere that never polls can still be stopped. So
    // does the alarm of a start-up that did not reach its event loop in time.
    if (signal == SIGALRM || requestsMade) endNow();
    requestsMade = 1;
    altXPending = 1;
    if (!loopRunning) alarm(startUpGraceSeconds);
}

}  // namespace

void installSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal closed: the reader ends as it does on SIGTERM, with its
    // reading position kept and its log removed.
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGALRM, &action, nullptr);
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

void eventLoopStarted() {
    loopRunning = 1;
    // A request made during start-up is taken by the loop now.
    alarm(0);
}

void noteRawTerminal(const termios* saved) {
    rawActive = 0;
    if (!saved) return;
    rawSaved = *saved;
    rawActive = 1;
}

void resetCloseRequests() {
    requestsMade = 0;
    altXPending = 0;
    loopRunning = 0;
    alarm(0);
}

}  // namespace platform
