// In-process control of the headless backend, for tests that run the reader's
// code inside the test program instead of through KELMO_SCRIPT. (Defined in
// platform/platform.cpp, beside the one headless backend it drives.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

// Selects the headless backend (as KELMO_PLATFORM=headless would) with no
// script, empty input, virtual clock 0 ms and 12:00:00; closes any frame.
// Forgets the time listeners and any close request too, so that tests can
// run one after another in one process.
void start();
// Puts one key into the 16-key buffer (charCode 0 and a scan code for an
// extended key); false when the buffer is full.
bool queueKey(uint8_t charCode, uint8_t scanCode);
// The mouse's position and buttons (bit 0 left, bit 1 right) from now on.
void setMouse(int x, int y, uint16_t buttons);
// Virtual time passes (time listeners are told).
void advanceClock(uint32_t ms);
void setTimeOfDay(int hours, int minutes, int seconds);
// What the monitor shows now, or none: the rectangles of the frame that
// videoUpdate presented (the pointer among them), as the window shows them;
// what was written into the frame and never presented is not there.
const uint16_t* monitor();
// Writes the monitor (not the frame) as an RGB PNG, or with KELMO_WINDOW the
// window's picture of it; false on failure.
bool writePng(const char* path);

// Starts as start() does and then takes its input from a script given as
// text, exactly as from a KELMO_SCRIPT file called name: the polls move it
// on, and its end is the close request. false, with "name:line: message" in
// error, when a line is bad.
bool startScript(const std::string& name, const std::string& text, std::string& error);
// Starts as the program does with KELMO_PLATFORM=headless: the time of day
// from KELMO_TIME (HH:MM:SS) and the script from the file KELMO_SCRIPT names,
// if set and not empty. false, with the message in error, when either is bad.
bool startFromEnvironment(std::string& error);
// Reads a PNG file as 8-bit RGB triples, rows top to bottom (for checking
// snapshots); false when it cannot be read.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

}  // namespace platform::headless
