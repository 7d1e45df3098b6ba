// What the reading features (the reading keys, find, continue) need of the
// application, and all they use of it: the open section's views, the two
// screens, the status line and the desktop they run their dialog over.
#pragma once
#include <cstdint>

class cContentsView;
class cDesktop;

class cReadingHost {
public:
    virtual ~cReadingHost() = default;

    // The contents page of the open section (its browser is the one it
    // links to), or none while the main menu is shown.
    virtual cContentsView* shownContents() = 0;
    // The section with these two pages, in place of the main menu.
    virtual void openSection(const char* contentsPage, const char* firstPage) = 0;
    // The main menu, in place of the open section.
    virtual void returnToMenu() = 0;
    // A text on the status line for ms milliseconds.
    virtual void showStatusBriefly(const char* text, uint32_t ms) = 0;
    // The desktop: the one group the views are inserted into, and the view
    // a redraw ends on.
    virtual cDesktop& desktop() = 0;
};
