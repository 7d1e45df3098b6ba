// One link click of the web bench, natively: the reader in process on the
// headless platform, mode 800, over the sample issue, doing what
// bench/web_bench.py does in the browser:
//
//   page_click_bench ISSUE_DIR X Y ROUNDS [PNG]
//
// The menu's first button (the editorial), a screen down (PgDn), then ROUNDS
// times: the mouse pressed and released over (X, Y), timed from the release
// until the status line says "Ready" on the linked page; back (Backspace)
// and PgDn again, untimed. Prints one line per round, "round MS", then
// "page NAME" (the page the link opened); PNG, when given, gets what the
// monitor shows after the first click (the web bench checks that it is the
// page the browser shows).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/application.h"
#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/music.h"
#include "app/pageview.h"
#include "app/startup.h"
#include "app/statusline.h"
#include "graphics/display.h"
#include "platform/headless/headless.h"
#include "platform/pc_keys.h"
#include "platform/platform.h"
#include "ui/constants.h"
#include "ui/event.h"

namespace {

using tClock = std::chrono::steady_clock;

void key(uint16_t keyCode) {
    cEvent e;
    e.what = evKeyDown;
    e.keyCode = keyCode;
    application->handleEvent(e);
}

// The mouse moved or its left button changed, as the program's poll takes it
// (the pointer follows), handed to the application.
void mouse(int x, int y, uint16_t buttons) {
    platform::headless::setMouse(x, y, buttons);
    cEvent e;
    pollMouse(e);
    if (e.what != evNothing) application->handleEvent(e);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: page_click_bench ISSUE_DIR X Y ROUNDS [PNG]\n");
        return 2;
    }
    platform::tuneAllocator();
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const int rounds = std::max(1, std::atoi(argv[4]));
    const char* png = argc > 5 ? argv[5] : nullptr;
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "page_click_bench: no folder %s\n", argv[1]);
        return 1;
    }
    // The keys as the keyboard gives them: the scan code high, the character low.
    constexpr uint16_t keyBackspace = (platform::pckeys::scanBackspace << 8) | 8;
    platform::headless::start();
    noSound = true;
    videoMode = vmMode800;
    startUp();
    message(application, evCommand, cmEditor, nullptr);
    cBrowserWindow* browser = application->contentsView ? application->contentsView->browser : nullptr;
    if (!browser) {
        std::fprintf(stderr, "page_click_bench: the editorial did not open\n");
        return 1;
    }
    const std::string start = browser->history->textAt(browser->historyIndex);
    key(kbPgDn);
    std::string opened;
    for (int r = 0; r < rounds; ++r) {
        mouse(x, y, 0);
        mouse(x, y, 1);
        const tClock::time_point t = tClock::now();
        mouse(x, y, 0);
        const double ms = std::chrono::duration<double, std::milli>(tClock::now() - t).count();
        const char* status = application->statusLine->statusText;
        opened = browser->history->textAt(browser->historyIndex);
        if (!status || std::strcmp(status, "Ready") != 0 || opened == start) {
            std::fprintf(stderr, "page_click_bench: the link was not followed\n");
            return 1;
        }
        std::printf("round %.4f\n", ms);
        if (r == 0 && png && !platform::headless::writePng(png)) {
            std::fprintf(stderr, "page_click_bench: cannot write %s\n", png);
            return 1;
        }
        key(keyBackspace);
        key(kbPgDn);
    }
    std::printf("page %s\n", opened.c_str());
    return 0;
}
