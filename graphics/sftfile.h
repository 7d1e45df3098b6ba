// The .sft font member, read the one way the reader reads it: the face name
// (a length byte and that many bytes), the style byte, the height (int16),
// then glyph records to the end of the member: code (1 byte), width (int16)
// and width x height bitmap bytes, 0 transparent.
//
// The reader walks the records and says what is wrong with the member, as the
// archive's record reader does with a record; the registry's loader, `kelmodat
// verify` and the font fuzz target all read fonts through it.
#pragma once
#include <cstdint>

#include "core/stream.h"

// What is wrong with a font member, the most serious first.
enum tFontFault : uint8_t {
    ffNone = 0,
    ffShortHeader,  // the member ends inside the face name, the style or the height
    ffHeight,       // the height is 0 or negative: no glyph can show
    ffRecords,      // a record that the rest of the member cannot hold: it and what follows are not read
};
const char* fontFaultText(tFontFault fault);

class cFontReader {
public:
    // Reads the header from the member's first byte. A name cut short by the
    // end of the member reads as none; the fields after it as 0.
    explicit cFontReader(cStream* member);

    char face[256] = {};
    uint8_t faceLength = 0;  // as stored (the face may hold a zero byte); 0 when cut short
    uint8_t style = 0;
    int16_t height = 0;

    // The next glyph record: its code, width and bitmap size, with the stream
    // at its bitmap (the caller reads it or not: the next call goes on behind
    // it). false when the records end: at the end of the member, or at a
    // record the rest of the member cannot hold (ffRecords).
    bool nextGlyph(uint8_t& code, int16_t& width, uint32_t& bitmapBytes);

    // After the records have ended: the most serious fault, where they
    // stopped (the member's size when they end with it), and whether one of
    // them was code 0, the fallback of every character the font lacks.
    tFontFault fault() const;
    uint32_t recordsEnd() const { return end; }
    bool hasCodeZero() const { return codeZero; }

private:
    cStream* stream;
    bool headerComplete = false;
    bool broken = false;
    bool codeZero = false;
    uint32_t next = 0;  // where the next record starts
    uint32_t end = 0;
};
