// The real window made larger, full screen, smooth and smaller on a private X
// server: what it shows is the frame placed and scaled by the window's rule,
// compared with the window's own picture at the mode's size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "issue_dir.h"
#include "platform/window_scale.h"
#include "support/process.h"
#include "support/window_shot.h"
#include "xserver.h"
#include "support/required_tool.h"

namespace {

using platformtest::tIssueDir;

const std::vector<std::string> foreignSettings = {"KELMO_PLATFORM", "KELMO_SCRIPT", "KELMO_TIME", "SDL_VIDEODRIVER",
                                                  "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY"};

using windowshot::tPicture;

class ScaledWindow : public testing::Test {
protected:
    std::string x(const std::vector<std::string>& argv) {
        return server->client(argv).out;
    }
    tPicture shot(const std::string& what, const std::string& path) {
        return windowshot::take(server->env(), what, path);
    }
    std::unique_ptr<xtest::tXvfb> server;
};

// The window's rows above the status line (whose clock ticks) of a picture
// of the window at w x h, as the rule places the frame picture `frame` in it,
// pixel-perfect or smooth (F10).
// Rows next to the status line are left out in the smooth case, whose filter
// reaches one row into it.
bool showsByTheRule(const tPicture& window, const tPicture& frame, int frameW, int frameH, bool smooth, bool& sizeOk,
                    std::string& why) {
    platform::cWindowScale s;
    s.place(frameW, frameH, window.w, window.h, smooth);
    sizeOk = window.w > 0;
    if (!sizeOk) return false;
    std::vector<uint16_t> framePx(static_cast<size_t>(frameW) * frameH), expected(
                                                                            static_cast<size_t>(window.w) * window.h);
    for (int y = 0; y < frameH; ++y)
        for (int xx = 0; xx < frameW; ++xx) framePx[static_cast<size_t>(y) * frameW + xx] = frame.at(xx, y);
    s.drawAll(framePx.data(), expected.data());
    const int still = frameH - 25 - (s.smooth() ? 2 : 0);
    const int lastRow = s.top() + (s.smooth() ? s.height() * still / frameH : s.multiple() * still);
    // The reader's own pointer may have moved between the two pictures (the
    // window system moves it as the window changes under the real one): two
    // pointers' worth of pixels, as the window shows them, may differ. A
    // picture scaled by another rule differs nearly everywhere.
    const int n = s.smooth() ? 1 : s.multiple();
    const long allowed = 2L * 32 * 32 * n * n;
    long differ = 0;
    for (int y = 0; y < lastRow; ++y)
        for (int xx = 0; xx < window.w; ++xx) {
            const uint16_t want = expected[static_cast<size_t>(y) * window.w + xx], got = window.at(xx, y);
            // The X server's 24-bit pixels come back to 5-6-5 exactly, but a
            // filtered pixel is rounded once more on the way.
            const auto near = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
            const bool same = s.smooth() ? near(want >> 11, got >> 11) && near((want >> 5) & 63, (got >> 5) & 63) &&
                                               near(want & 31, got & 31)
                                         : want == got;
            if (!same && differ++ == 0) {
                std::ostringstream o;
                o << "first at " << xx << "," << y << " " << std::hex << got << " instead of " << want;
                why = o.str();
            }
        }
    why += ", " + std::to_string(differ) + " pixels differ";
    return differ <= allowed;
}

TEST_F(ScaledWindow, LargerFullScreenAndSmallerShowTheFrameByTheRule) {
#ifdef KELMO_SANITIZE
    // Drawn that slowly, the window shows frames between the pointer's hiding
    // and its showing again (a long redraw reaches the monitor as it goes),
    // and no picture of the whole window stands still to be compared. The
    // rule itself is the same code as in the normal build, which runs this.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    REQUIRE_TOOL("/usr/bin/Xvfb");
    server = std::make_unique<xtest::tXvfb>();
    ASSERT_TRUE(server->ok()) << "Xvfb did not start";
    REQUIRE_TOOL("/usr/bin/openbox");
    tIssueDir dir;
    // A window manager, without which there is no full screen to ask for.
    process::tChild manager({"/usr/bin/openbox"}, dir.path(), server->env(), {});
    ASSERT_TRUE(manager.started());
    bool managed = false;
    for (int i = 0; i < 600 && !managed; ++i) {
        managed = x({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        if (!managed) usleep(100000);
    }
    ASSERT_TRUE(managed) << "openbox did not start";
    std::map<std::string, std::string> env = server->env();
    env["XDG_STATE_HOME"] = dir.file("state");
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    process::tChild kelmo({KELMO_BINARY, "/640", "/nosound"}, dir.path(), env, foreignSettings);
    ASSERT_TRUE(kelmo.started());
    std::istringstream found(x({"xdotool", "search", "--sync", "--name", "^Kelmo$"}));
    std::string window;
    found >> window;
    ASSERT_FALSE(window.empty()) << kelmo.out() << kelmo.err();
    // The pointer out of the way, off the window in every size below, so
    // that the frame does not change between pictures.
    x({"xdotool", "windowmove", window, "0", "0"});
    x({"xdotool", "mousemove", "1279", "1023"});
    const std::string png = dir.file("w.png");

    // The menu at 1:1, settled: the same picture twice, not black.
    tPicture frame, last;
    for (int i = 0; i < 600; ++i) {
        frame = shot(window, png);
        bool black = true;
        for (uint8_t v : frame.rgb) black = black && v == 0;
        if (frame.w == 640 && !black && frame.rgb == last.rgb) break;
        last = frame;
        usleep(100000);
    }
    ASSERT_EQ(frame.w, 640);
    ASSERT_EQ(frame.h, 480);

    struct tStep {
        const char* what;
        std::vector<std::string> command;
        bool root;  // the picture of the whole screen
        int w, h;
        bool smooth;  // F10 has switched to smooth scaling
    };
    const tStep steps[] = {
        {"a size between", {"xdotool", "windowsize", window, "1000", "900"}, false, 1000, 900, false},
        {"smooth in a size between", {"xdotool", "key", "F10"}, false, 1000, 900, true},
        {"pixel-perfect again", {"xdotool", "key", "F10"}, false, 1000, 900, false},
        {"smaller than the mode", {"xdotool", "windowsize", window, "480", "360"}, false, 480, 360, false},
        {"back to the mode's size", {"xdotool", "windowsize", window, "640", "480"}, false, 640, 480, false},
        // 1280 x 1024: twice the mode, 32 rows of black above and below.
        {"full screen, twice the size", {"xdotool", "key", "F11"}, true, 1280, 1024, false},
        {"smooth in full screen", {"xdotool", "key", "F10"}, true, 1280, 1024, true},
        {"full screen, pixel-perfect again", {"xdotool", "key", "F10"}, true, 1280, 1024, false},
        {"out of full screen", {"xdotool", "key", "F11"}, false, 640, 480, false},
    };
    for (const tStep& step : steps) {
        x({"xdotool", "windowfocus", "--sync", window});
        x(step.command);
        bool sizeOk = false, shown = false;
        std::string why;
        tPicture p;
        for (int i = 0; i < 600 && !shown; ++i) {
            p = shot(step.root ? "root" : window, png);
            shown = p.w == step.w && p.h == step.h && showsByTheRule(p, frame, 640, 480, step.smooth, sizeOk, why);
            if (!shown) usleep(100000);
        }
        EXPECT_TRUE(shown) << step.what << ": " << p.w << " x " << p.h << " " << why;
        if (!shown) x({"cp", png, "/tmp/kelmo-scaled-window-failed.png"});
    }
    x({"xdotool", "windowfocus", "--sync", window});
    x({"xdotool", "key", "alt+x"});
    for (int i = 0; i < 20 && !kelmo.wait(3000); ++i) {
        x({"xdotool", "windowfocus", "--sync", window});
        x({"xdotool", "key", "alt+x"});
    }
    EXPECT_EQ(kelmo.status(), 0) << kelmo.err();
}

}  // namespace
