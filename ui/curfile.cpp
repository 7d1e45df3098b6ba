// The .cur cursor member's header.
#include "ui/curfile.h"

#include "core/endian.h"

namespace {

// A length byte and that many bytes; none when the member ends inside it.
void readName(cStream* stream, char* text, uint8_t& length) {
    length = readLe8(stream);
    if (stream->status == 0) stream->read(text, length);
    if (stream->status != 0) {
        text[0] = 0;
        length = 0;
    }
}

}  // namespace

const char* cursorFaultText(tCursorFault fault) {
    switch (fault) {
        case cfNone: return "sound";
        case cfNegative: return "a negative width, height or picture count";
        case cfTooLarge: return "larger than the pointer's 10000 pixels";
        case cfPixelsShort: return "pixel data short";
    }
    return "unknown fault";
}

void readCursorHeader(cStream* stream, tCursorHeader& h) {
    h = tCursorHeader{};
    readName(stream, h.setName, h.setLength);
    readName(stream, h.cursorName, h.cursorLength);
    h.offsetX = static_cast<int16_t>(readLe16(stream));
    h.offsetY = static_cast<int16_t>(readLe16(stream));
    h.width = static_cast<int16_t>(readLe16(stream));
    h.height = static_cast<int16_t>(readLe16(stream));
    h.imageCount = static_cast<int32_t>(readLe32(stream));
    h.complete = stream->status == 0;

    const int64_t area = static_cast<int64_t>(h.width) * h.height;
    h.pixelCount = area > 0 && h.imageCount > 0 ? static_cast<uint64_t>(area) * h.imageCount : 0;
    const uint32_t size = stream->getSize();
    const uint32_t pos = stream->getPos();
    h.bytesLeft = h.complete && pos < size ? size - pos : 0;
    // Every picture the header counts must be in the member, and no larger
    // picture could be taken off the screen again.
    if (h.width < 0 || h.height < 0 || h.imageCount < 0)
        h.fault = cfNegative;
    else if (area > tCursorHeader::saveUnderPixels)
        h.fault = cfTooLarge;
    else if (h.pixelCount * 2 > h.bytesLeft)
        h.fault = cfPixelsShort;
}
