// The reading features' keys and commands, handed to each feature.
#include "app/readingfeatures.h"

#include <cstdint>

#include "app/continuestate.h"
#include "app/finddialog.h"
#include "app/readinghost.h"
#include "app/readingkeys.h"
#include "ui/event.h"

namespace {

// Ctrl with a letter gives the letter's place in the alphabet: F is the sixth, so 6.
constexpr uint8_t charCtrlF = 6;

}  // namespace

void readingEventArrives(cReadingHost& host, const cEvent& event) {
    if (event.what == evMouseDown) clearLinkFocus(host);
}

void handleReadingEvent(cReadingHost& host, cEvent& event) {
    if (event.what == evCommand) {
        // Noted but not cleared, so the application still gets the command.
        noteReadingCommand(host, event.command);
        return;
    }
    if (event.what != evKeyDown) return;
    if (event.keyCode == kbF3 || event.charCode == charCtrlF) {
        clearEvent(event);
        runFind(host);
        return;
    }
    // In an open section C falls through to sectionKey, which leaves it uncleared.
    if (!host.shownContents() && (event.charCode == 'c' || event.charCode == 'C')) {
        clearEvent(event);
        if (!continueReading(host)) host.showStatusBriefly("Nothing to continue", 2000);
        return;
    }
    // Tab on a page without links is cleared too, as sectionKey still returns true.
    if (sectionKey(host, event)) clearEvent(event);
}

// Must run before shutDown destroys the application behind the host.
void saveReadingAtEnd(cReadingHost& host) { writeReadingAtEnd(host); }
