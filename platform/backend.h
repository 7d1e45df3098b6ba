// What a backend of the machine provides: the calls of platform.h, done by the
// SDL2 window (platform/window/), the headless frame (platform/headless/) or
// the web page (platform/web/).
#pragma once
#include <cstdint>

namespace platform {

// The sizes a backend opens: the three VESA modes of the reader. Anything else
// is refused by both, as the video BIOS refused a mode it did not have.
inline bool isVideoMode(int width, int height) {
    return (width == 640 && height == 480) || (width == 800 && height == 600) || (width == 1024 && height == 768);
}

// Each call does what its namesake in platform.h says.
class cBackend {
public:
    virtual ~cBackend() = default;

    virtual bool videoOpen(int width, int height) = 0;
    virtual void videoClose() = 0;
    virtual bool videoIsOpen() const = 0;
    virtual uint16_t* videoFrame() = 0;
    virtual int videoWidth() const = 0;
    virtual int videoHeight() const = 0;
    virtual void videoUpdate(int left, int top, int right, int bottom) = 0;

    virtual bool mouseReset() = 0;
    virtual void mouseState(int& x, int& y, uint16_t& buttons) = 0;
    virtual void mouseSetPosition(int x, int y) = 0;
    virtual void mouseSetRangeX(int minX, int maxX) = 0;
    virtual void mouseSetRangeY(int minY, int maxY) = 0;

    virtual bool keyWaiting() = 0;
    virtual int keyRead() = 0;

    virtual uint32_t clockMs() = 0;
    virtual void timeOfDay(int& hours, int& minutes, int& seconds) = 0;
};

// The window's backend, ready for its first call (SDL's settings made). A
// program is linked with the window (platform/window/sdl_backend.cpp) or
// without one (platform/headless/no_window.cpp, for the editors' tools, which
// only ever draw headless); without, this is none.
cBackend* windowBackend();

}  // namespace platform
