// cImage: 8-bit BMP members read into 5-6-5 pixels, and their opaque copy into the screen buffer.
#include "graphics/image.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "core/log.h"
#include "graphics/bmpfile.h"
#include "graphics/display.h"
#include "platform/terminal_text.h"
#include "platform/written_blocks.h"

namespace {

bool endsInBmp(const char* name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    if (n < 3) return false;
    const char* tail = name + n - 3;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(tail[0]) == 'B' && upper(tail[1]) == 'M' && upper(tail[2]) == 'P';
}

void readBmp(cImage& image, cArchiveStream* stream, const char* memberName) {
    tBmpHeader header;
    readBmpHeader(stream, header);
    if (header.fault == bmLarge) {
        std::fprintf(stderr, "kelmo: %s is a picture of %d x %d pixels, more than %d across or down: not shown\n",
                     platform::terminalText(memberName ? memberName : "").c_str(), static_cast<int>(header.width), static_cast<int>(header.height),
                     static_cast<int>(pictureSideLimit));
        std::fflush(stderr);
    }
    // Top-down rows, compressed data and other information headers are not
    // read; such pictures stay empty, as does one with more than 256 colours.
    if (header.fault != bmNone && header.fault != bmRowsShort) return;
    const int32_t w = header.width;

    // Indices past the colours the file gives stay black.
    uint8_t palette[256 * 4] = {};
    stream->read(palette, header.colours() * 4);
    if (stream->status != 0) return;
    uint16_t packed[256];
    for (int i = 0; i < 256; ++i)
        packed[i] = packColour(palette[i * 4 + 2], palette[i * 4 + 1], palette[i * 4]);

    // Only the rows that the member holds in full are read: a member cut short
    // keeps the bottom part of its picture, and a header promising more than
    // the member carries never makes the picture larger than its data.
    const int32_t rows = header.rowsHeld;
    if (rows <= 0) return;
    const uint64_t stride = header.stride;
    const uint32_t dataOffset = header.dataOffset;

    const size_t bytes = static_cast<size_t>(w) * rows * sizeof(uint16_t);
    // Every pixel is written below: its pages are mapped in one go.
    uint16_t* picture = static_cast<uint16_t*>(platform::allocateWritten(bytes, 1, false));
    uint8_t* rowBuffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride), 1));
    if (!picture || !rowBuffer) reportFatal("Out of memory");
    stream->seek(dataOffset);
    cMemoryStream* data = stream->memberData;
    for (int32_t row = rows - 1; row >= 0; --row) {
        // A row that lies within one block of the member is converted where
        // it lies; one across two blocks is read out first.
        const uint8_t* in = data->readInPlace(static_cast<uint32_t>(stride));
        if (!in) {
            stream->read(rowBuffer, static_cast<uint32_t>(stride));
            in = rowBuffer;
        }
        uint16_t* out = picture + static_cast<size_t>(row) * w;
        int32_t c = 0;
        // Eight indices read at once, then the rest one by one.
        if constexpr (std::endian::native == std::endian::little) {
            for (; c + 8 <= w; c += 8) {
                uint64_t eight;
                std::memcpy(&eight, in + c, sizeof eight);
                for (int k = 0; k < 8; ++k) out[c + k] = packed[(eight >> (8 * k)) & 0xFF];
            }
        }
        for (; c < w; ++c) out[c] = packed[in[c]];
    }
    std::free(rowBuffer);
    image.width = w;
    image.height = rows;
    image.pixels = picture;
}

}  // namespace

cImage::cImage(const char* memberName) {
    // A member larger than a page or picture may be is not decoded: its
    // reads find nothing, and the picture stays empty.
    cArchiveStream* stream = new (std::nothrow) cArchiveStream(memberName, memberSizeLimit);
    if (!stream) reportFatal("Out of memory");
    // The name alone decides: the "BM" signature is never looked at.
    if (endsInBmp(memberName)) readBmp(*this, stream, memberName);
    destroy(stream);
}

cImage::cImage(int32_t aWidth, int32_t aHeight, const uint16_t* aPixels) {
    if (!aPixels || aWidth <= 0 || aHeight <= 0) return;
    const size_t bytes = static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight) * sizeof(uint16_t);
    pixels = static_cast<uint16_t*>(platform::allocateWritten(bytes, 1, false));
    if (!pixels) reportFatal("Out of memory");
    std::memcpy(pixels, aPixels, bytes);
    width = aWidth;
    height = aHeight;
}

cImage::~cImage() { platform::freeWritten(pixels); }

void cImage::draw(int32_t x, int32_t y) {
    if (!pixels || width <= 0 || height <= 0) return;
    // A far edge past the range of screen coordinates lies off every screen.
    const int64_t right = static_cast<int64_t>(x) + width - 1;
    const int64_t bottom = static_cast<int64_t>(y) + height - 1;
    if (right > INT32_MAX || bottom > INT32_MAX) return;
    putPixels(cRect(x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)), pixels);
}
