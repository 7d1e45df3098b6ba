// The reading keys from a real keyboard: the reader in a window on a private
// X server, keys pressed with xdotool, and what they did read back from the
// reading state that the run leaves at its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/continuestate.h"
#include "platform/xserver.h"
#include "reading_issue.h"
#include "support/cases.h"
#include "support/process.h"
#include "support/window_shot.h"
#include "support/required_tool.h"

namespace {

using namespace readingtest;

struct tWindowKeysCase : testcases::tNamedCase {
    bool clickLink;                 // first the link on the editorial's first line
    std::vector<std::string> keys;  // xdotool key names
    int32_t index;
    size_t pages;
    int32_t scroll;
};

class ReadingKeysInAWindow : public testing::TestWithParam<tWindowKeysCase> {
protected:
    std::string x(const std::vector<std::string>& argv, int timeoutMs = 15000) {
        return server->client(argv, timeoutMs).out;
    }
    std::vector<uint8_t> shot(const std::string& window, const std::string& path) {
        return windowshot::take(server->env(), window, path).rgb;
    }
    // The picture without the status line, whose clock ticks by itself.
    static std::vector<uint8_t> aboveStatusLine(std::vector<uint8_t> rgb) {
        const size_t keep = static_cast<size_t>(800) * (600 - 25) * 3;
        if (rgb.size() > keep) rgb.resize(keep);
        return rgb;
    }
    // Waits until the window shows the same picture twice, not a black one
    // and, where `unlike` is given, not that one: the input sent before has
    // been taken. Returns the picture (above the status line).
    std::vector<uint8_t> settle(const std::string& window, const std::string& path,
                                const std::vector<uint8_t>& unlike = {}) {
        std::vector<uint8_t> before;
        for (int i = 0; i < 400; ++i) {
            usleep(150000);
            std::vector<uint8_t> now = aboveStatusLine(shot(window, path));
            bool black = true;
            for (uint8_t v : now) black = black && v == 0;
            if (!now.empty() && !black && now == before && now != unlike) return now;
            before = now;
        }
        ADD_FAILURE() << "the window never settled on a new picture";
        return before;
    }
    std::unique_ptr<xtest::tXvfb> server;
};

TEST_P(ReadingKeysInAWindow, AreTheKeysOfTheHeadlessScript) {
    const tWindowKeysCase& c = GetParam();
    REQUIRE_TOOL("/usr/bin/Xvfb");
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    server = std::make_unique<xtest::tXvfb>();
    ASSERT_TRUE(server->ok()) << "Xvfb did not start";
    auto env = server->env();
    env["XDG_STATE_HOME"] = issue.stateHome();
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    process::tChild kelmo({KELMO_BINARY, "/nosound"}, issue.path(), env,
                            {"KELMO_PLATFORM", "KELMO_SCRIPT", "KELMO_TIME", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(kelmo.started());
    std::istringstream found(x({"xdotool", "search", "--sync", "--name", "^Kelmo$"}, 20000));
    std::string window;
    found >> window;
    ASSERT_FALSE(window.empty()) << kelmo.out() << kelmo.err();
    const std::string png = issue.file("window.png");
    settle(window, png);
    // Keys are taken before the mouse, so each click must have been taken
    // (the window changed after it, not only after the pointer's move)
    // before anything else is typed.
    auto clickAt = [&](const char* px, const char* py) {
        x({"xdotool", "mousemove", "--window", window, px, py});
        const std::vector<uint8_t> pointed = settle(window, png);
        x({"xdotool", "click", "1"});
        settle(window, png, pointed);
    };
    clickAt("734", "239");
    if (c.clickLink) clickAt("12", "47");
    x({"xdotool", "mousemove", "--window", window, "799", "599"});
    std::vector<uint8_t> last = settle(window, png);
    x({"xdotool", "windowfocus", "--sync", window});
    for (const std::string& key : c.keys) {
        x({"xdotool", "key", key});
        last = settle(window, png, last);
    }
    for (int i = 0; i < 20 && kelmo.running(); ++i) {
        x({"xdotool", "windowfocus", "--sync", window});
        x({"xdotool", "key", "alt+x"});
        if (kelmo.wait(3000)) break;
    }
    ASSERT_TRUE(kelmo.wait(20000)) << "the reader did not end";
    EXPECT_EQ(kelmo.status(), 0) << kelmo.err();

    uint64_t hash = 0;
    ASSERT_TRUE(hashFile(issue.file("kelmo.dat").c_str(), hash));
    std::ifstream in(issue.stateHome() + "/kelmo/" + stateFileName(hash), std::ios::binary);
    ASSERT_TRUE(in.good()) << "no state: the section did not open";
    std::stringstream text;
    text << in.rdbuf();
    tReadingState state;
    std::string issueHash;
    ASSERT_TRUE(parseReadingState(text.str(), state, issueHash)) << text.str();
    EXPECT_EQ(state.history.size(), c.pages) << text.str();
    EXPECT_EQ(state.index, c.index) << text.str();
    EXPECT_EQ(state.scroll, c.scroll) << text.str();
}

// The editorial in 800 x 600: 81 rows of 16 pixels in a view 530 high, so
// the scroll range ends at 782 and a page is 512.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingKeysInAWindow,
    testing::Values(tWindowKeysCase{"End", false, {"End"}, 0, 1, 782},
                    tWindowKeysCase{"Space", false, {"space"}, 0, 1, 512},
                    tWindowKeysCase{"Shift-Space, and no blank with it", false, {"End", "shift+space"}, 0, 1, 270},
                    tWindowKeysCase{"Home", false, {"space", "Home"}, 0, 1, 0},
                    tWindowKeysCase{"Backspace and Alt-Right", true, {"BackSpace", "alt+Right"}, 1, 2, 0},
                    tWindowKeysCase{"Alt-Left", true, {"alt+Left"}, 0, 2, 0}));

}  // namespace
