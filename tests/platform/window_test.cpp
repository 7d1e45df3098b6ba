// The real reader in a real window on a private X server: the window's size,
// what it shows, and the three ways of closing it; and the reader without
// any display at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "issue_dir.h"
#include "platform/headless/headless.h"
#include "support/cases.h"
#include "support/process.h"
#include "support/window_shot.h"
#include "xserver.h"
#include "support/required_tool.h"

namespace {

using platformtest::endsWith;
using platformtest::farewell;
using platformtest::tIssueDir;

// Everything that could steer the reader to another display or backend.
const std::vector<std::string> foreignSettings = {"KELMO_PLATFORM", "KELMO_SCRIPT", "KELMO_TIME", "SDL_VIDEODRIVER",
                                                  "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY"};

// The environment of a windowed reader. Under the address sanitizer its leak
// check is left out: X11, Mesa and the session bus keep one-off allocations
// until the process ends, which the check would report as the reader's. The
// same code's own leaks are caught by the headless runs.
std::map<std::string, std::string> windowedEnv(std::map<std::string, std::string> env) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    return env;
}

// Whether the reader has anything to show: not with an empty archive.
bool hasPictures(const tIssueDir& dir) { return std::filesystem::file_size(dir.file("kelmo.dat")) > 0; }

enum class tClose { altX, closeButton, interrupt };

struct tWindowCase : testcases::tNamedCase {
    std::vector<std::string> args;
    int width, height;
    tClose close;
};

class RealWindow : public testing::TestWithParam<tWindowCase> {
protected:
    // Runs a short X client against the server; its standard output.
    std::string x(const std::vector<std::string>& argv, int timeoutMs = 15000) {
        const process::tResult r = server->client(argv, timeoutMs);
        lastStatus = r.status;
        return r.out;
    }
    // A picture of the window, as RGB triples; empty when it failed.
    std::vector<uint8_t> screenshot(const std::string& window, const std::string& path, int& w, int& h) {
        windowshot::tPicture p = windowshot::take(server->env(), window, path);
        w = p.w;
        h = p.h;
        return p.rgb;
    }

    std::unique_ptr<xtest::tXvfb> server;
    int lastStatus = 0;
};

