// The window's own icon on a private X server: the desktop's 64-pixel icon,
// pixel for pixel, as the window manager reads it (_NET_WM_ICON).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "issue_dir.h"
#include "platform/png_file.h"
#include "platform/window/window_icon.h"
#include "xserver.h"
#include "support/required_tool.h"

namespace {

// The numbers of a CARDINAL property as xprop prints them ("NAME(CARDINAL) = a, b, ...").
std::vector<unsigned long> cardinals(const std::string& text) {
    std::vector<unsigned long> values;
    const size_t eq = text.find(" = ");
    // Without " = " there is no value to read, as when the window lacks the property; the empty
    // result then fails the size check in the test.
    if (eq == std::string::npos) return values;
    std::istringstream in(text.substr(eq + 3));
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::strtoul(item.c_str(), nullptr, 10));
    return values;
}

TEST(WindowIcon, IsTheDesktopsIconPixelForPixel) {
    REQUIRE_TOOL("/usr/bin/Xvfb");
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(platform::windowIconRgba(w, h, rgba));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    // The same drawing as the installed 64-pixel icon.
    const std::string desktopIcon = std::string(KELMO_BUILD_DIR) + "/packaging/icons/64x64/kelmo.png";
    int dw = 0, dh = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::readPngRgb(desktopIcon, dw, dh, rgb));
    ASSERT_EQ(dw, 64);
    // Pixel (32,32) is number 2080, at byte 8320 of the RGBA data and byte 6240 of the RGB data.
    // It must be opaque, so its colours can be compared without blending.
    const size_t middle = (32 * 64 + 32);
    EXPECT_EQ(rgba[middle * 4 + 3], 255);
    EXPECT_EQ((std::vector<int>{rgba[middle * 4], rgba[middle * 4 + 1], rgba[middle * 4 + 2]}),
              (std::vector<int>{rgb[middle * 3], rgb[middle * 3 + 1], rgb[middle * 3 + 2]}));

    xtest::tXvfb server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    platformtest::tIssueDir dir;
    if (std::filesystem::file_size(dir.file("kelmo.dat")) == 0) GTEST_SKIP() << "the build made no issue to show";
    std::map<std::string, std::string> env = server.env();
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Added after the caller's own options, so that it wins over an earlier detect_leaks. A leak
    // report would change the exit status checked at the end.
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    env["SDL_AUDIODRIVER"] = "dummy";
    process::tChild kelmo({KELMO_BINARY, "/nosound"}, dir.path(), env,
                            {"KELMO_PLATFORM", "KELMO_SCRIPT", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(kelmo.started());
    std::istringstream found(server.client({"xdotool", "search", "--sync", "--name", "^Kelmo$"}, 20000).out);
    std::string window;
    found >> window;
    ASSERT_FALSE(window.empty()) << "no window; the reader said: " << kelmo.out() << kelmo.err();
    // The 32c format makes xprop print plain 32-bit numbers, the form cardinals() splits.
    const std::vector<unsigned long> icon =
        cardinals(server.client({"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}).out);
    ASSERT_EQ(icon.size(), 2u + 64 * 64) << "width, height and the pixels";
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    // Matches are counted and checked once, so a wrong icon gives one failure and not thousands.
    int same = 0;
    for (size_t i = 0; i < 64 * 64; ++i) {
        // The property packs a pixel as ARGB, while `rgba` holds its bytes in the order R, G, B,
        // A: opaque red, 255 0 0 255, becomes 0xffff0000. The casts come before the shifts because
        // 255 << 24 does not fit an int.
        const unsigned long argb = (static_cast<unsigned long>(rgba[i * 4 + 3]) << 24) |
                                   (static_cast<unsigned long>(rgba[i * 4]) << 16) |
                                   (static_cast<unsigned long>(rgba[i * 4 + 1]) << 8) | rgba[i * 4 + 2];
        same += icon[2 + i] == argb;
    }
    EXPECT_EQ(same, 64 * 64);
    // The key press goes to whichever window has the focus, and this test starts no window manager
    // to give it.
    server.client({"xdotool", "windowfocus", "--sync", window});
    server.client({"xdotool", "key", "alt+x"});
    ASSERT_TRUE(kelmo.wait(20000)) << "the reader did not end";
    EXPECT_EQ(kelmo.status(), 0) << kelmo.err();
}

}  // namespace
