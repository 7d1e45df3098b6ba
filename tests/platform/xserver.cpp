// Xvfb for the window tests, and the close button's request through libX11.
#include "xserver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace xtest {

// Starts a private Xvfb on a display number the server picks itself, and talks to it through
// libX11 loaded at run time. The constructor forks the server and reads that number back through a
// pipe, so a non-empty name is the sign of success. The two request functions each open a short
// connection of their own to a display given by name, independent of the server object.
bool haveXvfb() { return access("/usr/bin/Xvfb", X_OK) == 0; }

// In the child, the pipe's write end stays open across execl because Xvfb reports through it; its
// number is passed after -displayfd.
tXvfb::tXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
        // A group of its own keeps a Ctrl-C typed at the terminal from reaching the server along
        // with the tests.
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this close the parent would hold a write end itself, and a server that exits early
    // would not show up as end of file below.
    close(fds[1]);
    // Xvfb writes the number of the display it took once it is ready.
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    // Digits are gathered up to the newline, so "99\n" gives ":99". Each wait lasts at most 10
    // seconds; a timeout or end of file before any digit leaves the name empty.
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) name = ":" + number;
}

// Allows about two seconds (200 waits of 10 ms) for a clean end before SIGKILL; both paths reap
// the child, so no zombie stays behind.
tXvfb::~tXvfb() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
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
