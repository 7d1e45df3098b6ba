// Painting is not presenting: what a view paints into the screen buffer is
// seen in a headless snapshot only once it has been presented.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/headless/headless.h"
#include "support/process.h"
#include "ui/desktop.h"
#include "ui_support.h"

using namespace uitest;

namespace {

std::vector<uint8_t> snapshot(const process::tTempDir& dir, const std::string& name) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(platform::headless::writePng(dir.file(name).c_str()));
    EXPECT_TRUE(platform::headless::readPng(dir.file(name), w, h, rgb));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    return rgb;
}

// The RGB triple of a snapshot's pixel.
std::vector<uint8_t> at(const std::vector<uint8_t>& rgb, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * 800 + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

TEST(Presenting, NothingPresentedAfterDrawingLeavesTheSnapshotUnchanged) {
    tScreen screen;
    process::tTempDir dir;
    cDesktop* desktop = new cDesktop;
    auto* probe = new tProbe(50, 60, 249, 159, "A", nullptr, 0x4285);
    desktop->insert(probe);
    clearBuffer(0x4285);
    presentAll();
    const std::vector<uint8_t> before = snapshot(dir, "before.png");
    ASSERT_EQ(at(before, 100, 100), (std::vector<uint8_t>{66, 81, 41}));

    probe->colour = 0xFFFF;
    probe->draw();
    probe->writeText(2, 2, "HELLO", findFont("System", 16, 0), 0xF800);
    ASSERT_EQ(bufferAt(100, 100), 0xFFFF);
    EXPECT_EQ(snapshot(dir, "painted.png"), before);
    EXPECT_EQ(monitorAt(100, 100), 0x4285);

    // Presented, the view's rectangle shows, and nothing beside it changes.
    probe->drawView();
    const std::vector<uint8_t> after = snapshot(dir, "after.png");
    EXPECT_EQ(at(after, 50, 60), (std::vector<uint8_t>{255, 255, 255}));
    EXPECT_EQ(at(after, 249, 159), (std::vector<uint8_t>{255, 255, 255}));
    EXPECT_EQ(at(after, 49, 60), at(before, 49, 60));
    EXPECT_EQ(at(after, 250, 159), at(before, 250, 159));
    EXPECT_EQ(at(after, 249, 160), at(before, 249, 160));
    destroy(desktop);
}

}  // namespace
