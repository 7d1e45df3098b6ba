// The machine as an SDL2 window: the frame reaches the window through the
// window's own surface, placed and scaled by the backend itself
// (platform/window_scale.h) straight into the surface's pixels, only the
// changed rectangles (platform/window/surface_painter.h); the mouse and the
// keys come from SDL's events.
#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/dirty_region.h"
#include "platform/pixel_buffer.h"
#include "platform/key_buffer.h"
#include "platform/mouse_state.h"
#include "platform/window_scale.h"
#include "platform/window/idle_pace.h"
#include "platform/window/surface_painter.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class cSdlBackend : public cBackend {
public:
    static constexpr int noWindowWaitMs = 50;  // without a window, which no input wakes
    // A change is shown by the next poll, or by the next update once the
    // monitor is this old; but never more often than the display refreshes.
    static constexpr int64_t refreshAfterUs = 8000;
    static constexpr int defaultRefreshHz = 60;

    // Settings SDL must have before any part of it starts (the sound's too);
    // the clock starts here.
    void prepare();

    // cBackend: the calls of platform.h.
    bool videoOpen(int width, int height) override;
    void videoClose() override;
    bool videoIsOpen() const override { return window != nullptr; }
    uint16_t* videoFrame() override { return window ? frame.data() : nullptr; }
    int videoWidth() const override { return width; }
    int videoHeight() const override { return height; }
    void videoUpdate(int left, int top, int right, int bottom) override;

    bool mouseReset() override;
    void mouseState(int& x, int& y, uint16_t& buttons) override;
    void mouseSetPosition(int x, int y) override;
    void mouseSetRangeX(int minX, int maxX) override { pointer.setRangeX(minX, maxX); }
    void mouseSetRangeY(int minY, int maxY) override { pointer.setRangeY(minY, maxY); }

    bool keyWaiting() override;
    int keyRead() override;

    uint32_t clockMs() override;
    void timeOfDay(int& hours, int& minutes, int& seconds) override;

private:
    // Takes the window system's events. With keepClicksApart it stops after a
    // button change until a mouseState call has returned it, so that a quick
    // click is still seen as a press and then a release.
    void pump(bool keepClicksApart);
    void handle(const SDL_Event& event);
    // After a poll: blocks while nothing happens, as pace says.
    void idle(bool found);
    void render();
    void refreshMonitor();
    // Places the frame in the window as it is now (its size, the scaling
    // chosen) and draws the whole window's surface for it; false when the
    // window has no surface to show it on.
    bool choosePresenter();
    void toggleFullScreen();
    void toggleSmooth();
    // A button or a motion at a window position: false on the border.
    bool pointAt(int windowX, int windowY);
    void destroyWindow();
    int64_t nowUs() const;

    SDL_Window* window = nullptr;
    cPixelBuffer frame;
    cWindowScale scale;
    cSurfacePainter painter;
    bool smoothAsked = false;
    int width = 0, height = 0;

    cDirtyRegion dirty;
    int64_t lastRenderUs = 0;
    int64_t refreshUs = 1000000 / defaultRefreshHz;  // one refresh of the display

    cKeyBuffer keyBuffer;
    cMouseState pointer;
    bool buttonUnseen = false;
    bool swallowText = false;
    cMouseSeen mouseSeen;
    cIdlePace pace;
    bool quiet = false;  // the last idle wait ended with no event waiting

    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

}  // namespace platform
