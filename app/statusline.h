// cStatusLine: the band along the bottom edge with the status text, the timer and the clock.
#pragma once
#include <cstdint>

#include "graphics/rect.h"
#include "ui/group.h"

struct cFont;

// The status message buffer holds this many characters with its terminator.
constexpr int32_t statusMessageSize = 80;

class cStatusLine : public cGroup {
public:
    char* statusText = nullptr;  // owned, or none
    cFont* statusFont = nullptr;  // not owned

    // Builds the timer and clock, which register with the desktop: it must exist.
    explicit cStatusLine(cRect rect);
    ~cStatusLine() override;

    void draw() override;
    // Keeps a copy of text and shows it at once unless the redraw lock is held.
    void setStatusText(const char* text);
    // Shows text for the given time, then "Ready" again (from the idle list).
    void showBriefly(const char* text, uint32_t ms);
    void idle() override;

private:
    bool brief = false;
    uint32_t briefFrom = 0, briefFor = 0;
};

// "Loading page `NAME'" in a buffer of statusMessageSize characters; a name
// too long for it is cut so that the closing apostrophe still fits.
void loadingMessage(const char* name, char (&message)[statusMessageSize]);
