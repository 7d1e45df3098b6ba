// The SDL2 window: frame, mouse, keys and the wall clock.
#include "platform/window/sdl_backend.h"

#include <algorithm>
#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/close_request.h"
#include "platform/poll_hook.h"
#include "platform/screenshot.h"
#include "platform/utf8.h"
#include "platform/window/sdl_keys.h"
#include "platform/window/window_icon.h"

namespace platform {
namespace {

// SDL's drivers without a monitor behind them. They count as a display only
// when asked for by name: chosen by SDL for want of anything else, they would
// make a window nobody sees.
bool isMonitorless(const char* driver) {
    return driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") ||
                      !std::strcmp(driver, "evdev"));
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) names the driver.
bool askedFor(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked) return false;
    std::string list = asked;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(at, end - at).c_str(), driver) == 0) return true;
        at = end + 1;
    }
    return false;
}

// An X protocol error ends the program in Xlib's default handler. SDL's own
// requests can meet a window that is already gone (its wake-up message to a
// window destroyed at shut-down has been seen to end a reader that had
// closed normally, with status 1), and every call the backend makes has its
// own result to go by, so such errors are let pass. Xlib is reached through
// the library SDL has loaded; without X11 there is nothing to do.
int letXErrorPass(void*, void*) { return 0; }

// Lets X errors pass from here on, where SDL has loaded Xlib.
void letXErrorsPass() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using tHandler = int (*)(void*, void*);
    if (void* set = dlsym(x11, "XSetErrorHandler")) reinterpret_cast<tHandler (*)(tHandler)>(set)(letXErrorPass);
    dlclose(x11);
}

// Before SDL's video starts: SDL keeps the handler it finds then and puts it
// back when its video ends, just before it closes its connections, whose
// closing still reports the errors of their last requests (a wake-up sent to
// the window already gone). That handler must be ours, not Xlib's default,
// which ends the process with status 1. Xlib is loaded for it only where an
// X display is named; SDL then finds it loaded.
void letXErrorsPassFromTheStart() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    static void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);  // kept for the process
    if (!x11) return;
    using tHandler = int (*)(void*, void*);
    if (void* set = dlsym(x11, "XSetErrorHandler")) reinterpret_cast<tHandler (*)(tHandler)>(set)(letXErrorPass);
}

void keepXErrorsFromEndingTheRun() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    letXErrorsPass();
}

}  // namespace

void cSdlBackend::prepare() {
    started = std::chrono::steady_clock::now();
    // SIGINT and SIGTERM are the program's close requests, not SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The close button is a request to the program, which ends by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's surface is a plain block of memory: the backend scales
    // into it itself, and SDL would otherwise put a renderer behind it
    // (software OpenGL on a machine without a driver for its GPU).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The first click into the window is a click for the reader.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

int64_t cSdlBackend::nowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
}

uint32_t cSdlBackend::clockMs() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
}

void cSdlBackend::timeOfDay(int& hours, int& minutes, int& seconds) {
    // The same clock as the idle wait's: std::time reads the system's coarse
    // clock, which just after a second's boundary (where the wait ends) may
    // still give the second before.
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local = {};
    localtime_r(&t, &local);
    hours = local.tm_hour;
    minutes = local.tm_min;
    seconds = local.tm_sec;
}

// Why there is no window, on standard error beside the report on the
// standard output: SDL's reason, and the display the environment names.
// Without a Wayland session named, SDL's probe of Wayland is no more than
// that, but its library prints its own complaint (about XDG_RUNTIME_DIR)
// on standard error by itself: its log handler is replaced by one that
// drops it. In a Wayland session its messages are kept.
static void dropWaylandMessage(const char*, va_list) {}

static void quietWaylandProbe() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return;
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using tHandler = void (*)(const char*, va_list);
    if (void* set = dlsym(library, "wl_log_set_handler_client"))
        reinterpret_cast<void (*)(tHandler)>(set)(dropWaylandMessage);
}

// The window manager's icon for the window, from the desktop's drawing.
static void setWindowIcon(SDL_Window* window) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!windowIconRgba(w, h, rgba)) return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

static void sayNoDisplay(const std::string& reason) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string where;
    if (x && *x) where += std::string(" DISPLAY=") + x;
    if (wayland && *wayland) where += std::string(" WAYLAND_DISPLAY=") + wayland;
    if (where.empty()) where = " neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::fprintf(stderr, "kelmo: no display: %s;%s\n", reason.c_str(), where.c_str());
    std::fflush(stderr);
}

