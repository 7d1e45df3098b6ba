// The mouse as the driver keeps it: position, buttons and the ranges the
// position is held in.
#pragma once
#include <cstdint>

namespace platform {

class cMouseState {
public:
    int x = 0;
    int y = 0;
    uint16_t buttons = 0;  // bit 0 left, bit 1 right

    // Moves to (newX, newY), held inside the ranges.
    void moveTo(int newX, int newY);
    // A range given the wrong way round is taken the right way round, as the
    // driver does; the position is pulled into the new range.
    void setRangeX(int minX, int maxX);
    void setRangeY(int minY, int maxY);
    // The whole screen of width x height as the ranges, the pointer in its
    // centre (what the driver's reset does).
    void reset(int width, int height);
    // The ranges become the whole screen; the position is pulled inside.
    void fitScreen(int width, int height);

    int minX = 0, maxX = 639;
    int minY = 0, maxY = 479;
};

// What the last poll of the mouse returned, to tell whether the mouse has
// news since: a poll without news counts towards an idle wait.
class cMouseSeen {
public:
    // The state is returned now; true when it differs from the last one
    // returned (or none was yet).
    bool take(const cMouseState& now) {
        const bool news = differs(now);
        seen = true;
        x = now.x;
        y = now.y;
        buttons = now.buttons;
        return news;
    }
    // The same test without taking the state.
    bool differs(const cMouseState& now) const {
        return !seen || now.x != x || now.y != y || now.buttons != buttons;
    }
    // As if nothing had been returned yet (a fresh start).
    void forget() { *this = cMouseSeen(); }

private:
    bool seen = false;
    int x = 0, y = 0;
    uint16_t buttons = 0;
};

}  // namespace platform
