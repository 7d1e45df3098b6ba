// The reader in a window of another size than its mode, headless
// (KELMO_WINDOW): the same run as in a window of the mode's size, each
// snapshot the frame placed and scaled by the window's rule, the mouse taken
// at window positions, and a click on the black border doing nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_run.h"
#include "platform/window_scale.h"

namespace {

using namespace apptest;

struct tWindowSizeCase {
    int modeW, modeH;
    int windowW, windowH;
    bool smooth;  // F10 pressed first
};

void PrintTo(const tWindowSizeCase& c, std::ostream* os) {
    *os << c.modeW << "x" << c.modeH << " in " << c.windowW << "x" << c.windowH << (c.smooth ? " smooth" : "");
}

std::string modeSwitch(int w) { return w == 640 ? "/640" : w == 1024 ? "/1024" : "/800"; }

class WindowSize : public testing::TestWithParam<tWindowSizeCase> {};

TEST_P(WindowSize, ShowsTheFrameByTheRuleAndTakesTheMouseThere) {
    const tWindowSizeCase& c = GetParam();
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    tTestIssue dir;
    const tLayout L(c.modeW, c.modeH);
    platform::cWindowScale scale;
    scale.place(c.modeW, c.modeH, c.windowW, c.windowH, c.smooth);

    // The same steps in frame positions and in window positions.
    auto script = [&](bool windowed) {
        auto at = [&](int fx, int fy) {
            int wx = fx, wy = fy;
            if (windowed) scale.toWindow(fx, fy, wx, wy);
            return "move " + std::to_string(wx) + " " + std::to_string(wy) + "\n";
        };
        const cRect button = L.menuButton(1);
        std::string s = windowed && c.smooth ? "key f10\n" : "";
        s += "wait 300\n" + at(L.R / 3, L.B / 3) + "wait 50\nsnap menu.png\n";
        // The border, where there is one: the pointer stays, the click does nothing.
        if (windowed && scale.left() > 0) s += "move 0 0\nclick left\nwait 50\n";
        else s += "wait 50\n";
        s += "snap border.png\n";
        s += at((button.left + button.right) / 2, (button.top + button.bottom) / 2) + "wait 20\nclick left\nwait 300\n";
        s += at(L.R / 3, L.B / 3) + "wait 50\nsnap section.png\n";
        return s;
    };
    const tShot none;
    std::vector<tShot> frames, windows;
    for (bool windowed : {false, true}) {
        tTestIssue& d = dir;
        std::map<std::string, std::string> env;
        if (windowed) env["KELMO_WINDOW"] = std::to_string(c.windowW) + "x" + std::to_string(c.windowH);
        env["XDG_STATE_HOME"] = d.file("state");
        const process::tResult r = runReader(d, {modeSwitch(c.modeW), "/nosound"}, script(windowed), env);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        for (const char* name : {"menu.png", "border.png", "section.png"})
            (windowed ? windows : frames).push_back(readShot(d.file(name)));
    }
    const char* steps[] = {"the menu", "after a click on the border", "the section"};
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(frames[i].ok() && windows[i].ok()) << steps[i];
        ASSERT_EQ(windows[i].w, c.windowW) << steps[i];
        ASSERT_EQ(windows[i].h, c.windowH) << steps[i];
        std::vector<uint16_t> expected(static_cast<size_t>(c.windowW) * c.windowH);
        if (!scale.smooth()) {
            // Every frame pixel a block of n x n, black around.
            const int n = scale.multiple();
            for (int y = 0; y < c.windowH; ++y)
                for (int x = 0; x < c.windowW; ++x) {
                    const int fx = x - scale.left(), fy = y - scale.top();
                    const bool inside = fx >= 0 && fy >= 0 && fx < c.modeW * n && fy < c.modeH * n;
                    expected[static_cast<size_t>(y) * c.windowW + x] = inside ? frames[i].at(fx / n, fy / n) : 0;
                }
        } else {
            scale.drawAll(frames[i].px.data(), expected.data());
        }
        EXPECT_TRUE(windows[i].px == expected) << steps[i];
    }
    // The run did reach the section, and the border's click left the menu.
    EXPECT_TRUE(frames[1].region(L.still()) == frames[0].region(L.still()));
    EXPECT_FALSE(frames[2].region(L.still()) == frames[0].region(L.still())) << "the section did not open";
}

INSTANTIATE_TEST_SUITE_P(Table, WindowSize,
                         testing::Values(tWindowSizeCase{800, 600, 1600, 1200, false},
                                         tWindowSizeCase{640, 480, 1920, 1200, false},
                                         tWindowSizeCase{1024, 768, 1638, 1228, false},
                                         tWindowSizeCase{800, 600, 1280, 1024, true},
                                         tWindowSizeCase{640, 480, 600, 400, false},
                                         tWindowSizeCase{800, 600, 800, 600, false}));

}  // namespace
