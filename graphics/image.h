// cImage: a picture in the screen's pixel format, read from an 8-bit BMP member.
#pragma once
#include <cstdint>

class cImage {
public:
    int32_t width = 0;
    int32_t height = 0;
    uint16_t* pixels = nullptr;  // width x height, rows from the top

    explicit cImage(const char* memberName);
    // A picture of its own made from pixels already decoded (width x height,
    // rows from the top, copied; none for an empty picture).
    cImage(int32_t aWidth, int32_t aHeight, const uint16_t* aPixels);
    cImage(const cImage&) = delete;
    cImage& operator=(const cImage&) = delete;
    virtual ~cImage();
    // Opaque copy into the screen buffer with the top-left corner at (x, y).
    virtual void draw(int32_t x, int32_t y);
};
