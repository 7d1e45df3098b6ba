// The member readers of the font, cursor and picture formats: what each says
// is wrong with a member, and where it stopped reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stream.h"
#include "graphics/bmpfile.h"
#include "graphics/sftfile.h"
#include "support/cases.h"
#include "support/fixtures.h"
#include "ui/curfile.h"

namespace {

// The bytes as a member stream.
class tBytes {
public:
    // Runs hand-built members through cFontReader, readCursorHeader and readBmpHeader and compares
    // the fault each reports, together with the sizes and counts it worked out. tBytes turns a
    // string into a stream standing at its start, and the readers work on the pointer from get(),
    // so the tBytes object has to live as long as the reader. Faulty members are made by cutting a
    // good one, appending to it, overwriting a header field or passing sizes that the data does
    // not match.
    explicit tBytes(const std::string& bytes) : stream(new cMemoryStream(0, 16)) {
        if (!bytes.empty()) stream->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Writing leaves the position behind the last byte; without going back a reader would find
        // nothing left.
        stream->seek(0);
    }
    // tBytes owns the stream, so a pointer from get() is valid only until here.
    ~tBytes() { destroy(stream); }
    cStream* get() { return stream; }

private:
    cMemoryStream* stream;
};

const std::vector<std::string> block2x3 = {"##", "#.", ".#"};

struct tFontCase : testcases::tNamedCase {
    std::string bytes;
    tFontFault fault;
    std::vector<int> codes;  // the records walked, in order
    // Offset just behind the last complete record, or where the header stopped if that was cut.
    uint32_t recordsEnd;
    bool codeZero;
};

class FontReader : public testing::TestWithParam<tFontCase> {};

TEST_P(FontReader, WalksTheRecordsAndNamesTheFault) {
    const tFontCase& c = GetParam();
    tBytes member(c.bytes);
    cFontReader reader(member.get());
    std::vector<int> codes;
    uint8_t code = 0;
    int16_t width = 0;
    uint32_t bitmap = 0;
    while (reader.nextGlyph(code, width, bitmap)) {
        codes.push_back(code);
        // The third result is the bitmap's size in bytes, one a pixel: 2 * 3 = 6 for block2x3.
        EXPECT_EQ(bitmap, static_cast<uint32_t>(width) * reader.height);
    }
    EXPECT_EQ(reader.fault(), c.fault) << fontFaultText(reader.fault());
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(reader.recordsEnd(), c.recordsEnd);
    EXPECT_EQ(reader.hasCodeZero(), c.codeZero);
}

// "Sys" 3 rows: a header of 1 + 3 + 1 + 2 = 7 bytes; a 2-wide glyph record 3 + 6.
const std::string twoGlyphs = fixture::sft("Sys", 0, 3, {{0, block2x3}, {'a', block2x3}});

// Ends follow from the 7-byte header and 9-byte records: 7 + 9 + 9 = 25, and 16 when the second
// bitmap is short. A cut height leaves 1 + 3 + 1 = 5. With height 0 the record is still walked, 7
// + 3 = 10, but the fault is ffHeight.
INSTANTIATE_TEST_SUITE_P(
    Table, FontReader,
    testing::Values(tFontCase{"two glyphs", twoGlyphs, ffNone, {0, 'a'}, 25, true},
                    tFontCase{"no glyphs", fixture::sft("Sys", 2, 3, {}), ffNone, {}, 7, false},
                    tFontCase{"no code 0", fixture::sft("Sys", 0, 3, {{'b', block2x3}}), ffNone, {'b'}, 16, false},
                    tFontCase{"empty member", "", ffShortHeader, {}, 0, false},
                    tFontCase{"cut inside the height", twoGlyphs.substr(0, 6), ffShortHeader, {}, 5, false},
                    tFontCase{"bytes after the last glyph", twoGlyphs + "xy", ffRecords, {0, 'a'}, 25, true},
                    tFontCase{"last bitmap one byte short", twoGlyphs.substr(0, 24), ffRecords, {0}, 16, true},
                    tFontCase{"height 0", fixture::sft("Sys", 0, 0, {{'a', {}}}), ffHeight, {'a'}, 10, false}));

TEST(FontReader, ReadsTheHeaderWithAZeroByteInTheFace) {
    std::string bytes;
    fixture::put8(bytes, 3);
    bytes += std::string("A\0B", 3);
    fixture::put8(bytes, 4);
    fixture::put16(bytes, 9);
    tBytes member(bytes);
    cFontReader reader(member.get());
    // The length is passed explicitly, since a plain C string would end at the zero byte, as the
    // next check shows.
    EXPECT_EQ(std::string(reader.face, reader.faceLength), std::string("A\0B", 3));
    EXPECT_STREQ(reader.face, "A");
    EXPECT_EQ(reader.style, 4);
    EXPECT_EQ(reader.height, 9);
}

struct tCursorCase : testcases::tNamedCase {
    std::string bytes;
    tCursorFault fault;
    // Tells whether the header was read to its end. The empty member has no fault either, so only
    // this field sets it apart from a good one.
    bool complete;
    // What the header claims, not what is present: 3 * 2 * 2 = 12 for two pictures although the
    // member holds 6 pixels. It stays 0 when a size or count is negative.
    uint64_t pixelCount;
};

class CursorReader : public testing::TestWithParam<tCursorCase> {};

TEST_P(CursorReader, NamesWhatThePointerRefuses) {
    const tCursorCase& c = GetParam();
    tBytes member(c.bytes);
    tCursorHeader h;
    readCursorHeader(member.get(), h);
    EXPECT_EQ(h.fault, c.fault) << cursorFaultText(h.fault);
    EXPECT_EQ(h.complete, c.complete);
    EXPECT_EQ(h.pixelCount, c.pixelCount);
}

// The number of pixels is independent of the sizes and the image count, so a header can promise
// more than follows.
std::string cursorOf(int16_t w, int16_t h, int32_t images, size_t pixels) {
    return fixture::cur("Default", "Normal", 1, 2, w, h, std::vector<uint16_t>(pixels, 7), images);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CursorReader,
    testing::Values(tCursorCase{"one 3 x 2 picture", cursorOf(3, 2, 1, 6), cfNone, true, 6},
                    tCursorCase{"100 x 100, the most there is", cursorOf(100, 100, 1, 10000), cfNone, true, 10000},
                    tCursorCase{"no pictures", cursorOf(3, 2, 0, 0), cfNone, true, 0},
                    tCursorCase{"empty member", "", cfNone, false, 0},
                    tCursorCase{"negative width", cursorOf(-3, 2, 1, 6), cfNegative, true, 0},
                    tCursorCase{"negative count", cursorOf(3, 2, -1, 6), cfNegative, true, 0},
                    tCursorCase{"101 x 100", cursorOf(101, 100, 1, 10100), cfTooLarge, true, 10100},
                    tCursorCase{"second picture missing", cursorOf(3, 2, 2, 6), cfPixelsShort, true, 12}));

TEST(CursorReader, ReadsTheNamesAndTheHotSpot) {
    tBytes member(fixture::cur("Default", "Hand", -1, 5, 2, 2, {1, 2, 3, 4}));
    tCursorHeader h;
    readCursorHeader(member.get(), h);
    EXPECT_EQ(std::string(h.setName, h.setLength), "Default");
    EXPECT_EQ(std::string(h.cursorName, h.cursorLength), "Hand");
    EXPECT_EQ(h.offsetX, -1);
    EXPECT_EQ(h.offsetY, 5);
    EXPECT_EQ(h.bytesLeft, 8u);
    // Two length bytes, the names of 7 and 4 letters and 12 bytes of numbers lie before the
    // pixels; the 8 bytes left are four 16-bit pixels.
    EXPECT_EQ(member.get()->getPos(), 2u + 7 + 4 + 12);  // at the first picture
}

struct tBmpCase : testcases::tNamedCase {
    std::string bytes;
    tBmpFault fault;
    // Rows wholly present in the member; 0 when a fault in the headers ends the check earlier.
    int32_t rowsHeld;
};

class BmpReader : public testing::TestWithParam<tBmpCase> {};

TEST_P(BmpReader, NamesWhatKeepsThePictureFromShowing) {
    const tBmpCase& c = GetParam();
    tBytes member(c.bytes);
    tBmpHeader h;
    readBmpHeader(member.get(), h);
    EXPECT_EQ(h.fault, c.fault);
    EXPECT_EQ(h.rowsHeld, c.rowsHeld);
}

const std::vector<fixture::tRgb> twoColours = {{0, 0, 0}, {255, 255, 255}};
const std::string picture3x2 = fixture::bmp8(3, 2, twoColours, {{0, 1, 0}, {1, 0, 1}});

// The picture with one 32-bit field of its headers changed.
std::string with32(std::string bytes, size_t at, uint32_t v) {
    // BMP fields are little-endian, lowest byte first. The string is taken by value, so the shared
    // picture stays as it is.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    return bytes;
}

// The 24-bit case writes 24 at offset 28 and, through the upper half, 1 into the compression field
// at 30: the depth must be the fault named. A width of 4096 is within the limit, yet its rows need
// more than the 8 bytes of pixel data, hence bmRowsShort instead of bmLarge.
INSTANTIATE_TEST_SUITE_P(
    Table, BmpReader,
    testing::Values(tBmpCase{"3 x 2", picture3x2, bmNone, 2},
                    tBmpCase{"headers cut short", picture3x2.substr(0, 53), bmShort, 0},
                    tBmpCase{"24 bits a pixel", with32(picture3x2, 28, 24 | (1u << 16)), bmDepth, 0},
                    tBmpCase{"a 12-byte information header", with32(picture3x2, 14, 12), bmInfo, 0},
                    tBmpCase{"compressed", with32(picture3x2, 30, 1), bmCompressed, 0},
                    tBmpCase{"rows stored top-down", with32(picture3x2, 22, static_cast<uint32_t>(-2)), bmSize, 0},
                    tBmpCase{"257 colours", with32(picture3x2, 46, 257), bmColours, 0},
                    tBmpCase{"4096 wide", with32(picture3x2, 18, 4096), bmRowsShort, 0},
                    tBmpCase{"4097 wide", with32(picture3x2, 18, 4097), bmLarge, 0},
                    tBmpCase{"4097 high", with32(picture3x2, 22, 4097), bmLarge, 0},
                    tBmpCase{"last row cut", picture3x2.substr(0, picture3x2.size() - 1), bmRowsShort, 1},
                    tBmpCase{"no rows at all", with32(picture3x2, 10, 100000), bmRowsShort, 0}));

}  // namespace