TEST_P(RealWindow, HasTheModesSizeAndClosesThroughTheReadersOwnShutDown) {
    const tWindowCase& c = GetParam();
    REQUIRE_TOOL("/usr/bin/Xvfb");
    server = std::make_unique<xtest::tXvfb>();
    ASSERT_TRUE(server->ok()) << "Xvfb did not start";
    tIssueDir dir;
    std::vector<std::string> argv = {KELMO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    process::tChild kelmo(argv, dir.path(), windowedEnv(server->env()), foreignSettings);
    ASSERT_TRUE(kelmo.started());

    std::istringstream found(x({"xdotool", "search", "--sync", "--name", "^Kelmo$"}, 20000));
    std::string window;
    found >> window;
    ASSERT_EQ(lastStatus, 0) << "no window; the reader said: " << kelmo.out() << kelmo.err();
    ASSERT_FALSE(window.empty());

    const std::string geometry = x({"xdotool", "getwindowgeometry", window});
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_NE(geometry.find("Geometry: " + size + "\n"), std::string::npos) << geometry;

    int w = 0, h = 0;
    std::vector<uint8_t> shot = screenshot(window, dir.file("shot.png"), w, h);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    if (hasPictures(dir)) {
        // The loading screen and the pointer are on it by now, or soon.
        bool drawn = false;
        for (int i = 0; i < 600 && !drawn; ++i) {
            for (uint8_t v : shot) drawn = drawn || v != 0;
            if (!drawn) {
                usleep(100000);
                shot = screenshot(window, dir.file("shot.png"), w, h);
            }
        }
        EXPECT_TRUE(drawn) << "the window stayed black";

        // The pointer goes where the real one is put, in the mode's pixels: the
        // corner it is moved into changes, and nothing else draws there.
        const int px = c.width / 4, py = c.height / 4;
        auto region = [&](const std::vector<uint8_t>& rgb) {
            std::vector<uint8_t> out;
            for (int y = py - 2; y <= py + 24; ++y)
                for (int x = px - 2; x <= px + 24; ++x) {
                    const size_t at = (static_cast<size_t>(y) * w + x) * 3;
                    for (int k = 0; k < 3; ++k) out.push_back(at + 2 < rgb.size() ? rgb[at + k] : 0);
                }
            return out;
        };
        // The screen settles first: the menu replaces the loading screen.
        std::vector<uint8_t> before = region(shot);
        for (int i = 0; i < 600; ++i) {
            usleep(100000);
            std::vector<uint8_t> again = region(screenshot(window, dir.file("shot.png"), w, h));
            if (again == before) break;
            before = again;
        }
        auto pointerThere = [&](const std::vector<uint8_t>& rgb) { return region(rgb) != before; };
        x({"xdotool", "mousemove", "--window", window, std::to_string(px), std::to_string(py)});
        bool moved = false;
        for (int i = 0; i < 600 && !moved; ++i) {
            usleep(100000);
            moved = pointerThere(screenshot(window, dir.file("shot.png"), w, h));
        }
        EXPECT_TRUE(moved) << "no pointer at " << px << "," << py;
    }

    switch (c.close) {
        case tClose::altX:
            // A key typed before the window has the focus goes elsewhere:
            // typed again until the reader takes one.
            for (int i = 0; i < 20 && kelmo.running(); ++i) {
                x({"xdotool", "windowfocus", "--sync", window});
                x({"xdotool", "key", "alt+x"});
                if (kelmo.wait(3000)) break;
            }
            break;
        case tClose::closeButton:
            ASSERT_TRUE(xtest::askToClose(server->display(), std::stoul(window)));
            break;
        case tClose::interrupt:
            kelmo.signal(SIGINT);
            break;
    }
    ASSERT_TRUE(kelmo.wait(20000)) << "the reader did not end";
    EXPECT_EQ(kelmo.status(), 0) << kelmo.err();
    EXPECT_TRUE(endsWith(kelmo.out(), farewell)) << kelmo.out();
    EXPECT_FALSE(dir.exists("kelmo.log"));
}

INSTANTIATE_TEST_SUITE_P(Modes, RealWindow,
                         testing::Values(tWindowCase{"640x480 closed with Alt-X", {"/640", "/nosound"}, 640, 480,
                                                     tClose::altX},
                                         tWindowCase{"800x600 closed with the close button", {}, 800, 600,
                                                     tClose::closeButton},
                                         tWindowCase{"1024x768 closed with Ctrl-C", {"/1024", "/nosound"}, 1024, 768,
                                                     tClose::interrupt}));

// The music in a real window: the module is read from the first poll after
// start-up on, and heard on the device (SDL's disk driver, which writes what
// it is given to a file as 16-bit stereo).
TEST(RealWindowMusic, IsHeardOnceTheMenuIsUp) {
    REQUIRE_TOOL("/usr/bin/Xvfb");
    const std::filesystem::path module = std::filesystem::path(KELMO_MAGAZINE_DIR) / "kelmo#1.it";
    if (!std::filesystem::exists(module)) GTEST_SKIP() << "the sample issue's music is not built";
    xtest::tXvfb server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    tIssueDir dir;
    dir.write("kelmo#1.it", platformtest::slurp(module));
    std::map<std::string, std::string> env = windowedEnv(server.env());
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = dir.file("audio.raw");
    process::tChild kelmo({KELMO_BINARY}, dir.path(), env, foreignSettings);
    ASSERT_TRUE(kelmo.started());
    std::istringstream found(server.client({"xdotool", "search", "--sync", "--name", "^Kelmo$"}, 20000).out);
    std::string window;
    found >> window;
    ASSERT_FALSE(window.empty()) << "no window; the reader said: " << kelmo.out() << kelmo.err();
    // A second and a half of music, however long the machine takes to play it.
    double rms = 0;
    for (int i = 0; i < 600 && rms < 0.01; ++i) {
        usleep(100000);
        const std::string raw = platformtest::slurp(dir.file("audio.raw"));
        const size_t samples = raw.size() / 2;
        if (samples < 44100 * 2 * 3 / 2) continue;
        double sum = 0;
        for (size_t k = 0; k < samples; ++k) {
            int16_t v;
            std::memcpy(&v, raw.data() + 2 * k, 2);
            sum += static_cast<double>(v) * v;
        }
        rms = std::sqrt(sum / static_cast<double>(samples)) / 32768.0;
    }
    EXPECT_GT(rms, 0.01) << "the device was given silence";
    for (int i = 0; i < 20 && kelmo.running(); ++i) {
        server.client({"xdotool", "windowfocus", "--sync", window});
        server.client({"xdotool", "key", "alt+x"});
        if (kelmo.wait(3000)) break;
    }
    ASSERT_TRUE(kelmo.wait(20000)) << "the reader did not end";
    EXPECT_EQ(kelmo.status(), 0) << kelmo.err();
    EXPECT_TRUE(endsWith(kelmo.out(), farewell)) << kelmo.out();
}

TEST(NoDisplay, IsTheFailedModeSwitchAndKeepsTheLog) {
    tIssueDir dir;
    process::tOptions options;
    options.cwd = dir.path();
    options.unset = foreignSettings;
    auto r = process::run({KELMO_BINARY}, options);
    EXPECT_EQ(r.out, "Fatal: Can't switch to VESA mode\n");
    EXPECT_EQ(r.status, 255);
    ASSERT_TRUE(dir.exists("kelmo.log"));
    EXPECT_EQ(dir.read("kelmo.log"), "kelmo.dat opened\r\nFonts loaded\r\n");
}

TEST(NoDisplay, DriverWithoutAMonitorCountsWhenAskedForByName) {
    tIssueDir dir;
    process::tChild kelmo({KELMO_BINARY, "/nosound"}, dir.path(), windowedEnv({{"SDL_VIDEODRIVER", "offscreen"}}),
                            foreignSettings);
    ASSERT_TRUE(kelmo.started());
    // Once the mode is set the window exists; then the reader is asked to end.
    for (int i = 0; i < 2000 && dir.read("kelmo.log").find("VESA mode set") == std::string::npos && kelmo.running();
         ++i)
        usleep(5000);
    ASSERT_NE(dir.read("kelmo.log").find("VESA mode set"), std::string::npos) << kelmo.out();
    kelmo.signal(SIGTERM);
    ASSERT_TRUE(kelmo.wait(20000));
    EXPECT_EQ(kelmo.status(), 0);
    EXPECT_TRUE(endsWith(kelmo.out(), farewell)) << kelmo.out();
}

}  // namespace
