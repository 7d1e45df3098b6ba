// Requests to end the program from outside it: the window's close button,
// SIGINT and SIGTERM, the end of a headless script. The first one becomes
// Alt-X in the key buffer, so that the program's own shut-down runs; a second
// one ends the process at once with status 1.
#pragma once

namespace platform {

class cKeyBuffer;

// SIGINT and SIGTERM become close requests.
void installSignalHandlers();
// A close request; a second one does not return.
void requestClose();
// Puts the Alt-X of a pending request into the buffer once there is room.
void deliverCloseRequest(cKeyBuffer& keys);
// Forgets every request (a fresh start of the in-process headless backend).
void resetCloseRequests();

}  // namespace platform
