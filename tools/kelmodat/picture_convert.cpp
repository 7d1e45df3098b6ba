// PNG (libpng), JPEG (libjpeg) and BMP pictures decoded, and written again as
// 8-bit BMPs with a palette from libimagequant.
#include "picture_convert.h"

#include <jpeglib.h>
#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "core/stream.h"
#include "graphics/bmpfile.h"
#include "tools/common/bmp_writer.h"

namespace kelmodat {

namespace {

// Assembles the value from single bytes, so host byte order doesn't matter. The casts through
// uint8_t stop a byte of 0x80 or more from sign-extending into the upper bits. The caller must
// make sure that at + 1 lies inside b; nothing is checked here.
uint32_t le16(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}
uint32_t le32(const std::string& b, size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

// Shared by the three decoders, which call it before they size a pixel buffer, so the dimensions a
// header claims are bounded before memory is taken for them. Fills why only when it refuses.
bool sideOk(int width, int height, std::string& why) {
    if (width <= 0 || height <= 0) {
        why = "a picture of no pixels";
        return false;
    }
    if (width > static_cast<int>(pictureSideLimit) || height > static_cast<int>(pictureSideLimit)) {
        why = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + ", more than the " +
              std::to_string(pictureSideLimit) + " pixels across or down that the reader shows";
        return false;
    }
    return true;
}

// Uses libpng's simplified API in two steps: the header gives the dimensions, then the pixels are
// read as 8-bit RGBA whatever the file's own format. The alpha is folded in here because
// tRgbPicture has no place for it.
bool decodePng(const std::string& bytes, tRgbPicture& p, std::string& why) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        why = std::string("not a readable PNG: ") + image.message;
        return false;
    }
    if (!sideOk(static_cast<int>(image.width), static_cast<int>(image.height), why)) {
        // After a successful begin the image holds libpng's read state, so giving up before
        // finish_read has to release it here.
        png_image_free(&image);
        return false;
    }
    // Has to be set before the next line, since PNG_IMAGE_SIZE works out the buffer size from the
    // format, here four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        why = std::string("not a readable PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(p.width) * p.height; i < n; ++i) {
        // Blends each pixel over black, rounding to nearest by adding 127 before the division. A
        // channel of 200 with alpha 128 gives (25600 + 127) / 255 = 100; alpha 255 leaves the
        // channel unchanged and alpha 0 gives black.
        const unsigned a = rgba[i * 4 + 3];
        for (int c = 0; c < 3; ++c) p.rgb[i * 3 + c] = static_cast<uint8_t>((rgba[i * 4 + c] * a + 127) / 255);
    }
    return true;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and jpegFailed casts
// that pointer to the whole struct to reach jump and text.
struct tJpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit, which would end the process. The message is formatted
// into text first, then control goes back to the setjmp in decodeJpegInto; libjpeg requires that
// this handler does not return.
void jpegFailed(j_common_ptr info) {
    auto* e = reinterpret_cast<tJpegError*>(info->err);
    (*info->err->format_message)(info, e->text);
    std::longjmp(e->jump, 1);
}

// Receives libjpeg's warnings and trace messages and drops them, so damage that the library can
// work around neither prints nor fails the decode.
void jpegQuiet(j_common_ptr, int) {}

// No object with a destructor lives in this function: the library's errors
// return through longjmp.
bool decodeJpegInto(const std::string& bytes, tRgbPicture& p, tJpegError& error, std::string& why) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.emit_message = jpegQuiet;
    // Returns 0 when first passed and 1 when jpegFailed jumps back, so a failure in the library
    // calls further down ends up in this branch.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        why = std::string("not a readable JPEG: ") + error.text;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    if (!sideOk(static_cast<int>(info.image_width), static_cast<int>(info.image_height), why)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_header picks a default output space, so this has to come after it and before
    // jpeg_start_decompress. Grey pictures then also arrive as three bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    p.width = static_cast<int>(info.output_width);
    p.height = static_cast<int>(info.output_height);
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    // The library advances output_scanline itself as rows are delivered, and that count also
    // places each row in the buffer.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = p.rgb.data() + static_cast<size_t>(info.output_scanline) * p.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Owns the error record outside the function that longjmp returns into, so its destructor runs on
// an ordinary return.
bool decodeJpeg(const std::string& bytes, tRgbPicture& p, std::string& why) {
    auto error = std::make_unique<tJpegError>();
    error->text[0] = 0;
    return decodeJpegInto(bytes, p, *error, why);
}

// Uncompressed BMPs of 1, 4, 8, 16 (5-5-5), 24 and 32 bits, and 16 or 32 bits
// with bit fields.
bool decodeBmp(const std::string& b, tRgbPicture& p, std::string& why) {
    auto bad = [&](const std::string& text) {
        why = "BMP " + text;
        return false;
    };
    // 14 bytes of file header plus the 40-byte info header; the fixed-offset reads below, up to
    // offset 49, rely on this.
    if (b.size() < 54) return bad("too short for its headers");
    const uint32_t dataAt = le32(b, 10), infoSize = le32(b, 14);
    if (infoSize < 40 || 14 + static_cast<uint64_t>(infoSize) > b.size()) return bad("with an unknown header");
    const int32_t width = static_cast<int32_t>(le32(b, 18)), rawHeight = static_cast<int32_t>(le32(b, 22));
    const uint32_t bits = le16(b, 28), compression = le32(b, 30);
    uint32_t used = le32(b, 46);
    // This value has no positive counterpart in 32 bits, so negating it below would overflow.
    if (rawHeight == INT32_MIN) return bad("of an impossible height");
    // A negative height means that the first row stored is the top one.
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (!sideOk(width, height, why)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return bad("of " + std::to_string(bits) + " bits a pixel");
    // Default channel masks in the order red, green, blue: 5-5-5 for 16 bits, one byte each for
    // 32. Bit fields in the file replace them.
    uint32_t masks[3] = {0, 0, 0};
    if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == 3 && (bits == 16 || bits == 32)) {
        // With a 40-byte header the masks follow it, at 54; larger headers from 52 bytes on hold
        // them at that same offset.
        const size_t at = infoSize >= 52 ? 54 : 14 + infoSize;
        if (at + 12 > b.size()) return bad("with its bit fields cut off");
        for (int c = 0; c < 3; ++c) masks[c] = le32(b, at + 4 * c);
    } else if (compression != 0) {
        return bad("compressed (method " + std::to_string(compression) + ")");
    }
    std::vector<uint8_t> palette;
    if (bits <= 8) {
        // A count of 0 stands for the full palette, and one too large is cut to it: at 4 bits,
        // both 0 and 200 become 16.
        if (used == 0 || used > (1u << bits)) used = 1u << bits;
        const uint64_t at = 14 + static_cast<uint64_t>(infoSize);
        if (at + 4ull * used > b.size()) return bad("with its palette cut off");
        palette.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4ull * used));
    }
    // Rows are padded to whole 4-byte units. Five pixels of 24 bits make 120 bits, (120 + 31) / 32
    // = 4 units, so 16 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    if (dataAt + stride * static_cast<uint64_t>(height) > b.size()) return bad("with its pixel rows cut off");
    // Scales a masked field to 0..255. With mask 0x7C00 the shift is 10 and top is 31, so a field
    // of 16 gives 16 * 255 / 31 = 131. An empty mask returns early, as the shift loop would find
    // no set bit to stop at.
    auto channel = [](uint32_t v, uint32_t mask) -> uint8_t {
        if (!mask) return 0;
        int shift = 0;
        while (!(mask >> shift & 1)) ++shift;
        const uint32_t top = mask >> shift;
        return static_cast<uint8_t>(((v & mask) >> shift) * 255 / top);
    };
    p.width = width;
    p.height = height;
    p.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
        // The output is top-down, so a bottom-up file is read from its last row: at height 3, y =
        // 0 takes stored row 2.
        const size_t row = dataAt + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
        uint8_t* out = p.rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int32_t x = 0; x < width; ++x, out += 3) {
            if (bits <= 8) {
                const uint64_t bit = static_cast<uint64_t>(x) * bits;
                const uint8_t byte = static_cast<uint8_t>(b[row + bit / 8]);
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts
                // at bit 8 and is shifted by 4, the high half of byte 1; x = 3 starts at bit 12
                // and is shifted by 0, the low half.
                const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // The palette vector holds just used entries, so a larger index would read past
                // its end.
                if (index >= used) return bad("with a pixel past its palette");
                // Palette entries are stored blue, green, red and a fourth byte that is ignored;
                // the output is red first.
                out[0] = palette[index * 4 + 2], out[1] = palette[index * 4 + 1], out[2] = palette[index * 4];
            } else if (bits == 24) {
                const size_t at = row + static_cast<size_t>(x) * 3;
                out[0] = static_cast<uint8_t>(b[at + 2]), out[1] = static_cast<uint8_t>(b[at + 1]),
                out[2] = static_cast<uint8_t>(b[at]);
            } else {
                const uint32_t v = bits == 16 ? le16(b, row + static_cast<size_t>(x) * 2) : le32(b, row + x * 4ull);
                for (int c = 0; c < 3; ++c) out[c] = channel(v, masks[c]);
            }
        }
    }
    return true;
}

