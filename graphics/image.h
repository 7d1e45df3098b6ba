// cImage: a picture in the screen's pixel format, read from an 8-bit BMP member.
#pragma once
#include <cstdint>

class cImage {
public:
    int32_t width = 0;
    int32_t height = 0;
    uint16_t* pixels = nullptr;  // width x height, rows from the top

    explicit cImage(const char* memberName);
    cImage(const cImage&) = delete;
    cImage& operator=(const cImage&) = delete;
    virtual ~cImage();
    // Opaque copy into the screen buffer with the top-left corner at (x, y).
    virtual void draw(int32_t x, int32_t y);
};
