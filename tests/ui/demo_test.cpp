// A small view tree as the reader builds one (a window, a dialog with an O&K
// button, a scroll bar, static text, a clock and a timer over a painted
// desktop), presented and written as a PNG into the test's own folder: the
// picture must be what the monitor shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/process.h"
#include "ui/button.h"
#include "ui/clock.h"
#include "ui/constants.h"
#include "ui/dialog.h"
#include "ui/imagebutton.h"
#include "ui/scrollbar.h"
#include "ui/statictext.h"
#include "ui/timer.h"
#include "ui/window.h"
#include "ui_support.h"

using namespace uitest;

namespace {

// Diagonal bands of colour, so that the glass of the windows shows.
class tStripedDesktop : public tTestDesktop {
public:
    void draw() override {
        const uint16_t bands[4] = {packColour(200, 60, 40), packColour(230, 230, 230), packColour(40, 120, 60),
                                   packColour(90, 90, 200)};
        for (int32_t y = 0; y <= extentY; y += 4)
            for (int32_t x = 0; x <= extentX; x += 4) fillRect(x, y, x + 3, y + 3, bands[((x + y) / 80) % 4]);
        cGroup::draw();
    }
};

// The status line of the reader in small: the panel with its two indicators.
class tStatusLine : public cGroup {
public:
    tStatusLine() : cGroup(0, 570, 799, 599) { options &= ~ofSelectable; }
    void draw() override {
        fillRect(0, 0, extentX, extentY, panelColour);
        cGroup::draw();
    }
};

TEST(UiDemo, AViewTreeOnTheScreen) {
    tScreen screen;
    platform::headless::advanceClock(1000);
    auto* desktop = new tStripedDesktop;
    lockRedraw();

    auto* status = new tStatusLine;
    desktop->insert(status);
    status->insert(new cClock(560, 5, 679, 24));
    auto* timer = new cTimer(680, 5, 799, 24);
    status->insert(timer);

    auto* window = new cWindow(20, 20, 419, 339, "Section: News");
    window->insert(new cStaticText(10, 30, 369, 309,
                                   "Kelmo issue one\n\n\3Centred line\nA longer line of plain text\n"
                                   "Another line, then a gap\n\n\3THE END"));
    auto* bar = new cScrollBar(380, 30, 389, 309);
    window->insert(bar);
    window->insert(new cImageButton(330, 5, 349, 14, picture("IMAGES\\hl.bmp"), picture("IMAGES\\rg.bmp"), 0x1000,
                                    bfOpaque));
    desktop->insert(window);
    bar->setParams(15, 100, 0, 300, 120);

    auto* dialog = new cDialog(0, 0, 299, 159, "About Kelmo");
    dialog->insert(new cStaticText(10, 30, 289, 109, "\3The electronic magazine\n\3made with our own tools"));
    dialog->insert(new cButton(120, 120, 179, 139, "O&K", cmCancel, 0));
    dialog->options |= ofCentreX | ofCentreY;
    desktop->insert(dialog);

    platform::headless::advanceClock(3723000);
    platform::headless::setTimeOfDay(9, 5, 3);  // the time of day moves with the clock
    timer->idle();
    unlockRedraw(desktop);

    // The dialog has the focus: its title in the accent colour, the window's grey.
    EXPECT_EQ(readText(250 + 5, 220 + 5, uiFont, 11, accentColour), "ABOUT KELMO");
    EXPECT_EQ(readText(20 + 5, 20 + 5, uiFont, 13, inactiveColour), "SECTION: NEWS");
    EXPECT_EQ(readText(560, 570 + 5 + 3, findFont("System", 16, 0), 10, indicatorColour),
              "[09:05:03]");
    EXPECT_EQ(readText(680, 570 + 5 + 3, findFont("System", 16, 0), 10, indicatorColour), "[01:02:03]");

    // The snapshot shows the monitor pixel for pixel: the dialog's title in
    // the accent colour, the status panel, the striped desktop between them.
    process::tTempDir dir;
    const std::string path = dir.file("ui-demo.png");
    ASSERT_TRUE(platform::headless::writePng(path.c_str()));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::headless::readPng(path, w, h, rgb));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    auto expand = [](uint16_t p) {
        const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        return std::vector<uint8_t>{static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                                    static_cast<uint8_t>(b << 3 | b >> 2)};
    };
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = (static_cast<size_t>(y) * w + x) * 3;
            differing += std::vector<uint8_t>(rgb.begin() + at, rgb.begin() + at + 3) != expand(monitorAt(x, y));
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(monitorAt(5, 595), panelColour);

    // Closing the dialog as the reader would: the scripted click on O&K.
    desktop->stopOnEmpty = dialog;
    desktop->mouse(evMouseUp, 250 + 150, 220 + 130);
    EXPECT_EQ(dialog->execute(), cmCancel);
    destroy(dialog);
    destroy(desktop);
}

}  // namespace
