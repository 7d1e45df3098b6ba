// The browser's keys as SDL names them, so that they reach the PC key table
// of the window (platform/window/sdl_keys.h) unchanged. KeyboardEvent.code names the
// key by its place on a US keyboard, as SDL's keycodes do for the keys that
// give no text and the letters that Alt and Ctrl go with.
#pragma once
#include <cstdint>

namespace platform::domkeys {

// Bits of the modifiers the page reports with each key.
enum : uint32_t { domShift = 1, domCtrl = 2, domAlt = 4, domAltGraph = 8, domNumLock = 16 };

// The SDL keycode of a KeyboardEvent.code ("KeyA", "ArrowUp", "F1"...), or 0
// for a key the table does not know.
int32_t keycode(const char* code);
// The SDL modifier bits (SDL_Keymod) of the page's dom* bits.
uint16_t modifiers(uint32_t dom);

}  // namespace platform::domkeys
