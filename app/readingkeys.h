// The keys of today's readers in an open section, on keys the DOS reader
// leaves unused: Home, End, Space and Shift-Space scroll the page, Backspace
// and Alt-Left go back, Alt-Right forward; Tab and Shift-Tab move a focus
// through the links of the page and the contents, and Enter follows the
// focused one. (C on the menu and F3 and Ctrl-F are the continue state's and
// the find dialog's, readingfeatures.h.)
#pragma once

struct cEvent;
class cReadingHost;

// Takes one of the keys above while a section is open; false when the event
// is none of them or the main menu is shown.
bool sectionKey(cReadingHost& host, const cEvent& event);

// Takes the keyboard's focus off the section's links (a mouse press does).
void clearLinkFocus(cReadingHost& host);
