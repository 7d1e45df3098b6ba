// The machine without a window: the frame and the monitor live in memory (the
// frame reaches the monitor only through videoUpdate, as the window's surface
// does: the rectangles given to it are copied at the next poll, or when the
// monitor is looked at, as the window refreshes them at the next poll), the
// clocks are virtual, and input comes from a script or from the test that
// drives it in-process.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/dirty_region.h"
#include "platform/headless/script.h"
#include "platform/key_buffer.h"
#include "platform/mouse_state.h"
#include "platform/pixel_buffer.h"
#include "platform/window_scale.h"

namespace platform {

class cHeadlessBackend : public cBackend {
public:
    // The watchdog after the script's close request: a program still polling
    // this much later is ended with status 3.
    static constexpr uint32_t closeGraceMs = 60000;
    static constexpr uint64_t closeGracePolls = 1000000;
    // A command the program never observes in this many polls ends it too.
    static constexpr uint64_t stallPolls = 1000000;

    // Back to the start: no frame, no input, clock 0 ms at 12:00:00, no script.
    void reset();
    // Follows the script from the next poll on; when it is over (at once for
    // an empty one) the close request is made.
    void follow(const cScript& script);
    void setTimeOfDay(int hours, int minutes, int seconds);
    // The window the frame is shown in (KELMO_WINDOW), as the SDL window
    // shows it: the script's positions are the window's, snapshots are of
    // the whole window, border and all, and F10 switches between
    // pixel-perfect and smooth. 0 x 0 (the default): no window, the frame
    // itself.
    void setWindowSize(int windowWidth, int windowHeight);
    // What the window shows (the monitor scaled and placed in it, black
    // around), windowWidth x windowHeight pixels; false without a window.
    bool windowPicture(std::vector<uint16_t>& pixels, int& windowWidth, int& windowHeight) const;
    // Virtual time passes; the time listeners are told once.
    void advanceClock(uint32_t ms);
    // The key buffer and the mouse, for the in-process input of tests.
    cKeyBuffer& keys() { return keyBuffer; }
    cMouseState& mouse() { return pointer; }
    // What the monitor shows: the rectangles of the frame given to
    // videoUpdate since the mode was opened; none when closed.
    const uint16_t* monitor() const {
        refreshMonitor();
        return open ? shown.data() : nullptr;
    }
    // Writes what is shown as an RGB PNG: the window's picture when there is
    // a window, else the monitor (never the frame); false when no mode is
    // open or the file cannot be written.
    bool writePng(const char* path) const;
    // F10 has asked for smooth scaling of the window.
    bool smoothScaling() const { return smoothAsked; }

    // cBackend: the calls of platform.h.
    bool videoOpen(int width, int height) override;
    void videoClose() override;
    bool videoIsOpen() const override { return open; }
    uint16_t* videoFrame() override { return open ? frame.data() : nullptr; }
    int videoWidth() const override { return width; }
    int videoHeight() const override { return height; }
    void videoUpdate(int left, int top, int right, int bottom) override;

    bool mouseReset() override;
    void mouseState(int& x, int& y, uint16_t& buttons) override;
    void mouseSetPosition(int x, int y) override { pointer.moveTo(x, y); }
    void mouseSetRangeX(int minX, int maxX) override { pointer.setRangeX(minX, maxX); }
    void mouseSetRangeY(int minY, int maxY) override { pointer.setRangeY(minY, maxY); }

    bool keyWaiting() override;
    int keyRead() override;

    uint32_t clockMs() override { return now; }
    void timeOfDay(int& hours, int& minutes, int& seconds) override;

private:
    enum class tAwait : uint8_t { nothing, mouse, key };

    // Every poll starts by moving the script on and ends by letting idle
    // virtual time pass; found tells whether the poll gave the program news.
    void beginPoll();
    void endPoll(bool found);
    void takeCommands();
    static bool awaitFile(const std::string& file);
    void snap(const tScriptCommand& command);
    void noteMemory(const tScriptCommand& command);
    [[noreturn]] void giveUp(const char* why);

    // Copies the rectangles given to videoUpdate since the last refresh from
    // the frame to the monitor.
    void refreshMonitor() const;

    cPixelBuffer frame;
    mutable cPixelBuffer shown;
    mutable cDirtyRegion changed;
    int width = 0, height = 0;
    bool open = false;
    int windowW = 0, windowH = 0;
    bool smoothAsked = false;
    bool pointerOnBorder = false;  // the script's last move went to the border

    cKeyBuffer keyBuffer;
    cMouseState pointer;
    // What the last mouseState call returned.
    cMouseSeen mouseSeen;

    uint32_t now = 0;
    int32_t dayStart = 12 * 3600;

    cScript script;
    bool scripted = false;
    size_t next = 0;
    tAwait awaiting = tAwait::nothing;
    bool mouseObserved = true;
    uint64_t awaitedKeys = 0;
    bool waiting = false;
    uint32_t waitLeft = 0;
    uint64_t pollsWithoutProgress = 0;
    bool ended = false;
    uint32_t endedAt = 0;
    uint64_t pollsSinceEnd = 0;
};

}  // namespace platform
