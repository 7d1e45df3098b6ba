// The reading features of today's readers, on keys the DOS reader leaves
// unused: the section keys (readingkeys.h), C on the menu to continue where
// the reader stopped last time (continuestate.h), and F3 and Ctrl-F to find,
// on either screen (finddialog.h). These calls are the program's one way into
// them; they reach the application only through the host it hands them.
#pragma once

struct cEvent;
class cReadingHost;

// An event as it reaches the application, before its children see it: a
// press of the mouse, wherever it lands, ends the keyboard's link focus.
void readingEventArrives(cReadingHost& host, const cEvent& event);
// What the application's children left of an event, before the application
// acts on it: takes the keys above (clearing them) and notes the section
// commands for the continue state.
void handleReadingEvent(cReadingHost& host, cEvent& event);
// At the end of the run: the open section's reading position, or that of the
// last section closed during the run, is written; nothing when none was
// open. A position that cannot be written is one line on standard error.
void saveReadingAtEnd(cReadingHost& host);
