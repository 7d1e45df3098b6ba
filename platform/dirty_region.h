// The parts of the frame changed since the monitor was last refreshed, kept as
// a few rectangles so that a refresh uploads little more than what changed.
#pragma once

namespace platform {

struct tArea {
    int left, top, right, bottom;  // both corners inclusive
};

class cDirtyRegion {
public:
    static constexpr int maxAreas = 8;

    // Adds a rectangle; one that touches or overlaps a kept one is merged
    // with it, and when there would be too many they all become one.
    void add(tArea area);
    // The same for a rectangle cut to a screen of width x height first;
    // false, and nothing kept, when none of it is on the screen.
    bool addOnScreen(tArea area, int width, int height);
    // No rectangle is kept.
    bool empty() const { return count == 0; }
    // The rectangles kept, 0 to maxAreas, and each of them.
    int size() const { return count; }
    const tArea& operator[](int i) const { return areas[i]; }
    // Forgets them all (the monitor has been refreshed).
    void clear() { count = 0; }

private:
    tArea areas[maxAreas] = {};
    int count = 0;
};

}  // namespace platform
