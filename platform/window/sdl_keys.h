// SDL key presses as the PC keyboard's BIOS would report them. Plain
// characters come from the text the layout produces and are not handled here;
// this covers the keys that give no text (Enter, the arrows, F1...) and the
// Alt and Ctrl combinations.
#pragma once
#include <cstdint>

namespace platform::sdlkeys {

// keycode and modifiers are SDL_Keycode and SDL_Keymod values. true when the
// key gives a key of its own: charCode, or 0 and scanCode for an extended key.
bool translate(int32_t keycode, uint16_t modifiers, uint8_t& charCode, uint8_t& scanCode);
// With these modifiers a key press makes its key (or none) by itself, and the
// text the layout makes of it must not be typed as well.
bool swallowsText(uint16_t modifiers);
// The same for one key: also a key that translate turns into a key of its own
// although it makes text (Shift-Space).
bool swallowsText(int32_t keycode, uint16_t modifiers);

}  // namespace platform::sdlkeys
