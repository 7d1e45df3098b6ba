// Xvfb for the window tests, and the close button's request through libX11.
#include "xserver.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace xtest {

tXvfb::tXvfb() {
    // Xvfb writes the number of the display it took to its standard output
    // once it is ready.
    server = std::make_unique<process::tChild>(
        process::tJob{.argv = {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               "-noreset"},
                      .readerEnvFromJob = false});
    if (!server->started()) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string out;
    while (out.find('\n') == std::string::npos && server->running() && std::chrono::steady_clock::now() < giveUp) {
        usleep(5000);
        out = server->out();
    }
    if (out.find('\n') != std::string::npos && out.find('\n') > 0) name = ":" + out.substr(0, out.find('\n'));
}

tXvfb::~tXvfb() {
    if (!server || !server->started()) return;
    // Asked first, so that it removes its socket and lock file.
    server->signal(SIGTERM);
    if (!server->wait(2000)) server->kill();
    server->wait(20000);
}

process::tResult tXvfb::client(const std::vector<std::string>& argv, int timeoutMs) const {
    return process::run(argv, {.env = env(), .timeoutSeconds = (timeoutMs + 999) / 1000});
}

namespace {

// The parts of Xlib's XClientMessageEvent and XEvent that are needed here,
// laid out as Xlib lays them out.
struct tClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    long data[5];
};
// The pad gives the union Xlib's full event size, 24 longs, since the library treats the pointer
// as a whole XEvent.
union tXEvent {
    int type;
    tClientMessage message;
    long pad[24];
};
constexpr int clientMessage = 33;

}  // namespace

// True means that the event was handed over, not that the window has closed; the caller has to
// wait for that itself.
bool askToClose(const std::string& display, unsigned long window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<unsigned long (*)(void*, const char*, int)>(dlsym(x11, "XInternAtom"));
    auto sendEvent = reinterpret_cast<int (*)(void*, unsigned long, int, long, tXEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
    auto closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    bool sent = false;
    if (openDisplay && internAtom && sendEvent && flush && closeDisplay) {
        if (void* d = openDisplay(display.c_str())) {
            tXEvent event;
            std::memset(&event, 0, sizeof event);
            event.message.type = clientMessage;
            event.message.window = window;
            event.message.messageType = internAtom(d, "WM_PROTOCOLS", 0);
            event.message.format = 32;
            event.message.data[0] = static_cast<long>(internAtom(d, "WM_DELETE_WINDOW", 0));
            event.message.data[1] = 0;  // CurrentTime
            // With an empty event mask the server delivers the event to the client that created
            // the window.
            sent = sendEvent(d, window, 0, 0, &event) != 0;
            flush(d);
            closeDisplay(d);
        }
    }
    dlclose(x11);
    return sent;
}

// Xlib's error handler is shared by the process, so the one installed elsewhere runs during the
// sync; returning true shows that it let the process go on.
bool provokeBadWindow(const std::string& display) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto mapWindow = reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(x11, "XMapWindow"));
    auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
    auto closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    bool asked = false;
    if (openDisplay && mapWindow && sync && closeDisplay) {
        if (void* d = openDisplay(display.c_str())) {
            mapWindow(d, 0x1FFFFFFF);  // no client has such a window
            sync(d, 0);                // the error arrives, and its handler runs, here
            closeDisplay(d);
            asked = true;
        }
    }
    dlclose(x11);
    return asked;
}

}  // namespace xtest
