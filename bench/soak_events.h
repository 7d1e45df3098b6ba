// Random use of the reader as a headless script: moves, clicks of both
// buttons anywhere, the keys the reader knows and others, the wheel, the
// credits opened and closed, and now and then a tour of the next section,
// with waits that add up to the virtual time asked for. Seeded: the same
// options give the same script.
#pragma once
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace soak {

struct tOptions {
    uint32_t seed = 1;
    uint64_t events = 3000;
    uint64_t virtualMs = 30 * 60 * 1000;  // over all the events
};

// The default mode's places (800 x 600).
inline constexpr int screenW = 800, screenH = 600;

// The credits closed if the last events left them open: a dialog does not
// see the close request.
inline constexpr const char* ending = "key k\nwait 100\n";

inline std::string script(const tOptions& o) {
    std::mt19937 random(o.seed);
    auto pick = [&](uint32_t n) { return static_cast<int>(random() % n); };
    std::ostringstream s;
    s << "# " << o.events << " random events over " << o.virtualMs << " ms, seed " << o.seed << "\n";
    // A fifth of the events in the first minute: the reader has been
    // everywhere once before its memory is taken as the start; the rest
    // spread over the remaining time.
    const uint64_t warmEvents = o.events / 5;
    const uint64_t warmMs = o.virtualMs > 60000 ? 60000 : o.virtualMs / 5;
    const uint64_t warmWait = warmEvents ? warmMs / warmEvents : 0;
    const uint64_t restWait = o.events > warmEvents ? (o.virtualMs - warmMs) / (o.events - warmEvents) : 0;
    static const char* const keys[] = {
        "up",  "down", "pgup", "pgdn", "home", "end", "left", "right", "enter", "esc", "space", "tab", "backspace",
        "ins", "del",  "1",    "2",    "n",    "k",   "a",    "z",     "q",     "x",   "0",     "f1",  "f5",
        "f10", "#",    "\xC3\xA9"};
    // Where a random click may land: anywhere but the quit button of the
    // main menu, which would end the run.
    auto place = [&](int& x, int& y) {
        do {
            x = pick(screenW + 40) - 20;
            y = pick(screenH + 40) - 20;
        } while (x >= 670 && x <= 799 && y >= 345 && y <= 375);
    };
    int section = 0;
    for (uint64_t i = 0; i < o.events; ++i) {
        int x = 0, y = 0;
        if (i % 25 == 0) {
            // The next section from the menu: right button to the menu
            // first, then the section's button, then its first link.
            section = section % 4 + 1;
            s << "click right\nwait 20\nmove 729 " << 240 + 30 * (section - 1) << "\nclick left\nwait 20\n"
              << "move 24 50\nclick left\n";
        } else {
            const int kind = pick(100);
            if (kind < 35) {
                place(x, y);
                s << "move " << x << ' ' << y << "\n";
            } else if (kind < 52) {
                place(x, y);
                s << "move " << x << ' ' << y << "\nclick left\n";
            } else if (kind < 60) {
                place(x, y);
                s << "move " << x << ' ' << y << "\nclick right\n";
            } else if (kind < 64) {
                // A drag: pressed here, released there.
                place(x, y);
                s << "move " << x << ' ' << y << "\npress left\n";
                place(x, y);
                s << "move " << x << ' ' << y << "\nrelease left\n";
            } else if (kind < 84) {
                s << "key " << keys[pick(sizeof keys / sizeof keys[0])] << "\n";
            } else if (kind < 90) {
                s << "wheel " << (pick(2) ? "up" : "down") << ' ' << 1 + pick(3) << "\n";
            } else if (kind < 95) {
                // The credits over whatever is shown, closed by their button
                // or by the hot key.
                s << "key n\nwait " << 50 + pick(500) << "\n";
                if (pick(2)) s << "move 400 385\nclick left\n";
                else s << "key k\n";
            } else {
                s << "key " << (pick(2) ? "1" : "2") << "\n";
            }
        }
        const uint64_t meanWait = i < warmEvents ? warmWait : restWait;
        const uint64_t w = meanWait ? random() % (2 * meanWait + 1) : 0;
        s << "wait " << w << "\n";
    }
    s << ending;
    return s.str();
}

// The same state before each measurement: the credits closed, back on the
// main menu, the first module started afresh, and the heap in use noted.
inline std::string settleAndNote(const std::string& file) {
    return "key k\nwait 100\nclick right\nwait 100\nkey 1\nwait 500\nmemory " + file + "\n";
}

// The whole script with the heap noted twice in the same state: once when
// its virtual time reaches `ms` (the first minute) and once at its end.
inline std::string noted(const std::string& full, uint64_t ms, const std::string& file) {
    std::istringstream in(full);
    std::string line, out;
    uint64_t total = 0;
    bool done = false;
    while (std::getline(in, line)) {
        out += line + "\n";
        if (!done && line.compare(0, 5, "wait ") == 0) {
            total += std::stoull(line.substr(5));
            if (total >= ms) {
                out += settleAndNote(file);
                done = true;
            }
        }
    }
    return out + settleAndNote(file);
}

}  // namespace soak