bool cSdlBackend::videoOpen(int w, int h) {
    if (!isVideoMode(w, h)) return false;
    if (window && w == width && h == height) return true;
    if (window) videoClose();

    quietWaylandProbe();
    letXErrorsPassFromTheStart();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        sayNoDisplay(SDL_GetError());
        return false;
    }
    if (isMonitorless(SDL_GetCurrentVideoDriver()) && !askedFor(SDL_GetCurrentVideoDriver())) {
        sayNoDisplay(std::string("only SDL's ") + SDL_GetCurrentVideoDriver() + " driver is there, which shows nothing");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    keepXErrorsFromEndingTheRun();
    window = SDL_CreateWindow("Kelmo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    width = w;
    height = h;
    const bool framed = window && frame.assignBlack(static_cast<size_t>(w) * h, true);
    smoothAsked = smoothScalingKept();
    if (!framed || !choosePresenter()) {
        sayNoDisplay(window ? std::string("the window cannot be drawn: ") + SDL_GetError()
                            : std::string("no window: ") + SDL_GetError());
        destroyWindow();
        return false;
    }
    SDL_SetWindowMinimumSize(window, w / 4, h / 4);
    setWindowIcon(window);
    // The program draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();

    dirty.clear();
    dirty.add({0, 0, w - 1, h - 1});
    pointer.fitScreen(w, h);
    buttonUnseen = false;
    render();
    return true;
}

bool cSdlBackend::choosePresenter() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        refreshUs = 1000000 / mode.refresh_rate;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    scale.place(width, height, surface->w, surface->h, smoothAsked);
    // The surface may be new, and with it its pixel format.
    if (!painter.prepare(surface)) return false;
    painter.drawAll(scale, frame.data(), surface);
    return true;
}

void cSdlBackend::destroyWindow() {
    // SDL puts back the error handler it found when it set one of its own for
    // a while (as its full-screen switch does), and its wake-up messages may
    // still meet the window once it is gone: ours goes in again first.
    keepXErrorsFromEndingTheRun();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    // Only our own part of SDL: the sound keeps its audio. When nothing else
    // is left, SDL goes altogether, with the connections it made by itself
    // (the session bus).
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    letXErrorsPass();
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void cSdlBackend::videoClose() {
    if (!window) return;
    destroyWindow();
    frame.clear();
    dirty.clear();
}

void cSdlBackend::videoUpdate(int left, int top, int right, int bottom) {
    if (!window) return;
    if (!dirty.addOnScreen({left, top, right, bottom}, width, height)) return;
    // Long stretches of drawing without a poll still reach the monitor.
    if (nowUs() - lastRenderUs >= refreshAfterUs) render();
}

void cSdlBackend::render() {
    if (!window || dirty.empty()) return;
    // At most once a refresh: what changes meanwhile waits for the next
    // poll after it, together with whatever else changed. The idle objects'
    // pass after a wait is shown at its end (idle).
    if (nowUs() - lastRenderUs < refreshUs || pace.passRunning()) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    if (surface->w != scale.windowWidth() || surface->h != scale.windowHeight()) {
        // The window changed size before its event came: placed anew, all of it.
        dirty.clear();
        refreshMonitor();
        return;
    }
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < dirty.size(); ++i) {
        const tArea shown = painter.draw(scale, frame.data(), surface, dirty[i]);
        if (shown.right < shown.left) continue;
        rects.push_back({shown.left, shown.top, shown.right - shown.left + 1, shown.bottom - shown.top + 1});
    }
    dirty.clear();
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    lastRenderUs = nowUs();
}

void cSdlBackend::refreshMonitor() {
    if (!window) return;
    // The whole window again, as after an expose or a change of size; the
    // frame holds the pointer, so it is back too.
    if (choosePresenter()) SDL_UpdateWindowSurface(window);
    lastRenderUs = nowUs();
}

void cSdlBackend::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    keepXErrorsFromEndingTheRun();
    refreshMonitor();
}

void cSdlBackend::toggleSmooth() {
    smoothAsked = !smoothAsked;
    keepSmoothScaling(smoothAsked);
    refreshMonitor();
}

bool cSdlBackend::pointAt(int wx, int wy) {
    int fx = 0, fy = 0;
    if (!scale.toFrame(wx, wy, fx, fy)) return false;
    pointer.moveTo(fx, fy);
    return true;
}

void cSdlBackend::pump(bool keepClicksApart) {
    runPollHook();
    if (!window) return;
    // After an idle wait that saw nothing arrive, there is nothing to take:
    // asking the window system again would only cost time.
    if (!quiet) {
        SDL_Event event;
        while (!(keepClicksApart && buttonUnseen) && SDL_PollEvent(&event)) handle(event);
    }
    render();
}

