// cImage over members larger than one block of the member stream: rows that
// lie in one block and rows across two give the same pixels; a picture made
// from pixels is a copy of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/image.h"
#include "platform/headless/headless.h"
#include "support/fixtures.h"

namespace {

// Palette index of pixel (x, y), top row 0.
uint8_t indexAt(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 251); }

std::vector<fixture::tRgb> palette() {
    std::vector<fixture::tRgb> p;
    for (int i = 0; i < 256; ++i)
        p.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
    return p;
}

struct tSizeCase {
    int width, height;
};

class ImageRows : public testing::TestWithParam<tSizeCase> {};

// The member stream holds 64 KiB a block: these pictures put one of their
// rows across a block edge (at different places in the row), the small ones
// lie in one block.
TEST_P(ImageRows, EveryPixelFromItsIndex) {
    const tSizeCase c = GetParam();
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(c.height), std::vector<uint8_t>(static_cast<size_t>(c.width)));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) rows[y][x] = indexAt(x, y);
    const std::vector<fixture::tRgb> colours = palette();
    fixture::tArchive archive({{"IMAGES\\big.bmp", fixture::bmp8(c.width, c.height, colours, rows)}});
    cImage image("IMAGES\\big.bmp");
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const fixture::tRgb& rgb = colours[indexAt(x, y)];
            if (image.pixels[y * c.width + x] != packColour(rgb.r, rgb.g, rgb.b)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageRows,
                         testing::Values(tSizeCase{301, 250}, tSizeCase{256, 300}, tSizeCase{17, 4000},
                                         tSizeCase{1, 1}, tSizeCase{5, 2}));

TEST(ImageFromPixels, IsACopyOfItsOwn) {
    const uint16_t source[6] = {1, 2, 3, 4, 5, 6};
    cImage image(3, 2, source);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_NE(image.pixels, source);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(std::vector<uint16_t>(image.pixels, image.pixels + 6), std::vector<uint16_t>(source, source + 6));
    for (const auto& [w, h] : {std::pair{0, 2}, std::pair{3, 0}, std::pair{-1, 5}}) {
        cImage empty(w, h, source);
        EXPECT_EQ(empty.pixels, nullptr);
        EXPECT_EQ(empty.width, 0);
        EXPECT_EQ(empty.height, 0);
    }
    cImage none(3, 2, nullptr);
    EXPECT_EQ(none.pixels, nullptr);
}

}  // namespace
