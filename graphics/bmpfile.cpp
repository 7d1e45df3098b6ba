// The BMP picture member's headers.
#include "graphics/bmpfile.h"

#include "core/endian.h"

// Judges a BMP member in two stages: the header fields are tested first, and only when all pass
// are the stride, the end of the rows and the count of whole rows worked out. After an earlier
// fault those three stay 0.
void readBmpHeader(cStream* stream, tBmpHeader& h) {
    h = tBmpHeader{};
    h.memberSize = stream->getSize();
    uint8_t b[tBmpHeader::headerBytes] = {};
    stream->read(b, sizeof b);
    if (stream->status != 0) {
        h.fault = bmShort;
        return;
    }
    h.dataOffset = le32(b + 10);
    h.infoSize = le32(b + 14);
    h.width = static_cast<int32_t>(le32(b + 18));
    h.height = static_cast<int32_t>(le32(b + 22));
    h.bitsPerPixel = le16(b + 28);
    h.compression = le32(b + 30);
    h.coloursUsed = le32(b + 46);
    if (h.bitsPerPixel != 8)
        h.fault = bmDepth;
    else if (h.infoSize != 40)
        h.fault = bmInfo;
    else if (h.compression != 0)
        h.fault = bmCompressed;
    else if (h.width <= 0 || h.height <= 0)
        h.fault = bmSize;
    else if (h.coloursUsed > 256)
        h.fault = bmColours;
    else if (h.width > pictureSideLimit || h.height > pictureSideLimit)
        h.fault = bmLarge;
    if (h.fault != bmNone) return;

    h.stride = (static_cast<uint64_t>(h.width) + 3) / 4 * 4;
    h.rowsEnd = static_cast<uint64_t>(h.dataOffset) + h.stride * static_cast<uint64_t>(h.height);
    // An offset past the member's end would make the unsigned subtraction wrap, so it counts as no
    // rows. Width 5 and height 40 at offset 1078 give stride 8 and rowsEnd 1398; a 1200-byte
    // member then holds 122 / 8 = 15 rows.
    const uint64_t held = h.dataOffset <= h.memberSize ? (h.memberSize - h.dataOffset) / h.stride : 0;
    h.rowsHeld = held < static_cast<uint64_t>(h.height) ? static_cast<int32_t>(held) : h.height;
    if (h.rowsEnd > h.memberSize) h.fault = bmRowsShort;
}
