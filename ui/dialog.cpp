// cDialog: the group's dispatch, then the closing commands.
#include "ui/dialog.h"

// The children see each event first; a command from cmOK to cmNo that none of them cleared then
// ends the modal run with itself as the result.
cDialog::cDialog(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* title)
    : cWindow(left, top, right, bottom, title) {}

void cDialog::handleEvent(cEvent& event) {
    cGroup::handleEvent(event);
    if (event.what == evCommand && event.command >= cmOK && event.command <= cmNo) {
        endModal(event.command);
        clearEvent(event);
    }
}
