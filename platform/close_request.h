// Requests to end the program from outside it: the window's close button,
// SIGINT, SIGTERM and SIGHUP, the end of a headless script. The first one becomes
// Alt-X in the key buffer, so that the program's own shut-down runs; a second
// one ends the process at once with status 1. A signal during start-up waits
// at most a second for the event loop to take its Alt-X: start-up may be
// stuck in a call that blocks, and then the process ends with status 1.
#pragma once
#include <termios.h>

namespace platform {

class cKeyBuffer;

// SIGINT, SIGTERM and SIGHUP become close requests.
void installSignalHandlers();
// A close request; a second one does not return.
void requestClose();
// Puts the Alt-X of a pending request into the buffer once there is room.
void deliverCloseRequest(cKeyBuffer& keys);
// The event loop takes close requests from now on.
void eventLoopStarted();
// The terminal settings to put back if a signal ends the process while the
// terminal is switched to raw keys; none again with nullptr.
void noteRawTerminal(const termios* saved);
// Forgets every request (a fresh start of the in-process headless backend).
void resetCloseRequests();

}  // namespace platform
