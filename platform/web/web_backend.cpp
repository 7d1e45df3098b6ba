// The web page: canvas, pointer, keys, touches and the browser's clock.
#include "platform/web/web_backend.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/close_request.h"
#include "platform/poll_hook.h"
#include "platform/web/dom_keys.h"
#include "platform/window/sdl_keys.h"

namespace platform {
namespace {

// The page's side (kelmo_page.js) is Module.page.
EM_JS(void, kelmo_video_open, (int width, int height), { Module.page.openVideo(width, height); });
EM_JS(void, kelmo_video_close, (), { Module.page.closeVideo(); });
// The rectangle's RGBA bytes (w x h, row after row) onto the canvas at (left, top).
EM_JS(void, kelmo_present, (const uint32_t* rgba, int left, int top, int w, int h), {
    Module.page.present(HEAPU8, rgba, left, top, w, h);
});
EM_JS(void, kelmo_offer_screenshot, (), { Module.page.offerScreenshot(); });
// One event into event[0..3] and, for a key, its code into code (32 bytes);
// the kind, or 0 when none is waiting.
EM_JS(int, kelmo_take_event, (int32_t* event, char* code), {
    const e = Module.page.takeEvent();
    if (!e) return 0;
    HEAP32[(event >> 2) + 0] = e.kind;
    HEAP32[(event >> 2) + 1] = e.a | 0;
    HEAP32[(event >> 2) + 2] = e.b | 0;
    HEAP32[(event >> 2) + 3] = e.c | 0;
    stringToUTF8(e.code || "", code, 32);
    return e.kind;
});
// Whether the browser has yet to show the rectangles last put on the canvas:
// the page asks for the browser's next refresh after each of them.
EM_JS(int, kelmo_frame_pending, (), { return Module.page.framePending() ? 1 : 0; });
// Gives the browser its turn: back after ms, or as soon as an event comes;
// idle says that the program has gone a while without news and has nothing
// held back for the canvas; held, that it holds rectangles back until the
// browser's next refresh, which then ends the wait too.
EM_ASYNC_JS(void, kelmo_wait, (int ms, int idle, int held), { await Module.page.wait(ms, idle, held); });

}  // namespace

int64_t cWebBackend::nowUs() const { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

uint32_t cWebBackend::clockMs() { return static_cast<uint32_t>(static_cast<int64_t>(emscripten_get_now())); }

void cWebBackend::timeOfDay(int& hours, int& minutes, int& seconds) {
    const std::time_t t = std::time(nullptr);
    std::tm local = {};
    localtime_r(&t, &local);
    hours = local.tm_hour;
    minutes = local.tm_min;
    seconds = local.tm_sec;
}

bool cWebBackend::videoOpen(int w, int h) {
    if (!isVideoMode(w, h)) return false;
    if (open && w == width && h == height) return true;
    if (open) videoClose();
    if (!frame.assignBlack(static_cast<size_t>(w) * h, true)) return false;
    width = w;
    height = h;
    open = true;
    kelmo_video_open(w, h);
    dirty.clear();
    pointer.fitScreen(w, h);
    buttonUnseen = false;
    return true;
}

void cWebBackend::videoClose() {
    if (!open) return;
    open = false;
    frame.clear();
    dirty.clear();
    kelmo_video_close();
}

void cWebBackend::videoUpdate(int left, int top, int right, int bottom) {
    if (!open) return;
    // Kept for the next poll: the canvas is shown only when the browser has
    // its turn, so what is drawn until then goes in one frame.
    dirty.addOnScreen({left, top, right, bottom}, width, height);
}

void cWebBackend::render(bool now) {
    if (!open || dirty.empty()) return;
    // At most once a refresh of the browser's: until it has shown the last
    // rectangles put on, what changes waits, and goes on at its next refresh
    // (which wakes the program), in time for the frame of that refresh. The
    // browser shows what was put on the canvas before its turn as one frame,
    // so while it has not had its turn since the last rectangles, more join
    // them: a click that wakes the program after the status line's clock has
    // drawn itself anew, and is put on with it, shows its page in the same
    // frame rather than a refresh later.
    // What the idle objects draw after a long wait goes in one frame, once
    // their pass is over.
    const bool sameFrame = presentedSinceYield;
    if (!now && ((!sameFrame && kelmo_frame_pending()) || pollsAfterWake > 0)) return;
    for (int i = 0; i < dirty.size(); ++i) {
        const tArea& a = dirty[i];
        const int w = a.right - a.left + 1, h = a.bottom - a.top + 1;
        canvasPixels.take(frame.data(), width, a.left, a.top, w, h);
        kelmo_present(canvasPixels.data(), a.left, a.top, w, h);
    }
    dirty.clear();
    presentedSinceYield = true;
}

void cWebBackend::pump(bool keepClicksApart) {
    runPollHook();
    int32_t event[4];
    char code[32];
    while (!(keepClicksApart && buttonUnseen)) {
        const int kind = kelmo_take_event(event, code);
        if (kind == noEvent) break;
        switch (kind) {
            case keyDown:
                handleKey(code, static_cast<uint32_t>(event[1]), static_cast<uint32_t>(event[2]));
                break;
            case pointerMove:
                pointer.moveTo(event[1], event[2]);
                break;
            case buttonDown:
            case buttonUp: {
                const uint16_t bit = static_cast<uint16_t>(event[3] & 3);
                pointer.moveTo(event[1], event[2]);
                const uint16_t before = pointer.buttons;
                if (kind == buttonDown)
                    pointer.buttons |= bit;
                else
                    pointer.buttons &= static_cast<uint16_t>(~bit);
                if (pointer.buttons != before) buttonUnseen = true;
                break;
            }
            case closeRequest:
                // The page is being left: as the window's close button.
                requestClose();
                break;
            case wheel:
                // The wheel (and a swipe) turns into arrow keys, as in the window.
                keyBuffer.putWheel(event[1]);
                break;
            default:
                break;
        }
    }
    render(false);
}

void cWebBackend::handleKey(const char* code, uint32_t dom, uint32_t text) {
    const int32_t key = domkeys::keycode(code);
    const uint16_t mod = domkeys::modifiers(dom);
    if (key == SDLK_PRINTSCREEN || key == SDLK_F12) {
        // The screenshot is the platform's, as in the window: the monitor as
        // it is, offered by the page as a download.
        render(true);
        kelmo_offer_screenshot();
        return;
    }
    uint8_t charCode = 0, scanCode = 0;
    if (key && sdlkeys::translate(key, mod, charCode, scanCode)) {
        keyBuffer.put(charCode, scanCode);
        return;
    }
    if (key && sdlkeys::swallowsText(key, mod)) return;
    // The character the layout made; only what the reader's Latin-1 fonts can show.
    if (text >= 0x20 && text <= 0xFF && text != 0x7F) keyBuffer.put(static_cast<uint8_t>(text), 0);
}

void cWebBackend::idle(bool found) {
    const int64_t now = nowUs();
    if (found) {
        emptyPolls = 0;
        pollsAfterWake = 0;
        // A program busy drawing still lets the browser show what it drew.
        if (presentedSinceYield && now - lastYieldUs >= 2 * refreshUs) {
            presentedSinceYield = false;
            lastYieldUs = now;
            kelmo_wait(0, 0, 0);
        }
        return;
    }
    if (emptyPolls < longIdlePolls) ++emptyPolls;
    if (emptyPolls < idlePollsBeforeWait) return;
    const bool longIdle = emptyPolls >= longIdlePolls;
    int waitMs = idleWaitMs;
    if (longIdle) {
        // A pass of the idle objects first: each of them comes after a poll
        // of the keys and one of the mouse.
        if (pollsAfterWake > 0) {
            --pollsAfterWake;
            return;
        }
        // Input ends the wait at once, so only the clocks' repaints see its
        // length: as in the window, it lasts to just behind the next second
        // of the wall clock. Every wake-up winds the program's stack up and
        // down again; the music needs none (the page mixes it while the
        // program waits).
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        const int64_t intoSecond = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
        waitMs = static_cast<int>(std::clamp<int64_t>(1000 - intoSecond + 1, 1, longIdleWaitMs));
    }
    // Rectangles held back go on at the browser's next refresh, which ends
    // the wait.
    const bool held = open && !dirty.empty();
    presentedSinceYield = false;
    kelmo_wait(waitMs, longIdle && !held, held);
    lastYieldUs = nowUs();
    if (longIdle) pollsAfterWake = pollsAfterLongWait;
}

bool cWebBackend::mouseReset() {
    if (!open) return false;
    pointer.reset(width, height);
    return true;
}

void cWebBackend::mouseState(int& x, int& y, uint16_t& buttons) {
    if (!buttonUnseen) pump(true);
    x = pointer.x;
    y = pointer.y;
    buttons = pointer.buttons;
    buttonUnseen = false;
    const bool changed = mouseSeen.take(pointer);
    idle(changed);
}

bool cWebBackend::keyWaiting() {
    if (!buttonUnseen) pump(true);
    deliverCloseRequest(keyBuffer);
    const bool waiting = !keyBuffer.empty();
    // A change of the mouse not yet returned is news too: the program asks
    // for it right after the keys, so this poll does not wait.
    const bool mouseNews = buttonUnseen || mouseSeen.differs(pointer);
    idle(waiting || mouseNews);
    return waiting;
}

int cWebBackend::keyRead() {
    for (;;) {
        deliverCloseRequest(keyBuffer);
        if (!keyBuffer.empty()) return keyBuffer.read();
        pump(false);
        if (keyBuffer.empty()) idle(false);
    }
}

cBackend* windowBackend() {
    static cWebBackend backend;
    return &backend;
}

}  // namespace platform
