// Mouse tracking and firing shared by the text and the picture buttons.
#include "ui/pushbutton.h"

#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/group.h"
#include "ui/view.h"

namespace pushButton {

// The highlight flag lives in the button and is shared by reference: followMouse sets it from the
// pointer, and once it answers true the caller goes on to fire, which clears the flag and sends
// the command before it returns.
bool followMouse(cView& button, bool& highlighted, const cEvent& event) {
    const bool inside = button.containsPoint(cPoint{event.x, event.y});
    if (inside != highlighted) {
        highlighted = inside;
        button.drawView();
    }
    return event.what == evMouseUp && highlighted;
}

void fire(cView& button, bool& highlighted, uint16_t command, uint8_t flags) {
    highlighted = false;
    button.drawView();
    cView* receiver =
        (flags & bfToDesktop) ? static_cast<cView*>(theDesktop()) : static_cast<cView*>(button.owner);
    if (!message(receiver, evCommand, command, &button)) return;
    // The position is read afresh, as the pointer may have moved while the command was handled.
    int32_t x = 0, y = 0;
    getMousePosition(x, y);
    const cPoint p = button.makeLocal(cPoint{x, y});
    // Extents are inclusive: with extentX 99, x from 0 to 99 is inside.
    if (p.x >= 0 && p.y >= 0 && p.x <= button.extentX && p.y <= button.extentY) {
        highlighted = true;
        button.drawView();
    }
}

}  // namespace pushButton
