// A private X server (Xvfb) for tests of the real window, and the few X
// requests that the command-line tools cannot make.
#pragma once
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"

namespace xtest {

class tXvfb {
public:
    // Starts Xvfb on a free display with a 1280 x 1024 screen; ok() tells
    // whether it came up within a few seconds.
    tXvfb();
    ~tXvfb();
    tXvfb(const tXvfb&) = delete;
    tXvfb& operator=(const tXvfb&) = delete;

    bool ok() const { return !name.empty(); }
    // ":N"
    const std::string& display() const { return name; }
    // The environment for a client of this server.
    std::map<std::string, std::string> env() const { return {{"DISPLAY", name}}; }
    // Runs a short X client (xdotool, xprop, import) against this server to
    // its end; killed after timeoutMs, status 124.
    process::tResult client(const std::vector<std::string>& argv, int timeoutMs = 15000) const;

private:
    std::unique_ptr<process::tChild> server;
    std::string name;
};

// Asks the window to close as a window manager's close button does
// (WM_DELETE_WINDOW); false when the request could not be sent.
bool askToClose(const std::string& display, unsigned long window);

// Maps a window that does not exist on a connection of this process's own
// and waits for the server's answer, a BadWindow error; false when Xlib is
// not there or the display cannot be opened.
bool provokeBadWindow(const std::string& display);

}  // namespace xtest
