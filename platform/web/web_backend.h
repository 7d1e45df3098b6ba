// The machine as a web page: the frame goes to a <canvas> of the mode's size,
// the mouse, the keys and the touches come from the page's events, and the
// polls' idle waits give the browser its turn (Asyncify unwinds the program's
// stack there and winds it up again when the wait is over), so that the
// reader's blocking loops run as they are.
#pragma once
#include <cstdint>

#include "platform/backend.h"
#include "platform/dirty_region.h"
#include "platform/key_buffer.h"
#include "platform/mouse_state.h"
#include "platform/pixel_buffer.h"
#include "platform/web/canvas_pixels.h"

namespace platform {

class cWebBackend : public cBackend {
public:
    // As in the window: polls in a row that found nothing before a poll
    // waits, and how long; a change reaches the canvas at most once a refresh
    // of the browser's (the page tells when it has had one).
    // After a poll with news, the desktop's idle pass polls the keys and the
    // mouse once for each of its idle objects (the clock and the timer)
    // before the program gets the event: those four polls must not wait, or
    // every click reaches the page a browser timer late.
    static constexpr int idlePollsBeforeWait = 8;
    static constexpr int idleWaitMs = 5;
    static constexpr int longIdlePolls = 50;
    static constexpr int longIdleWaitMs = 1000;
    // After a long wait, the empty polls that do not wait: the desktop's
    // pass over its idle objects (the clock, the timer, a brief status
    // message) polls the keys and the mouse before each.
    static constexpr int pollsAfterLongWait = 12;
    // A program busy drawing lets the browser show what it drew this often.
    static constexpr int64_t refreshUs = 1000000 / 60;

    // The events the page queues (kelmo_page.js keeps the same numbers).
    enum tEventKind : int32_t { noEvent = 0, keyDown = 1, pointerMove = 2, buttonDown = 3, buttonUp = 4, wheel = 5,
                                closeRequest = 6 };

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

    uint32_t clockMs() override;
    void timeOfDay(int& hours, int& minutes, int& seconds) override;

private:
    // Takes the page's events; with keepClicksApart it stops after a button
    // change until a mouseState call has returned it.
    void pump(bool keepClicksApart);
    void handleKey(const char* code, uint32_t modifiers, uint32_t text);
    void idle(bool found);
    void render(bool now);
    int64_t nowUs() const;

    cPixelBuffer frame;
    int width = 0, height = 0;
    bool open = false;
    cDirtyRegion dirty;
    cCanvasPixels canvasPixels;
    // The browser has shown nothing drawn since the last time it had its turn.
    bool presentedSinceYield = false;
    int64_t lastYieldUs = 0;

    cKeyBuffer keyBuffer;
    cMouseState pointer;
    bool buttonUnseen = false;
    cMouseSeen mouseSeen;
    int emptyPolls = 0;
    int pollsAfterWake = 0;
};

}  // namespace platform
