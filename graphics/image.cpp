// cImage: 8-bit BMP members read into 5-6-5 pixels, and their opaque copy into the screen buffer.
#include "graphics/image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "core/log.h"
#include "graphics/display.h"

namespace {

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool endsInBmp(const char* name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    if (n < 3) return false;
    const char* tail = name + n - 3;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(tail[0]) == 'B' && upper(tail[1]) == 'M' && upper(tail[2]) == 'P';
}

void readBmp(cImage& image, cStream* stream) {
    uint8_t header[54] = {};
    stream->read(header, sizeof header);
    if (stream->status != 0) return;
    const uint32_t dataOffset = le32(header + 10);
    const uint32_t infoSize = le32(header + 14);
    const int32_t w = static_cast<int32_t>(le32(header + 18));
    const int32_t h = static_cast<int32_t>(le32(header + 22));
    const uint16_t bitsPerPixel = le16(header + 28);
    const uint32_t compression = le32(header + 30);
    const uint32_t coloursUsed = le32(header + 46);
    if (bitsPerPixel != 8) return;
    // Top-down rows, compressed data and other information headers are not
    // read; such pictures stay empty, as does one with more than 256 colours.
    if (infoSize != 40 || compression != 0 || w <= 0 || h <= 0 || coloursUsed > 256) return;

    const uint32_t colours = coloursUsed == 0 ? 256 : coloursUsed;
    // Indices past the colours the file gives stay black.
    uint8_t palette[256 * 4] = {};
    stream->read(palette, colours * 4);
    if (stream->status != 0) return;
    uint16_t packed[256];
    for (int i = 0; i < 256; ++i)
        packed[i] = packColour(palette[i * 4 + 2], palette[i * 4 + 1], palette[i * 4]);

    // Only the rows that the member holds in full are read: a member cut short
    // keeps the bottom part of its picture, and a header promising more than
    // the member carries never makes the picture larger than its data.
    const uint32_t size = stream->getSize();
    if (dataOffset > size) return;
    const uint64_t stride = (static_cast<uint64_t>(w) + 3) / 4 * 4;
    const uint64_t rowsHeld = (size - dataOffset) / stride;
    const int32_t rows = rowsHeld < static_cast<uint64_t>(h) ? static_cast<int32_t>(rowsHeld) : h;
    if (rows <= 0) return;

    uint16_t* picture = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(w) * rows * sizeof(uint16_t)));
    uint8_t* rowBuffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride), 1));
    if (!picture || !rowBuffer) reportFatal("Out of memory");
    stream->seek(dataOffset);
    for (int32_t row = rows - 1; row >= 0; --row) {
        stream->read(rowBuffer, static_cast<uint32_t>(stride));
        uint16_t* out = picture + static_cast<size_t>(row) * w;
        for (int32_t c = 0; c < w; ++c) out[c] = packed[rowBuffer[c]];
    }
    std::free(rowBuffer);
    image.width = w;
    image.height = rows;
    image.pixels = picture;
}

}  // namespace

cImage::cImage(const char* memberName) {
    cArchiveStream* stream = new (std::nothrow) cArchiveStream(memberName);
    if (!stream) reportFatal("Out of memory");
    // The name alone decides: the "BM" signature is never looked at.
    if (endsInBmp(memberName)) readBmp(*this, stream);
    destroy(stream);
}

cImage::~cImage() { std::free(pixels); }

void cImage::draw(int32_t x, int32_t y) {
    if (!pixels || width <= 0 || height <= 0) return;
    // A far edge past the range of screen coordinates lies off every screen.
    const int64_t right = static_cast<int64_t>(x) + width - 1;
    const int64_t bottom = static_cast<int64_t>(y) + height - 1;
    if (right > INT32_MAX || bottom > INT32_MAX) return;
    putPixels(cRect(x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)), pixels);
}