// The BMP file of an indexed picture: 256 palette entries (rgb triples), rows bottom-up.
std::string bmpFile(int width, int height, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& index) {
    std::vector<tools::tBmpColour> colours(256);
    // A palette of fewer than 256 colours leaves the remaining entries at their default.
    for (size_t i = 0; i < colours.size() && i * 3 + 2 < palette.size(); ++i)
        colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
    return tools::bmp8(static_cast<uint32_t>(width), static_cast<uint32_t>(height), colours, index);
}

}  // namespace

// Decides by the leading bytes, not by a file name. The 30 bytes asked of a BMP cover the
// bits-per-pixel field at offset 28, which separates pkBmp8 from pkBmpOther.
tPictureKind pictureKind(const std::string& b) {
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return pkPng;
    if (b.size() >= 3 && std::memcmp(b.data(), "\xFF\xD8\xFF", 3) == 0) return pkJpeg;
    if (b.size() >= 30 && b[0] == 'B' && b[1] == 'M') return le16(b, 28) == 8 ? pkBmp8 : pkBmpOther;
    return pkNone;
}

bool readerShowsAsIs(const std::string& b) {
    if (pictureKind(b) != pkBmp8) return false;
    // The reader's own header checks. Rows that end past the member are not
    // mended by a conversion: the picture goes in as it is, and verify says so.
    cMemoryStream header(0, tBmpHeader::headerBytes);
    header.write(b.data(), static_cast<uint32_t>(std::min<size_t>(b.size(), tBmpHeader::headerBytes)));
    header.seek(0);
    tBmpHeader h;
    readBmpHeader(&header, h);
    return h.fault == bmNone || h.fault == bmRowsShort;
}

