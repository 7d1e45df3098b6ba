// The machine interface: chooses a backend at start-up and hands every call
// to it.
#include "platform/platform.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/close_request.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "platform/png_file.h"
#include "platform/time_listeners.h"

namespace platform {
namespace {

// Calls to the interface go through one pointer, active, which starts at a static headless backend
// and so is usable before init(). init() turns it to the window backend when there is one and the
// environment does not ask for headless; otherwise the headless side is set up from environment
// variables. The functions in platform::headless work on the static object itself, whichever
// backend is active, and start() resets it and makes it the active one. Apart from that, a flag
// remembers a failed output until exitStatus() is asked.
cHeadlessBackend headlessBackend;
// Until init() chooses, the headless backend answers without any input: code
// run before (tests that never start the platform) opens no window.
cBackend* active = &headlessBackend;
bool initialised = false;
bool outputFailed = false;

// KELMO_TIME=HH:MM:SS, two digits each.
bool parseTime(const char* text, int& h, int& m, int& s) {
    auto two = [&](int at, int most, int& v) {
        if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
        v = (text[at] - '0') * 10 + (text[at + 1] - '0');
        return v <= most;
    };
    // The length is tested first and && stops there, so the fixed indexes, up to 7, stay inside
    // the string. "23:59:07" gives 23, 59 and 7; "9:05:00" has seven characters and is refused,
    // and "24:00:00" fails at the hour.
    return std::strlen(text) == 8 && text[2] == ':' && text[5] == ':' && two(0, 23, h) && two(3, 59, m) &&
           two(6, 59, s);
}

}  // namespace

void tuneAllocator() {
    // Setting the threshold, even to glibc's usual starting value, is what stops glibc from
    // adjusting it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The heap grows a megabyte ahead and keeps a megabyte when it shrinks:
    // start-up's blocks come and go in the same few hundred kilobytes, which
    // would otherwise be given back and mapped again, a page fault each.
    mallopt(M_TOP_PAD, 1024 * 1024);
}

void init() {
    if (initialised) return;
    // headless::start() does not set this, so an init() that follows it still chooses a backend.
    initialised = true;
    tuneAllocator();
    cBackend* window = windowBackend();
    installSignalHandlers();
    const char* chosen = std::getenv("KELMO_PLATFORM");
    // Without a window backend the headless one is taken, whatever the variable says.
    if (window && (!chosen || std::strcmp(chosen, "headless") != 0)) {
        active = window;
        return;
    }
    std::string error;
    if (!headless::startFromEnvironment(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::fflush(stderr);
        std::exit(2);
    }
}

// Also true before init(), since active starts at the headless backend.
bool isHeadless() { return active == &headlessBackend; }

void noteOutputFailed() { outputFailed = true; }
int exitStatus(int programStatus) { return programStatus == 0 && outputFailed ? 2 : programStatus; }

bool videoOpen(int width, int height) { return active->videoOpen(width, height); }
void videoClose() { active->videoClose(); }
bool videoIsOpen() { return active->videoIsOpen(); }
uint16_t* videoFrame() { return active->videoFrame(); }
int videoWidth() { return active->videoWidth(); }
int videoHeight() { return active->videoHeight(); }
void videoUpdate(int left, int top, int right, int bottom) { active->videoUpdate(left, top, right, bottom); }

bool mouseReset() { return active->mouseReset(); }
void mouseState(int& x, int& y, uint16_t& buttons) { active->mouseState(x, y, buttons); }
void mouseSetPosition(int x, int y) { active->mouseSetPosition(x, y); }
void mouseSetRangeX(int minX, int maxX) { active->mouseSetRangeX(minX, maxX); }
void mouseSetRangeY(int minY, int maxY) { active->mouseSetRangeY(minY, maxY); }

bool keyWaiting() { return active->keyWaiting(); }
int keyRead() { return active->keyRead(); }

uint32_t clockMs() { return active->clockMs(); }
void timeOfDay(int& hours, int& minutes, int& seconds) { active->timeOfDay(hours, minutes, seconds); }

}  // namespace platform

namespace platform::headless {

void start() {
    headlessBackend.reset();
    resetCloseRequests();
    clearTimeListeners();
    active = &headlessBackend;
}

bool startScript(const std::string& name, const std::string& text, std::string& error) {
    // This comes before the parsing, so a bad script still leaves a freshly reset headless backend
    // active, with no script to follow.
    start();
    cScript script;
    if (!script.parse(name, text, error)) return false;
    headlessBackend.follow(script);
    return true;
}

bool startFromEnvironment(std::string& error) {
    start();
    const char* time = std::getenv("KELMO_TIME");
    // A variable set to nothing counts as unset, here and for the two below.
    if (time && *time) {
        int h = 0, m = 0, s = 0;
        if (!parseTime(time, h, m, s)) {
            error = std::string("KELMO_TIME: '") + time + "' is not a time of day (HH:MM:SS)";
            return false;
        }
        headlessBackend.setTimeOfDay(h, m, s);
    }
    const char* window = std::getenv("KELMO_WINDOW");
    if (window && *window) {
        int w = 0, h = 0;
        char end = 0;
        // The %c catches anything after the height: "800x600" converts two items and passes,
        // "800x600x" converts three and "800" only one, so both are refused.
        if (std::sscanf(window, "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384) {
            error = std::string("KELMO_WINDOW: '") + window + "' is not a window size (WxH)";
            return false;
        }
        headlessBackend.setWindowSize(w, h);
    }
    cScript script;
    const char* path = std::getenv("KELMO_SCRIPT");
    if (path && *path && !script.load(path, error)) return false;
    // With no path given, this hands over the script as constructed, with nothing loaded.
    headlessBackend.follow(script);
    return true;
}

bool queueKey(uint8_t charCode, uint8_t scanCode) { return headlessBackend.keys().put(charCode, scanCode); }

void setMouse(int x, int y, uint16_t buttons) {
    headlessBackend.mouse().moveTo(x, y);
    // Only the left and right bits are kept: 7 becomes 3.
    headlessBackend.mouse().buttons = buttons & 3;
}

void advanceClock(uint32_t ms) { headlessBackend.advanceClock(ms); }
void setTimeOfDay(int hours, int minutes, int seconds) { headlessBackend.setTimeOfDay(hours, minutes, seconds); }
const uint16_t* monitor() { return headlessBackend.monitor(); }
bool writePng(const char* path) { return headlessBackend.writePng(path); }

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    // No backend is involved; on failure width, height and rgb keep their old values.
    return readPngRgb(path, width, height, rgb);
}

}  // namespace platform::headless
