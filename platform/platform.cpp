// Placeholder backend until the real ones land: no window, no input.
#include "platform/platform.h"

#include <cstddef>
#include <vector>

namespace platform {
namespace {
std::vector<uint16_t> frame;
int fw = 0, fh = 0;
bool open = false;
}  // namespace
void init() {}
bool isHeadless() { return true; }
bool videoOpen(int w, int h) {
    frame.assign(static_cast<size_t>(w) * h, 0);
    fw = w;
    fh = h;
    open = true;
    return true;
}
void videoClose() { open = false; }
bool videoIsOpen() { return open; }
uint16_t* videoFrame() { return open ? frame.data() : nullptr; }
int videoWidth() { return fw; }
int videoHeight() { return fh; }
void videoUpdate(int, int, int, int) {}
bool mouseReset() { return false; }
void mouseState(int& x, int& y, uint16_t& b) { x = y = 0; b = 0; }
void mouseSetPosition(int, int) {}
void mouseSetRangeX(int, int) {}
void mouseSetRangeY(int, int) {}
bool keyWaiting() { return true; }
int keyRead() { static int n = 0; return (n++ % 2) ? 0x2D : 0; }
uint32_t clockMs() { return 0; }
void timeOfDay(int& h, int& m, int& s) { h = 12; m = s = 0; }
void addTimeListener(tTimeListener) {}
void removeTimeListener(tTimeListener) {}
}  // namespace platform

#include "platform/headless.h"
namespace platform::headless {
void start() {}
bool queueKey(uint8_t, uint8_t) { return false; }
void setMouse(int, int, uint16_t) {}
void advanceClock(uint32_t) {}
void setTimeOfDay(int, int, int) {}
const uint16_t* monitor() { return videoFrame(); }
bool writePng(const char*) { return false; }
}  // namespace platform::headless
