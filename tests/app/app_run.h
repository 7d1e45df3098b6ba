// Whole runs of the reader on a small issue made here: the build's fonts,
// pictures and cursors, a plain desktop picture and a few pages of our own;
// snapshots read back and looked at by region.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/rect.h"
#include "support/process.h"

namespace apptest {

// The desktop picture of the test issue: of one colour, so that whatever
// stands on it can be told from it and scrolled text compared; as large as
// the largest mode, like the sample issue's.
constexpr int desktopW = 1024, desktopH = 768;
constexpr uint16_t desktopColour = packColour(20, 40, 80);
constexpr uint16_t panelColour = 0x4285;
constexpr uint16_t accent = 0xFE20;
constexpr uint16_t white = 0xFFFF;

// The pages of the test issue, by archive member name, with their titles.
//   articles section: contents "ARTICLES\articles.htm", pages #00 -> #01 -> #02 -> #00
//   (the first link of each page leads on), all three long enough to scroll.
struct tPage {
    std::string name;
    std::string html;
};
std::vector<tPage> testPages();

// A desktop picture of the desktop colour and the given size.
std::string desktopPicture(int width, int height);

// Extra members (or replacements) by name.
using tMembers = std::map<std::string, std::string>;

// A folder with the test issue's kelmo.dat and two small modules, kelmo#1.it and kelmo#2.it.
struct tTestIssue : process::tTempDir {
    explicit tTestIssue(const tMembers& extra = {}, const tMembers& without = {});
    // Whether the build has made the pictures and fonts the issue is made of.
    static bool available();
};

// A run of the real reader, headless, with the script given. With
// KELMO_TEST_SHOTS=DIR set, the run's snapshots are copied there to look at.
process::tResult runReader(const tTestIssue& dir, const std::vector<std::string>& args, const std::string& script,
                           std::map<std::string, std::string> env = {}, int timeoutSeconds = 60);

// A snapshot as 5-6-5 pixels.
struct tShot {
    int w = 0, h = 0;
    std::vector<uint16_t> px;
    bool ok() const { return w > 0; }
    uint16_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // The pixels of a rectangle (both corners inclusive), row after row.
    std::vector<uint16_t> region(cRect r) const;
    int count(cRect r, uint16_t colour) const;
    // Right-most column in r holding colour, or -1.
    int lastColumn(cRect r, uint16_t colour) const;
    int firstColumn(cRect r, uint16_t colour) const;
};
tShot readShot(const std::string& path);

// One step of a scripted run: script lines, then a snapshot named after the step.
struct tStep {
    std::string name;
    std::string input;  // script lines, each ended by '\n'
};

// The script of a table of steps: each step's input, a short wait, the
// pointer parked, and snap NAME.png.
std::string stepScript(const std::vector<tStep>& steps, int parkX, int parkY);

// Regions of the screen for a mode with largest x and y R and B.
struct tLayout {
    int R, B;
    explicit tLayout(int width, int height) : R(width - 1), B(height - 1) {}
    int panelTop() const { return (B - 139) / 2; }
    cRect panel() const { return cRect(R - 120, panelTop(), R - 10, panelTop() + 139); }
    // The menu button n (1 to 5) on screen.
    cRect menuButton(int n) const {
        const int top = panelTop() + (n - 1) * 30;
        return cRect(R - 120, top, R - 11, top + 19);
    }
    cRect statusLine() const { return cRect(0, B - 24, R, B); }
    // The status text, left of the timer.
    cRect statusText() const { return cRect(0, B - 24, R - 201, B); }
    cRect browser() const { return cRect(0, 0, R - 130, B - 25); }
    // Title and author line of the bar, right of the back and forward buttons.
    cRect titleRow() const { return cRect(45, 0, 669 < R - 130 ? 669 : R - 130, 19); }
    cRect authorRow() const { return cRect(80, 20, 669 < R - 130 ? 669 : R - 130, 39); }
    cRect page() const { return cRect(5, 40, R - 140, B - 30); }
    cRect scrollBar() const { return cRect(R - 134, 40, R - 130, B - 25); }
    cRect contents() const { return cRect(R - 120, 10, R - 10, B - 75); }
    cRect toMain() const { return cRect(R - 101, B - 74, R - 30, B - 40); }
    // The credits window.
    cRect credits() const {
        const int l = (R - 299) / 2, t = (B - 199) / 2;
        return cRect(l, t, l + 299, t + 199);
    }
    // Everything but the clock and the timer, which tick.
    cRect still() const { return cRect(0, 0, R, B - 25); }
};

}  // namespace apptest
