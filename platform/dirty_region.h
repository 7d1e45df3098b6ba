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
    bool empty() const { return count == 0; }
    int size() const { return count; }
    const tArea& operator[](int i) const { return areas[i]; }
    void clear() { count = 0; }

private:
    tArea areas[maxAreas] = {};
    int count = 0;
};

}  // namespace platform
