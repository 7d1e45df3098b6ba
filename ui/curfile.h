// The .cur cursor member, read the one way the reader reads it: the set name
// and the cursor name (each a length byte and that many bytes), the hot spot
// offsets x and y, width and height (int16 each), the picture count (int32),
// then count pictures of width x height 5-6-5 pixels (2 bytes each).
//
// The header reader says what is wrong with the member, as the archive's
// record reader does with a record; the pointer's loader, `kelmodat verify`
// and the cursor fuzz target all read cursors through it.
#pragma once
#include <cstdint>

#include "core/stream.h"

// What the pointer refuses ("Bad cursor file"), the most serious first.
enum tCursorFault : uint8_t {
    cfNone = 0,
    cfNegative,     // a negative width, height or picture count
    cfTooLarge,     // more pixels than the pointer's save-under holds
    cfPixelsShort,  // the member holds fewer pixels than the header counts
};
const char* cursorFaultText(tCursorFault fault);

struct tCursorHeader {
    static constexpr int32_t saveUnderPixels = 10000;

    char setName[256] = {};
    uint8_t setLength = 0;  // as stored; 0 when cut short
    char cursorName[256] = {};
    uint8_t cursorLength = 0;
    int16_t offsetX = 0, offsetY = 0;
    int16_t width = 0, height = 0;
    int32_t imageCount = 0;
    // The member held the whole header. One cut short reads as zeros from
    // where it ends: a cursor without pixels, which the pointer takes.
    bool complete = false;
    uint64_t pixelCount = 0;  // width x height x count, 0 when any is 0 or negative
    uint64_t bytesLeft = 0;   // of the member after the header
    tCursorFault fault = cfNone;
};

// Reads the header from the member's first byte; the stream is left at the
// first picture.
void readCursorHeader(cStream* member, tCursorHeader& header);
