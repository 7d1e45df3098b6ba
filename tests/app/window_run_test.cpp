// The reader in a real window on a private X server, driven as a reader
// drives it, with xdotool: the menu, a section, a link, back, the wheel, the
// right button, the credits and OK, and the fifth button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "platform/xserver.h"
#include "support/process.h"
#include "support/window_shot.h"
#include "support/required_tool.h"

namespace {

using namespace apptest;

class WindowRun : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL("/usr/bin/Xvfb");
        if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
        REQUIRE_TOOL("xdotool");
        REQUIRE_TOOL("import");
        server = std::make_unique<xtest::tXvfb>();
        ASSERT_TRUE(server->ok()) << "Xvfb did not start";
    }

    std::string x(const std::vector<std::string>& argv) {
        return server->client(argv).out;
    }
    tShot shot(const std::string& name) {
        const std::string path = dir.file(name + ".png");
        const tShot s = windowshot::take(server->env(), window, path).ok() ? readShot(path) : tShot{};
        if (const char* keep = std::getenv("KELMO_TEST_SHOTS")) {
            std::error_code ec;
            std::filesystem::create_directories(keep, ec);
            std::filesystem::copy_file(path, std::filesystem::path(keep) / ("window-" + name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        return s;
    }
    // Screenshots until the window shows what `seen` looks for (a minute at
    // most: only a hang takes that long).
    tShot until(const std::string& name, const std::function<bool(const tShot&)>& seen) {
        tShot s;
        for (int i = 0; i < 600; ++i) {
            s = shot(name);
            if (s.ok() && s.w == L.R + 1 && seen(s)) return s;
            usleep(100000);
        }
        ADD_FAILURE() << "the window never showed " << name << " (" << s.w << " x " << s.h << ")";
        return s;
    }
    // As until, and the window has stopped changing: the next screenshot is
    // the same (the page of a section is drawn after its title).
    tShot settled(const std::string& name, const std::function<bool(const tShot&)>& seen) {
        tShot last;
        return until(name, [&](const tShot& s) {
            const bool same = last.ok() && s.px == last.px;
            last = s;
            return same && seen(s);
        });
    }
    void move(int px, int py) { x({"xdotool", "mousemove", "--window", window, std::to_string(px), std::to_string(py)}); }
    // Presses and releases a button where the pointer is, then parks it on the clock.
    void click(int px, int py, int button = 1) {
        move(px, py);
        usleep(100000);
        x({"xdotool", "click", std::to_string(button)});
        usleep(100000);
        park();
    }
    void park() { move(L.R - 2, L.B - 2); }
    void key(const std::string& k) {
        x({"xdotool", "windowfocus", "--sync", window});
        x({"xdotool", "key", k});
    }

    bool menuShown(const tShot& s) const {
        const cRect p = L.panel();
        return s.count(cRect(p.left, p.top + 20, p.right, p.top + 29), panelColour) == 111 * 10 &&
               s.count(L.titleRow(), accent) == 0;
    }
    // The title from x 45 (its first letter may start a column or two in).
    bool sectionShown(const tShot& s) const {
        const int first = s.firstColumn(L.titleRow(), accent);
        return first >= 45 && first <= 48;
    }

    const tLayout L{800, 600};
    std::unique_ptr<xtest::tXvfb> server;
    tTestIssue dir;
    std::string window;
};

TEST_F(WindowRun, MenuSectionLinkBackWheelRightClickCreditsAndTheFifthButton) {
    // The window's own environment; the sanitizer's leak check is left out,
    // as X11 keeps its one-off allocations to the end.
    std::map<std::string, std::string> env = server->env();
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    process::tChild kelmo({KELMO_BINARY, "/nosound"}, dir.path(), env,
                            {"KELMO_PLATFORM", "KELMO_SCRIPT", "KELMO_TIME", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(kelmo.started());
    std::istringstream found(x({"xdotool", "search", "--sync", "--name", "^Kelmo$"}));
    found >> window;
    ASSERT_FALSE(window.empty()) << "no window; the reader said: " << kelmo.out() << kelmo.err();
    park();

    // The pointer starts wherever the server put it: the menu counts once it is parked.
    until("menu", [&](const tShot& s) { return menuShown(s); });
    park();
    const cRect middle(L.R / 2 - 40, L.B / 2 - 40, L.R / 2 + 40, L.B / 2 + 40);
    const tShot menu = until("menu", [&](const tShot& s) {
        return menuShown(s) && s.count(middle, desktopColour) == 81 * 81;
    });

    // The articles section with its first page.
    const cRect b2 = L.menuButton(2);
    click((b2.left + b2.right) / 2, (b2.top + b2.bottom) / 2);
    const tShot first = settled("section", [&](const tShot& s) { return sectionShown(s); });
    const int firstWidth = first.lastColumn(L.titleRow(), accent);

    // A link of the page: a wider title.
    click(20, 46);
    const tShot second = until("link", [&](const tShot& s) {
        return sectionShown(s) && s.lastColumn(L.titleRow(), accent) > firstWidth;
    });

    // Back: the first page again, as it was. The title alone can be back
    // before the pointer has left the page for the clock, on a loaded
    // machine: the window is waited for until the page, too, is the first
    // one, and it fails if it never is.
    click(20, 30);
    settled("back", [&](const tShot& s) {
        return s.region(L.titleRow()) == first.region(L.titleRow()) && s.region(L.page()) == first.region(L.page());
    });

    // The wheel towards the reader scrolls the page down, away from it back up.
    move(300, 300);
    x({"xdotool", "click", "5"});
    park();
    const tShot wheeled = until("wheel-down", [&](const tShot& s) {
        return s.region(L.page()) != first.region(L.page()) && s.region(L.titleRow()) == first.region(L.titleRow());
    });
    move(300, 300);
    x({"xdotool", "click", "4"});
    park();
    until("wheel-up", [&](const tShot& s) { return s.region(L.page()) == first.region(L.page()); });

    // The right button: the menu as at first.
    click(300, 500, 3);
    until("right-click", [&](const tShot& s) { return s.region(L.still()) == menu.region(L.still()); });

    // N: the credits over the menu; OK closes them.
    key("n");
    const cRect d = L.credits();
    until("credits", [&](const tShot& s) {
        return s.count(cRect(d.left, d.top + 20, d.right - 1, d.top + 20), s.at(d.left, d.top + 20)) == 299 &&
               s.at(d.left, d.top + 20) != menu.at(d.left, d.top + 20);
    });
    click(d.left + 150, d.top + 184);
    until("ok", [&](const tShot& s) { return s.region(L.still()) == menu.region(L.still()); });

    // The fifth button ends the run.
    const cRect b5 = L.menuButton(5);
    click((b5.left + b5.right) / 2, (b5.top + b5.bottom) / 2);
    ASSERT_TRUE(kelmo.wait(20000)) << "the reader did not end";
    EXPECT_EQ(kelmo.status(), 0) << kelmo.err();
    EXPECT_EQ(kelmo.out(), "\nThank you for reading Kelmo...\n");
    EXPECT_FALSE(dir.exists("kelmo.log"));
    (void)second;
    (void)wheeled;
}

}  // namespace
