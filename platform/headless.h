// In-process control of the headless backend, for tests that run the reader's
// code inside the test program instead of through KELMO_SCRIPT.
#pragma once
#include <cstdint>

namespace platform::headless {

// Selects the headless backend (as KELMO_PLATFORM=headless would) with no
// script, empty input, virtual clock 0 ms and 12:00:00; closes any frame.
void start();
// Puts one key into the 16-key buffer (charCode 0 and a scan code for an
// extended key); false when the buffer is full.
bool queueKey(uint8_t charCode, uint8_t scanCode);
// The mouse's position and buttons (bit 0 left, bit 1 right) from now on.
void setMouse(int x, int y, uint16_t buttons);
// Virtual time passes (time listeners are told).
void advanceClock(uint32_t ms);
void setTimeOfDay(int hours, int minutes, int seconds);
// What the monitor shows now: the presented frame with the pointer, or none.
const uint16_t* monitor();
// Writes the monitor as an RGB PNG; false on failure.
bool writePng(const char* path);

}  // namespace platform::headless
