// What both kinds of push button share: following the mouse and firing.
#pragma once
#include <cstdint>

#include "ui/event.h"

class cView;

namespace pushButton {

// Keeps the highlight in step with the pointer for a mouse event; true when a
// release over the button asks it to fire.
bool followMouse(cView& button, bool& highlighted, const cEvent& event);

// Goes dark, sends the command to the owner or the desktop, and lights up
// again when the pointer is still over it. A receiver that destroyed the
// button answers none; then nothing of the button is touched again.
void fire(cView& button, bool& highlighted, uint16_t command, uint8_t flags);

}  // namespace pushButton
