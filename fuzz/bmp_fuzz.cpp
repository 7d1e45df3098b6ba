// Fuzz target: the input is a BMP member. It is read as a cImage and drawn at
// and across the screen's edges; what the BMP reader says of the member must
// agree with the picture.
#include <cstddef>
#include <cstdint>

#include "graphics/bmpfile.h"
#include "graphics/image.h"
#include "graphics_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz::openScreen();
    fuzz::tMemberArchive archive({{"IMAGES\\fuzz.bmp", fuzz::bytesOf(data, size)}});
    cImage image("IMAGES\\fuzz.bmp");
    if (image.pixels) {
        fuzz::require(image.width > 0 && image.height > 0, "a picture with pixels has a size");
        // At least one byte of the member for every pixel.
        fuzz::require(static_cast<uint64_t>(image.width) * image.height <= size, "the picture is justified by the member");
    } else {
        fuzz::require(image.width == 0 && image.height == 0, "an empty picture is 0 x 0");
    }
    tBmpHeader header;
    fuzz::tMemberBytes member(data, size);
    readBmpHeader(member.get(), header);
    const bool readable = header.fault == bmNone || header.fault == bmRowsShort;
    if (!readable) fuzz::require(!image.pixels, "a picture the reader refuses stays empty");
    if (image.pixels)
        fuzz::require(image.width == header.width && image.height == header.rowsHeld,
                      "the picture has the width and the rows the reader found");
    const int32_t places[][2] = {{0, 0},     {-10, -10}, {639, 479}, {-image.width + 1, -image.height + 1},
                                 {320, -5},  {-5, 240},  {700, 0},   {INT32_MAX, INT32_MAX}};
    for (const auto& p : places) image.draw(p[0], p[1]);
    return 0;
}
