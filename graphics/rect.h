// cRect: a rectangle with both corners inside it.
#pragma once
#include <cstdint>

// Describes rectangles whose corners both count, so a width is right - left + 1 and a default
// rectangle covers the one pixel at 0, 0.
struct cRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    cRect() = default;
    cRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    void assign(int32_t l, int32_t t, int32_t r, int32_t b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    bool contains(int32_t x, int32_t y) const { return left <= x && top <= y && x <= right && y <= bottom; }
    // Equal corners are not empty: left 5 and right 5 span one column.
    bool empty() const { return right < left || bottom < top; }
};

struct cPoint {
    int32_t x = 0;
    int32_t y = 0;
};
