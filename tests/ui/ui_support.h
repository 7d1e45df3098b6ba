// Test support for the view framework: a display at 800 x 600 with small test
// fonts and pictures in an archive, a desktop that paints a background and
// can take its events from a queue, and pixel readers.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/image.h"
#include "support/fixtures.h"
#include "ui/desktop.h"

namespace uitest {

// The background that tTestDesktop paints.
constexpr uint16_t backgroundColour = 0x2104;

// Pictures in the test archive, 5-6-5 through the BMP palette:
// "IMAGES\rg.bmp", 4 x 2: row 0 red red green green, row 1 black (0) red green black.
// "IMAGES\hl.bmp", 4 x 2: all white.
// "IMAGES\clear.bmp", 3 x 3: all black (0, transparent).
// "IMAGES\big.bmp", 20 x 10: pixel (x, y) has palette index 1 + (x + y) % 3 (red, green, blue).
constexpr uint16_t red = 0xF800;
constexpr uint16_t green = 0x07E0;
constexpr uint16_t blue = 0x001F;

// The text font in 5 x 7 letters: glyphs of width 6 (a blank column after the
// letter) with the letter's rows at 2 to 8 of an 11-row cell; the "System"
// face doubles them in a 16-row cell. Lower case draws as upper case.
std::vector<std::string> letterRows(char c);

// Opens an archive with the four fonts and the test pictures, then the display.
class tScreen {
public:
    tScreen();
    ~tScreen();
    tScreen(const tScreen&) = delete;
    tScreen& operator=(const tScreen&) = delete;

private:
    std::unique_ptr<fixture::tArchive> archive;
};

// A picture from the test archive.
cImage* picture(const char* member);

// A one-pixel screen-buffer read and the presented frame's pixel.
uint16_t bufferAt(int x, int y);
uint16_t monitorAt(int x, int y);
// Fills the whole screen buffer with a colour.
void clearBuffer(uint16_t colour);
// Number of buffer pixels of the colour inside the rectangle.
int countColour(cRect r, uint16_t colour);
// Rectangle of buffer pixels that differ from `colour`, or an empty one.
cRect boundsNot(uint16_t colour);

// Reads `count` characters written in `font` with the cell of the first at
// screen (x, y): each cell is matched against the font's glyphs by where the
// buffer holds `ink`; '?' for a cell that matches no glyph.
std::string readText(int x, int y, const cFont* font, int count, uint16_t ink);

// Ink of a font's glyph at (column, row) of its cell.
bool inkAt(const cFont* font, uint8_t code, int column, int row);

// A desktop as the application builds it: paints a background, then its
// children. Events come from `queue` while it holds any; with `scripted` set
// and the queue empty, the test fails and `stopOnEmpty` (the desktop unless
// set) ends its modal loop, so that no test loops forever.
class tTestDesktop : public cDesktop {
public:
    std::deque<cEvent> queue;
    bool scripted = true;
    cView* stopOnEmpty = nullptr;
    int draws = 0;

    void draw() override;
    void getEvent(cEvent& event) override;

    void key(uint16_t keyCode);
    void mouse(uint16_t what, int32_t x, int32_t y, uint8_t button = 1);
    void command(uint16_t command);
};

// The fixture of the view and group tests: the screen and a fresh
// tTestDesktop for each test, and a log for the probes.
class tDesktopTest : public testing::Test {
protected:
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    std::vector<std::string> log;
    void SetUp() override { desktop = new tTestDesktop; }
    void TearDown() override { destroy(desktop); }
};

// A view that paints itself in one colour and writes what happens to it into
// a shared log ("draw A", "event A", "~A").
class tProbe : public cView {
public:
    std::string label;
    std::vector<std::string>* log = nullptr;
    uint16_t colour = 0;
    bool clears = false;  // clears every event it is given
    int draws = 0;
    int events = 0;

    tProbe(int32_t l, int32_t t, int32_t r, int32_t b, std::string label, std::vector<std::string>* log = nullptr,
           uint16_t colour = 0x1234);
    ~tProbe() override;
    void draw() override;
    void handleEvent(cEvent& event) override;
};

cEvent keyEvent(uint16_t keyCode);
cEvent mouseEvent(uint16_t what, int32_t x, int32_t y, uint8_t button = 1);
cEvent commandEvent(uint16_t what, uint16_t command, void* info);

}  // namespace uitest
