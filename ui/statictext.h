// cStaticText: a fixed block of white text, line by line, lines centred by byte 3.
#pragma once
#include <cstdint>

#include "ui/view.h"

class cStaticText : public cView {
public:
    char* text = nullptr;  // owned; byte 10 ends a line, byte 3 centres it

    // A line holds at most this many characters; the rest of a longer line is cut.
    static constexpr int32_t maxLineLength = 512;

    cStaticText(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text);
    ~cStaticText() override;

    void draw() override;
};
