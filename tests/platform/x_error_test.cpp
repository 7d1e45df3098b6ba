// The window backend on a private X server: a protocol error on any X
// connection of the process (Xlib's handler is the process's) does not end
// the program, as Xlib's default handler would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/backend.h"
#include "xserver.h"
#include "support/required_tool.h"

namespace {

TEST(WindowXErrors, AProtocolErrorDoesNotEndTheProgram) {
    REQUIRE_TOOL("/usr/bin/Xvfb");
    xtest::tXvfb server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    EXPECT_EXIT(
        {
            setenv("DISPLAY", server.display().c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            platform::cBackend* window = platform::windowBackend();
            if (!window || !window->videoOpen(640, 480)) _exit(3);
            if (!xtest::provokeBadWindow(server.display())) _exit(4);
            // Still here, with the window still open. (_exit: the session
            // bus and X11 keep one-off allocations to the end, which the
            // sanitizer's leak check at exit would report.)
            const bool open = window->videoIsOpen();
            window->videoClose();
            _exit(open ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
