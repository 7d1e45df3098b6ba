// The keys of today's readers, on keys the DOS reader leaves unused: Home,
// End, Space and Shift-Space scroll the page of a section, Backspace and
// Alt-Left go back, Alt-Right forward; Tab and Shift-Tab move a focus through
// the links of the page and the contents, and Enter follows the focused one;
// C on the menu continues where the reader stopped last time; F3 and Ctrl-F
// find, on either screen.
#pragma once

struct cEvent;
class cApplication;

// Called by the application with what its children left of an event, before
// it acts on it: takes the keys above (clearing them) and follows the
// section commands for the continue state.
void handleReadingEvent(cApplication& app, cEvent& event);

// Takes the keyboard's focus off the section's links (a mouse press does).
void clearLinkFocus(cApplication& app);
