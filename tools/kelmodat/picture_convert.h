// Pictures of an issue's sources turned into the one kind the reader shows:
// an uncompressed 8-bit BMP with a palette of at most 256 colours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelmodat {

// What a source picture file is, by its first bytes.
enum tPictureKind { pkNone, pkPng, pkJpeg, pkBmp8, pkBmpOther };
tPictureKind pictureKind(const std::string& bytes);

// A decoded picture: rgb holds width * height pixels of 3 bytes, top row first.
struct tRgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// True for an 8-bit BMP that the reader shows as it is: a 40-byte header,
// uncompressed, rows bottom-up, at most 256 palette entries, at most 4096
// pixels across and down.
bool readerShowsAsIs(const std::string& bytes);

// Decodes a PNG, a JPEG or a BMP of 1, 4, 16, 24 or 32 bits into rgb; false
// with the reason in why. Pixels are blended over black by their opacity:
// transparent ones become black, the reader's "nothing here" where it draws a
// picture with transparency. Pictures more than 4096 pixels across or down are
// refused, as the reader shows them empty.
bool decodePicture(const std::string& bytes, tRgbPicture& picture, std::string& why);

// The picture as an 8-bit BMP file. A picture of at most 256 colours keeps
// them exactly; any other gets a palette chosen for it, and dithering, from
// libimagequant. false with the reason in why.
bool encodeBmp8(const tRgbPicture& picture, std::string& bmp, std::string& why);

}  // namespace kelmodat
