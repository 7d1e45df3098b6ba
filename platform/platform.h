// The machine under the reader: a 16-bit frame to present, the mouse, the keys
// and the clocks. Shaped like the DOS services it stands in for; behind it
// (platform/backend.h) live the SDL2 window (platform/window/) and the
// headless twin (platform/headless/, KELMO_PLATFORM=headless), or in the web
// reader the page (platform/web/).
//
// Rules for every call here:
//  - Only the program's one thread calls in. Nothing here throws.
//  - Coordinates are the mode's pixels, whatever the size of the window.
//  - Polls (keyWaiting, mouseState) also pump the window system, and may block
//    for a few milliseconds when nothing is waiting so that an idle reader
//    does not burn a core.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Chooses and starts the backend from the environment: KELMO_PLATFORM=headless
// selects the headless one, anything else the SDL2 one. The headless backend
// reads and checks KELMO_SCRIPT here; a bad script prints "file:line: message"
// on standard error and ends the process with status 2. Safe to call twice.
// It sets up the allocator first (tuneAllocator).
void init();

// Blocks of 128 KiB and more (pictures, the frame, a module) get pages of
// their own and give them back when freed. (Left to itself, glibc raises that
// limit each time such a block is freed; pictures then settle in the heap,
// which a long run leaves larger than it needs.) The heap grows and shrinks
// by a megabyte at a time.
void tuneAllocator();
// True when the headless backend is in use.
bool isHeadless();
// An output the run was asked to write (the headless music file) could not
// be written; the failure has been said in one line on standard error. The
// run goes on, and its exit status becomes 2.
void noteOutputFailed();
// The process's exit status for the program's: 2 in place of 0 once an
// output has failed, else the program's own.
int exitStatus(int programStatus);

// ---- display ("video BIOS") ----
// Opens a window (or the headless frame) of exactly width x height pixels,
// black. Only the reader's three modes are known: 640x480, 800x600 and
// 1024x768; any other size, or no display to open, gives false. The mode
// already open is kept as it is; another one closes it first.
bool videoOpen(int width, int height);
// Closes the window; reports print on the terminal afterwards.
void videoClose();
// A mode is open.
bool videoIsOpen();
// The frame behind the monitor: width x height 5-6-5 pixels, row after row;
// none when closed. Writing into it is writing into video memory, but only
// the rectangles given to videoUpdate reach the monitor: a pixel written and
// never updated is not seen, in the window or in a headless snapshot.
uint16_t* videoFrame();
// The open mode's size in pixels.
int videoWidth();
int videoHeight();
// The rectangle (inclusive corners, clipped to the frame) of the frame
// changed: it goes to the monitor by the next poll. The headless monitor
// takes it then, or when it is looked at (a snapshot, headless::monitor());
// the window shows it at once when it has not been redrawn for a few
// milliseconds.
void videoUpdate(int left, int top, int right, int bottom);

// ---- mouse ("interrupt 33h") ----
// Reset and detect: true when a mouse is present, which is while a frame is
// open (the pointer lives in the window). The ranges become the whole frame
// and the pointer goes to its centre.
bool mouseReset();
// Position and buttons (bit 0 left, bit 1 right).
void mouseState(int& x, int& y, uint16_t& buttons);
// Moves the pointer there, held inside the ranges.
void mouseSetPosition(int x, int y);
// The columns (rows) the pointer is held in; given the wrong way round they
// are taken the right way round, and the pointer is pulled inside.
void mouseSetRangeX(int minX, int maxX);
void mouseSetRangeY(int minY, int maxY);

// ---- keyboard (console functions) ----
// A key is waiting in the 16-key buffer.
bool keyWaiting();
// Reads one character without echo, waiting if none is there. An extended key
// gives 0 first and its PC scan code on the next call.
int keyRead();

// ---- clocks ----
// Milliseconds since the program started (wraps at 32 bits).
uint32_t clockMs();
// The time of day.
void timeOfDay(int& hours, int& minutes, int& seconds);

}  // namespace platform