// On false, why holds the reason and picture may already be partly filled, as a decoder can set
// the size and some rows before it meets the fault.
bool decodePicture(const std::string& bytes, tRgbPicture& picture, std::string& why) {
    switch (pictureKind(bytes)) {
        case pkPng:
            return decodePng(bytes, picture, why);
        case pkJpeg:
            return decodeJpeg(bytes, picture, why);
        case pkBmp8:
        case pkBmpOther:
            return decodeBmp(bytes, picture, why);
        case pkNone:
            break;
    }
    why = "not a picture (neither PNG, JPEG nor BMP)";
    return false;
}

// Tries an exact palette first and turns to libimagequant only when a 257th colour appears, so a
// picture of up to 256 colours loses nothing.
bool encodeBmp8(const tRgbPicture& p, std::string& bmp, std::string& why) {
    const size_t count = static_cast<size_t>(p.width) * p.height;
    // A picture of few colours keeps them, in the order they first appear.
    std::map<uint32_t, uint8_t> colours;
    std::vector<uint8_t> palette, index(count);
    for (size_t i = 0; i < count && colours.size() <= 256; ++i) {
        const uint32_t c = p.rgb[i * 3] << 16 | p.rgb[i * 3 + 1] << 8 | p.rgb[i * 3 + 2];
        auto it = colours.find(c);
        if (it == colours.end()) {
            if (colours.size() == 256) {
                // The extra entry lifts the map to 257, which is what the test after the loop
                // looks at; its index 0 is not used.
                colours.emplace(c, 0);  // one too many: quantised below
                break;
            }
            // The map's size before insertion is the new colour's index, which matches its place
            // in palette because both grow together.
            it = colours.emplace(c, static_cast<uint8_t>(colours.size())).first;
            palette.insert(palette.end(), {p.rgb[i * 3], p.rgb[i * 3 + 1], p.rgb[i * 3 + 2]});
        }
        index[i] = it->second;
    }
    if (colours.size() <= 256) {
        bmp = bmpFile(p.width, p.height, palette, index);
        return true;
    }
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&rgba[i * 4], &p.rgb[i * 3], 3);
        rgba[i * 4 + 3] = 255;
    }
    liq_attr* attr = liq_attr_create();
    // The image refers to rgba instead of copying it, so that buffer must outlive
    // liq_image_destroy.
    liq_image* image = attr ? liq_image_create_rgba(attr, rgba.data(), p.width, p.height, 0) : nullptr;
    liq_result* result = nullptr;
    // A failed step leaves a null pointer or a false result that skips the later ones, so all
    // failures reach the one message and the cleanup below.
    bool ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (ok) {
        liq_set_dithering_level(result, 1.0f);
        ok = liq_write_remapped_image(result, image, index.data(), index.size()) == LIQ_OK;
    }
    if (ok) {
        // Fetched after the remapping, which may still refine the palette. It belongs to result,
        // so its colours are copied before that is destroyed.
        const liq_palette* q = liq_get_palette(result);
        // Drops the 256 colours that the exact attempt collected; index was already overwritten by
        // the remapping.
        palette.clear();
        for (unsigned i = 0; i < q->count; ++i)
            palette.insert(palette.end(), {q->entries[i].r, q->entries[i].g, q->entries[i].b});
        bmp = bmpFile(p.width, p.height, palette, index);
    } else {
        why = "libimagequant could not choose a palette for it";
    }
    if (result) liq_result_destroy(result);
    if (image) liq_image_destroy(image);
    if (attr) liq_attr_destroy(attr);
    return ok;
}

}  // namespace kelmodat
