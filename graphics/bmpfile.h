// The BMP picture member, read the one way the reader reads it: the 14-byte
// file header and the 40-byte information header (all little-endian), the
// palette of 4-byte entries (blue, green, red, unused) after them, and the
// pixel rows from the data offset on, bottom row first, each padded to 4 bytes.
// Only uncompressed 8-bit pictures stored bottom-up are shown.
//
// The header reader says what is wrong with the member, as the archive's
// record reader does with a record; cImage, `kelmodat verify` and the BMP
// fuzz target all read pictures through it.
#pragma once
#include <cstdint>

#include "core/stream.h"

// What keeps a picture from showing whole, the most serious first. All but
// bmRowsShort leave the picture empty; a member cut short in its rows keeps
// the rows it holds in full (the bottom part of the picture).
enum tBmpFault : uint8_t {
    bmNone = 0,
    bmShort,       // fewer than the 54 bytes of the two headers
    bmDepth,       // not 8 bits a pixel
    bmInfo,        // an information header of another size than 40 bytes
    bmCompressed,  // compressed pixel data
    bmSize,        // a width or height of 0 or less (rows stored top-down among them)
    bmColours,     // more than 256 palette entries
    bmLarge,       // wider or higher than pictureSideLimit pixels
    bmRowsShort,   // the rows end past the member
};

// The widest and highest picture the reader shows; a larger one is refused
// like a picture that cannot be read, before anything is allocated for it.
constexpr int32_t pictureSideLimit = 4096;

struct tBmpHeader {
    static constexpr uint32_t headerBytes = 54;

    uint32_t dataOffset = 0;
    uint32_t infoSize = 0;
    int32_t width = 0, height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    uint32_t memberSize = 0;
    uint64_t stride = 0;     // bytes of one row
    uint64_t rowsEnd = 0;    // where the last row ends
    int32_t rowsHeld = 0;    // rows the member holds in full, at most height
    tBmpFault fault = bmNone;

    // The palette entries the file gives: 256 when it says 0.
    uint32_t colours() const { return coloursUsed == 0 ? 256 : coloursUsed; }
};

// Reads the two headers from the member's first byte, leaving the stream at
// the palette.
void readBmpHeader(cStream* member, tBmpHeader& header);
