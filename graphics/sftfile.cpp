// The .sft font member, walked record by record.
#include "graphics/sftfile.h"

#include "core/endian.h"

// Walks a font member with a cursor: the constructor reads the header and notes where the records
// start, each nextGlyph call checks one record and moves the cursor past its bitmap, and fault
// sums up afterwards. Once a record has failed, further calls return false.
const char* fontFaultText(tFontFault fault) {
    switch (fault) {
        case ffNone: return "sound";
        case ffShortHeader: return "too short for a font";
        case ffHeight: return "the font height is not positive";
        case ffRecords: return "glyph records do not end with the member";
    }
    return "unknown fault";
}

cFontReader::cFontReader(cStream* member) : stream(member) {
    const uint8_t nameLength = readLe8(stream);
    // The length is at most 255, so the zero-filled face keeps a closing zero.
    if (stream->status == 0) stream->read(face, nameLength);
    if (stream->status == 0)
        faceLength = nameLength;
    else
        face[0] = 0;
    style = readLe8(stream);
    height = static_cast<int16_t>(readLe16(stream));
    headerComplete = stream->status == 0;
    next = stream->getPos();
    end = next;
}

bool cFontReader::nextGlyph(uint8_t& code, int16_t& width, uint32_t& bitmapBytes) {
    if (broken || stream->status != 0) return false;
    // The caller may have read the last bitmap or skipped it, so the position is set anew.
    stream->seek(next);
    const uint32_t size = stream->getSize();
    if (next >= size) return false;
    code = readLe8(stream);
    width = static_cast<int16_t>(readLe16(stream));
    // A record that the rest of the member cannot hold ends the font: the
    // glyphs read before it stay.
    const uint32_t pos = stream->getPos();
    const uint32_t left = pos < size ? size - pos : 0;
    // At height 12 a width of 8 needs 96 bytes; with 95 left the record is refused.
    if (stream->status != 0 || width < 0 || height < 0 ||
        static_cast<int64_t>(width) * height > static_cast<int64_t>(left)) {
        broken = true;
        return false;
    }
    bitmapBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    codeZero |= code == 0;
    next = pos + bitmapBytes;
    end = next;
    return true;
}

tFontFault cFontReader::fault() const {
    if (!headerComplete) return ffShortHeader;
    // Tested before broken, because a negative height also makes the first record fail.
    if (height <= 0) return ffHeight;
    if (broken) return ffRecords;
    return ffNone;
}