void cSdlBackend::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            requestClose();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                requestClose();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
                     e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                refreshMonitor();
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            const uint16_t mod = e.key.keysym.mod;
            swallowText = sdlkeys::swallowsText(key, mod);
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
                if (!e.key.repeat) toggleFullScreen();
                break;
            }
            if (key == SDLK_F11) {
                if (!e.key.repeat) toggleFullScreen();
                break;
            }
            if (key == SDLK_F10 && !(mod & (KMOD_ALT | KMOD_CTRL | KMOD_SHIFT))) {
                // Pixel-perfect or smooth: the window's, not the reader's.
                if (!e.key.repeat) toggleSmooth();
                break;
            }
            if (key == SDLK_PRINTSCREEN || key == SDLK_F12) {
                // The screenshot is the platform's: the key goes no further.
                // What is waiting for the next refresh is shown first, so the
                // picture is the monitor's, pointer and all, at the mode's size.
                if (!e.key.repeat) {
                    lastRenderUs = 0;
                    render();
                    saveScreenshot(frame.data(), width, height);
                }
                break;
            }
            uint8_t charCode = 0, scanCode = 0;
            if (sdlkeys::translate(key, mod, charCode, scanCode)) keyBuffer.put(charCode, scanCode);
            break;
        }
        case SDL_TEXTINPUT: {
            if (swallowText) {
                swallowText = false;
                break;
            }
            std::vector<uint32_t> cps;
            decodeUtf8(e.text.text, cps);
            // Only what the reader's Latin-1 fonts can show; the rest is lost.
            for (uint32_t cp : cps)
                if (cp >= 0x20 && cp <= 0xFF && cp != 0x7F) keyBuffer.put(static_cast<uint8_t>(cp), 0);
            break;
        }
        case SDL_MOUSEMOTION:
            // Over the black border the pointer stays where it last was.
            pointAt(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint16_t bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
            if (!bit) break;
            // A press on the border does nothing; a release anywhere lets go.
            if (!pointAt(e.button.x, e.button.y) && e.type == SDL_MOUSEBUTTONDOWN) break;
            const uint16_t before = pointer.buttons;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                pointer.buttons |= bit;
            else
                pointer.buttons &= static_cast<uint16_t>(~bit);
            if (pointer.buttons != before) buttonUnseen = true;
            break;
        }
        case SDL_MOUSEWHEEL: {
            // The wheel turns into arrow keys, as the wheel drivers of DOS did.
            int steps = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            keyBuffer.putWheel(steps);
            break;
        }
        default:
            break;
    }
}

void cSdlBackend::idle(bool found) {
    // Nothing for a while: wait for the window system instead of spinning,
    // so that an idle reader leaves the processor alone (idle_pace.h says
    // when). The wait only looks at the events; the next poll takes them.
    // Input ends it at once, so only the clocks' repaints see its length:
    // every wake-up costs the processor more than the work it finds. (The
    // music needs no wake-up: the audio device's own thread mixes it, and a
    // module is handed to its reader at the poll before any wait.)
    const int64_t wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    int waitMs = pace.afterPoll(found, wallMs);
    // The pass after a quiet wait takes only microseconds: the window system
    // is asked again at its end, by the next wait.
    quiet = quiet && pace.passRunning();
    if (waitMs == 0) return;
    // What is held back is shown before the wait; a change held back for the
    // next refresh is shown then, not after the wait.
    if (window && !dirty.empty()) {
        const int64_t left = (refreshUs - (nowUs() - lastRenderUs) + 999) / 1000;
        if (left > 0)
            waitMs = static_cast<int>(std::min<int64_t>(left, waitMs));
        else
            render();
    }
    if (window) {
        quiet = SDL_WaitEventTimeout(nullptr, waitMs) == 0;
        pace.waited(quiet);
    } else {
        // No window to wake it: a close request is looked for every few ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMs, noWindowWaitMs)));
        pace.waited(true);
    }
}

bool cSdlBackend::mouseReset() {
    if (!window) return false;
    pointer.reset(width, height);
    return true;
}

void cSdlBackend::mouseState(int& x, int& y, uint16_t& buttons) {
    if (!buttonUnseen) pump(true);
    x = pointer.x;
    y = pointer.y;
    buttons = pointer.buttons;
    buttonUnseen = false;
    const bool changed = mouseSeen.take(pointer);
    idle(changed);
}

void cSdlBackend::mouseSetPosition(int x, int y) {
    pointer.moveTo(x, y);
    // The real pointer follows only in a window the reader is working in.
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) {
        int wx = 0, wy = 0;
        scale.toWindow(pointer.x, pointer.y, wx, wy);
        SDL_WarpMouseInWindow(window, wx, wy);
    }
}

bool cSdlBackend::keyWaiting() {
    if (!buttonUnseen) pump(true);
    // After the pump, so that the close button's Alt-X is there at once.
    deliverCloseRequest(keyBuffer);
    const bool waiting = !keyBuffer.empty();
    idle(waiting);
    return waiting;
}

int cSdlBackend::keyRead() {
    for (;;) {
        deliverCloseRequest(keyBuffer);
        if (!keyBuffer.empty()) return keyBuffer.read();
        // Nobody reads the mouse while we wait for a key.
        pump(false);
        if (keyBuffer.empty()) idle(false);
    }
}

cBackend* windowBackend() {
    static cSdlBackend* backend = [] {
        auto* b = new cSdlBackend;  // lives to the end of the process, as SDL does
        b->prepare();
        return b;
    }();
    return backend;
}

}  // namespace platform
