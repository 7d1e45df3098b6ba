// The headless machine: frame in memory, virtual clocks, scripted input.
#include "platform/headless/headless_backend.h"

#include <cinttypes>
#include <cstdlib>
#include <algorithm>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/close_request.h"
#include "platform/png_file.h"
#include "platform/screenshot.h"
#include "platform/terminal_text.h"
#include "platform/poll_hook.h"
#include "platform/time_listeners.h"

namespace platform {

namespace {
constexpr int32_t secondsPerDay = 24 * 3600;
}

void cHeadlessBackend::reset() {
    frame.clear();
    shown.clear();
    changed.clear();
    width = height = 0;
    open = false;
    keyBuffer.clear();
    pointer = cMouseState();
    mouseSeen.forget();
    now = 0;
    dayStart = 12 * 3600;
    script = cScript();
    scripted = false;
    next = 0;
    awaiting = tAwait::nothing;
    mouseObserved = true;
    awaitedKeys = 0;
    waiting = false;
    waitLeft = 0;
    pollsWithoutProgress = 0;
    ended = false;
    endedAt = 0;
    pollsSinceEnd = 0;
    windowW = windowH = 0;
    smoothAsked = false;
    pointerOnBorder = false;
}

void cHeadlessBackend::setWindowSize(int w, int h) {
    windowW = w > 0 && h > 0 ? w : 0;
    windowH = w > 0 && h > 0 ? h : 0;
    smoothAsked = windowW && smoothScalingKept();
}

bool cHeadlessBackend::windowPicture(std::vector<uint16_t>& pixels, int& ww, int& wh) const {
    if (!open || !windowW) return false;
    cWindowScale scale;
    scale.place(width, height, windowW, windowH, smoothAsked);
    pixels.assign(static_cast<size_t>(windowW) * windowH, 0);
    scale.drawAll(monitor(), pixels.data());
    ww = windowW;
    wh = windowH;
    return true;
}

void cHeadlessBackend::follow(const cScript& s) {
    script = s;
    scripted = true;
    next = 0;
}

void cHeadlessBackend::setTimeOfDay(int hours, int minutes, int seconds) {
    // Kept as the time of day at virtual 0 ms, so that it goes on with the clock.
    int32_t t = (hours * 3600 + minutes * 60 + seconds) - static_cast<int32_t>((now / 1000) % secondsPerDay);
    dayStart = ((t % secondsPerDay) + secondsPerDay) % secondsPerDay;
}

void cHeadlessBackend::timeOfDay(int& hours, int& minutes, int& seconds) {
    const int32_t t = static_cast<int32_t>((dayStart + now / 1000) % secondsPerDay);
    hours = t / 3600;
    minutes = t / 60 % 60;
    seconds = t % 60;
}

void cHeadlessBackend::advanceClock(uint32_t ms) {
    if (ms == 0) return;
    now += ms;
    notifyTimeListeners(now);
}

bool cHeadlessBackend::videoOpen(int w, int h) {
    if (!isVideoMode(w, h)) return false;
    // The mode already set stays as it is, frame and monitor, as the window does.
    if (open && w == width && h == height) return true;
    const size_t pixels = static_cast<size_t>(w) * h;
    changed.clear();
    // The first present writes the whole frame; the monitor is written at
    // the first refresh.
    if (!frame.assignBlack(pixels, true) || !shown.assignBlack(pixels)) {
        videoClose();
        return false;
    }
    width = w;
    height = h;
    open = true;
    pointer.fitScreen(w, h);
    return true;
}

void cHeadlessBackend::videoClose() {
    open = false;
    frame.clear();
    shown.clear();
    changed.clear();
}

void cHeadlessBackend::videoUpdate(int left, int top, int right, int bottom) {
    if (!open) return;
    changed.addOnScreen({left, top, right, bottom}, width, height);
}

void cHeadlessBackend::refreshMonitor() const {
    if (!open) return;
    for (int i = 0; i < changed.size(); ++i) {
        const tArea& a = changed[i];
        const size_t length = static_cast<size_t>(a.right - a.left + 1) * sizeof(uint16_t);
        for (int y = a.top; y <= a.bottom; ++y) {
            const size_t at = static_cast<size_t>(y) * width + a.left;
            std::memcpy(shown.data() + at, frame.data() + at, length);
        }
    }
    changed.clear();
}

bool cHeadlessBackend::writePng(const char* path) const {
    if (!open || !path) return false;
    std::vector<uint16_t> window;
    int ww = 0, wh = 0;
    if (windowPicture(window, ww, wh)) return writePng565(path, window.data(), ww, wh);
    return writePng565(path, monitor(), width, height);
}

bool cHeadlessBackend::mouseReset() {
    // No window, no mouse: the pointer lives in the window, as in the SDL backend.
    if (!open) return false;
    pointer.reset(width, height);
    return true;
}

void cHeadlessBackend::mouseState(int& x, int& y, uint16_t& buttons) {
    beginPoll();
    x = pointer.x;
    y = pointer.y;
    buttons = pointer.buttons;
    const bool changed = mouseSeen.take(pointer);
    mouseObserved = true;
    endPoll(changed);
}

bool cHeadlessBackend::keyWaiting() {
    beginPoll();
    const bool waitingKey = !keyBuffer.empty();
    endPoll(waitingKey);
    return waitingKey;
}

int cHeadlessBackend::keyRead() {
    // Waits like the console does, for as long as a key can still come: the
    // script's, or the close request's at its end. In-process there is
    // nothing to wait for, and an empty buffer reads as 0.
    while (keyBuffer.empty()) {
        if (!scripted) {
            deliverCloseRequest(keyBuffer);
            if (keyBuffer.empty()) return 0;
            break;
        }
        keyWaiting();
    }
    return keyBuffer.read();
}

void cHeadlessBackend::beginPoll() {
    // The modules loaded since the last poll are read here (the sound kit's
    // hook), as in the window: start-up goes on to its first frame first.
    runPollHook();
    refreshMonitor();
    deliverCloseRequest(keyBuffer);
    if (!scripted) return;
    if (awaiting == tAwait::mouse && !mouseObserved) return;
    if (awaiting == tAwait::key && keyBuffer.keysRead() < awaitedKeys) return;
    awaiting = tAwait::nothing;
    takeCommands();
    deliverCloseRequest(keyBuffer);
}

// Takes commands until one of them needs the program to see it (or time to
// pass) before the next; snaps and finished waits take no poll of their own.
void cHeadlessBackend::takeCommands() {
    const auto& commands = script.commands();
    while (next < commands.size()) {
        const tScriptCommand& c = commands[next];
        switch (c.kind) {
            case tScriptCommand::wait:
                if (!waiting) {
                    waiting = true;
                    waitLeft = c.ms;
                }
                if (waitLeft > 0) return;
                waiting = false;
                ++next;
                pollsWithoutProgress = 0;
                continue;
            case tScriptCommand::move:
                if (windowW) {
                    // A window position: over the border the pointer stays.
                    cWindowScale scale;
                    scale.place(width, height, windowW, windowH, smoothAsked);
                    int fx = 0, fy = 0;
                    pointerOnBorder = !open || !scale.toFrame(c.x, c.y, fx, fy);
                    if (!pointerOnBorder) pointer.moveTo(fx, fy);
                } else {
                    pointer.moveTo(c.x, c.y);
                }
                break;
            case tScriptCommand::press:
                // A press on the window's border does nothing.
                if (!pointerOnBorder) pointer.buttons |= c.button;
                break;
            case tScriptCommand::release:
                pointer.buttons &= static_cast<uint16_t>(~c.button);
                break;
            case tScriptCommand::key:
                if (c.charCode == screenshotCharCode && c.scanCode == screenshotScanCode) {
                    // The screenshot key is the platform's: what the monitor
                    // shows is saved at once, and the buffer never sees it.
                    saveScreenshot(monitor(), width, height);
                    ++next;
                    continue;
                }
                if (windowW && c.charCode == 0 && c.scanCode == smoothKeyScanCode) {
                    // F10 is the window's, as in the SDL window.
                    smoothAsked = !smoothAsked;
                    keepSmoothScaling(smoothAsked);
                    ++next;
                    continue;
                }
                if (keyBuffer.full()) return;
                keyBuffer.put(c.charCode, c.scanCode);
                awaiting = tAwait::key;
                awaitedKeys = keyBuffer.keysRead() + static_cast<uint64_t>(keyBuffer.size());
                ++next;
                pollsWithoutProgress = 0;
                return;
            case tScriptCommand::wheel:
                // As one turn of the real wheel: the keys it gives, no more
                // than the buffer takes; like a key, it waits for room.
                if (keyBuffer.size() + std::min(std::abs(c.steps), cKeyBuffer::wheelKeysPerTurn) >
                    cKeyBuffer::capacity)
                    return;
                keyBuffer.putWheel(c.steps);
                awaiting = tAwait::key;
                awaitedKeys = keyBuffer.keysRead() + static_cast<uint64_t>(keyBuffer.size());
                ++next;
                pollsWithoutProgress = 0;
                return;
            case tScriptCommand::snap:
                snap(c);
                ++next;
                continue;
            case tScriptCommand::memory:
                noteMemory(c);
                ++next;
                continue;
            case tScriptCommand::await:
                if (!awaitFile(c.file)) giveUp("the file to await did not appear within a minute");
                ++next;
                pollsWithoutProgress = 0;
                continue;
        }
        // A mouse command: the next one waits until a mouseState call has
        // returned this one's state, so that a click's press and release
        // are seen by separate polls.
        awaiting = tAwait::mouse;
        mouseObserved = false;
        ++next;
        pollsWithoutProgress = 0;
        return;
    }
    if (!ended) {
        ended = true;
        endedAt = now;
        requestClose();
    }
}

// A file that a test makes, waited for in real time (no virtual time
// passes): a minute only catches a test that never makes it.
bool cHeadlessBackend::awaitFile(const std::string& file) {
    for (int i = 0; i < 6000; ++i) {
        if (::access(file.c_str(), F_OK) == 0) return true;
        ::usleep(10000);
    }
    return false;
}

void cHeadlessBackend::snap(const tScriptCommand& c) {
    const char* problem = nullptr;
    if (!open)
        problem = "nothing on the monitor to snap";
    else if (!writePng(c.file.c_str()))
        problem = "cannot write the snapshot";
    if (problem) {
        std::fprintf(stderr, "%s:%d: %s '%s'\n", terminalText(script.name()).c_str(), c.line, problem,
                     terminalText(c.file).c_str());
        std::fflush(stderr);
    }
}

// The process's peak resident size so far in KiB, from the kernel's own
// account; 0 where it cannot be read.
static uint64_t peakResidentKb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    uint64_t kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %" SCNu64, &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// The bytes handed out by the allocator and not yet given back, from the
// heap and from blocks of their own (the same figure whatever the addresses
// the program happened to get), and the peak resident size so far.
void cHeadlessBackend::noteMemory(const tScriptCommand& c) {
    const struct mallinfo2 info = mallinfo2();
    const uint64_t peak = peakResidentKb();
    FILE* out = std::fopen(c.file.c_str(), "a");
    bool written = out != nullptr;
    if (out) {
        written = std::fprintf(out, "heap %zu peak %" PRIu64 "\n", info.uordblks + info.hblkhd, peak) > 0;
        written = std::fclose(out) == 0 && written;
    }
    if (!written) {
        std::fprintf(stderr, "%s:%d: cannot append to '%s'\n", terminalText(script.name()).c_str(), c.line,
                     terminalText(c.file).c_str());
        std::fflush(stderr);
    }
}

void cHeadlessBackend::endPoll(bool found) {
    if (!scripted) return;
    if (ended) {
        // No virtual time passes after the script: the polls of the
        // shut-down are no time of the script's, and the music written then
        // would outlast it. A program that goes on polling is ended after
        // the grace polls.
        ++pollsSinceEnd;
        if (now - endedAt >= closeGraceMs || pollsSinceEnd >= closeGracePolls)
            giveUp("the program did not end after the close request");
        return;
    }
    if (waiting && waitLeft > 0) {
        if (!found) {
            --waitLeft;
            advanceClock(1);
            pollsWithoutProgress = 0;
        }
        return;
    }
    if (++pollsWithoutProgress >= stallPolls) giveUp("the program stopped taking the script's input");
}

void cHeadlessBackend::giveUp(const char* why) {
    // Named after the command last taken (or waited for), as a bad line is.
    const auto& commands = script.commands();
    size_t at = next;
    if (awaiting != tAwait::nothing || at == commands.size()) at = at > 0 ? at - 1 : 0;
    std::fflush(stdout);
    if (!ended && at < commands.size())
        std::fprintf(stderr, "%s:%d: %s\n", terminalText(script.name()).c_str(), commands[at].line, why);
    else
        std::fprintf(stderr, "kelmo: %s\n", why);
    std::fflush(stderr);
    _exit(3);
}

}  // namespace platform
