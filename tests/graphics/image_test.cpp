// cImage: 8-bit BMP members with their padding, row order and palette
// packing, damaged members, and the opaque draw clipped to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/image.h"
#include "platform/headless/headless.h"
#include "support/cases.h"
#include "support/fixtures.h"

namespace {

using fixture::tRgb;

// Loads 8-bit BMP members through cImage and checks the size and 16-bit pixels it keeps, then what
// draw puts into the screen buffer. Bytes come from fixture::bmp8, with patch32, patch16 or cut
// damaging a good picture; load puts them into an archive and hands the image to the caller, and
// since that archive is gone on return, the pixels must have been read during construction. The
// drawing tests open a headless 800 x 600 display, fill it with one background value and count the
// pixels that no longer have it.
std::unique_ptr<cImage> load(const std::string& bytes, const std::string& name = "IMAGES\\pic.bmp") {
    fixture::tArchive archive({{name, bytes}});
    return std::make_unique<cImage>(name.c_str());
}

// A palette whose entry i packs to a value that tells i apart.
std::vector<tRgb> grey(int n) {
    std::vector<tRgb> p;
    for (int i = 0; i < n; ++i) p.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    return p;
}
std::vector<tRgb> distinct() {
    std::vector<tRgb> p;
    // Red rises by 16 an entry while green falls, enough for all 16 entries to stay different
    // after packing to 5 and 6 bits.
    for (int i = 0; i < 16; ++i) p.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), 0});
    return p;
}

// Overwrites four bytes in place, lowest first as BMP stores them. There is no range check, so at
// + 3 must lie inside the string.
void patch32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The 16-bit form, for fields such as the depth at 28, where four bytes would spill into the
// compression field at 30. Only the low half of v is written.
void patch16(std::string& bytes, size_t at, uint32_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

struct tPaddingCase {
    int width;
    // Bytes a stored row takes: the width rounded up to a multiple of 4, so 5 becomes 8 and 4
    // stays 4.
    int stride;
};
void PrintTo(const tPaddingCase& c, std::ostream* os) { *os << c.width << " pixels wide"; }

class RowPadding : public testing::TestWithParam<tPaddingCase> {};

TEST_P(RowPadding, StoredRowsAreRoundedUpToFourBytes) {
    const tPaddingCase& c = GetParam();
    const int h = 3;
    std::vector<std::vector<uint8_t>> rows(h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < c.width; ++x) rows[r].push_back(static_cast<uint8_t>((r * 5 + x) % 16));
    const auto pal = distinct();
    const std::string bytes = fixture::bmp8(c.width, h, pal, rows);
    // Checks the fixture before the loader: 54 header bytes, 16 palette entries of 4 and three
    // padded rows. For width 5 that is 54 + 64 + 24 = 142. Without padding in the file the test
    // would show nothing.
    ASSERT_EQ(bytes.size(), 54u + 16 * 4 + static_cast<size_t>(c.stride) * h);
    auto image = load(bytes);
    ASSERT_EQ(image->width, c.width);
    ASSERT_EQ(image->height, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < c.width; ++x) {
            const tRgb rgb = pal[rows[r][x]];
            // In memory the rows are packed at the width, not the stride, so the index uses
            // c.width and padding bytes must not appear.
            EXPECT_EQ(image->pixels[r * c.width + x], packColour(rgb.r, rgb.g, rgb.b)) << "row " << r << " col " << x;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, RowPadding,
                         testing::Values(tPaddingCase{3, 4}, tPaddingCase{4, 4}, tPaddingCase{5, 8},
                                         tPaddingCase{1, 4}, tPaddingCase{8, 8}));

TEST(Image, FirstStoredRowIsTheBottomRow) {
    // Rows are given top first, and the fixture stores them bottom first.
    const std::string bytes = fixture::bmp8(1, 3, grey(8), {{1}, {2}, {7}});
    // Headers plus eight palette entries of 4 bytes: 54 + 32 = 86.
    const size_t dataOffset = 54 + 8 * 4;
    ASSERT_EQ(bytes[dataOffset], 7);  // what the file stores first
    auto image = load(bytes);
    ASSERT_EQ(image->height, 3);
    EXPECT_EQ(image->pixels[2], packColour(7, 7, 7));
    EXPECT_EQ(image->pixels[0], packColour(1, 1, 1));
}

TEST(Image, ZeroColoursUsedReadsTheWholePalette) {
    // A colour count of 0 in the header stands for all 256 entries in an 8-bit BMP. Pixels with
    // index 255, the last entry, and 200 come out right only if the palette was read that far.
    std::vector<tRgb> pal(256, tRgb{0, 0, 0});
    pal[255] = {255, 255, 255};
    pal[200] = {72, 84, 48};
    auto image = load(fixture::bmp8(2, 1, pal, {{255, 200}}, true));
    ASSERT_EQ(image->width, 2);
    EXPECT_EQ(image->pixels[0], 0xFFFF);
    EXPECT_EQ(image->pixels[1], 0x4285);
}

TEST(Image, PaletteIsPackedTruncating) {
    // The results are those of c * 31 / 255 for red and blue and c * 63 / 255 for green, rounded
    // down. 72, 84, 48 gives 8, 20, 5, packed as 0x4285. 128 gives 15, 31, 15, where dropping the
    // low bits would give 16, 32, 16. 8, 4, 8 falls just short of the first step in each channel
    // and becomes 0.
    auto image = load(fixture::bmp8(4, 1, {{255, 255, 255}, {128, 128, 128}, {72, 84, 48}, {8, 4, 8}}, {{0, 1, 2, 3}}));
    ASSERT_EQ(image->width, 4);
    EXPECT_EQ(image->pixels[0], 0xFFFF);
    EXPECT_EQ(image->pixels[1], 0x7BEF);
    EXPECT_EQ(image->pixels[2], 0x4285);
    EXPECT_EQ(image->pixels[3], 0x0000);
}

struct tNameCase {
    std::string name;
    bool read;
};
void PrintTo(const tNameCase& c, std::ostream* os) { *os << c.name; }

class MemberName : public testing::TestWithParam<tNameCase> {};

TEST_P(MemberName, OnlyNamesEndingInBmpAreRead) {
    const tNameCase& c = GetParam();
    // The same good bytes go under each name, so the name alone decides the outcome.
    auto image = load(fixture::bmp8(2, 2, grey(4), {{1, 2}, {3, 0}}), c.name);
    if (c.read) {
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 2);
        EXPECT_NE(image->pixels, nullptr);
    } else {
        EXPECT_EQ(image->width, 0);
        EXPECT_EQ(image->height, 0);
        EXPECT_EQ(image->pixels, nullptr);
    }
}

// The last three characters count, in any letter case and with no dot required: "bmp" alone is
// read, while "logo.bmpx" and "bmp.txt" are not.
INSTANTIATE_TEST_SUITE_P(Table, MemberName,
                         testing::Values(tNameCase{"IMAGES\\logo.bmp", true}, tNameCase{"IMAGES\\LOGO.BMP", true},
                                         tNameCase{"images\\pic.Bmp", true}, tNameCase{"bmp", true},
                                         tNameCase{"IMAGES\\logo.gif", false}, tNameCase{"IMAGES\\bmp.txt", false},
                                         tNameCase{"IMAGES\\logo.bm", false}, tNameCase{"IMAGES\\logo.bmpx", false}));

// ---- damaged members ----

struct tDamagedCase : testcases::tNamedCase {
    std::string bytes;
    int32_t width, height;                 // what is kept
    std::vector<uint16_t> firstPixels;     // the kept picture's first pixels
};

// 54 header bytes, 16 of palette and two rows of 3 pixels with 1 byte of padding: 78 bytes, the
// last 8 being pixels.
std::string good() { return fixture::bmp8(3, 2, grey(4), {{1, 2, 3}, {3, 2, 1}}); }
// The default argument builds a new good picture on each call, and passing the result of one call
// to another changes two fields at once.
std::string with32(size_t at, uint32_t v, std::string bytes = good()) {
    patch32(bytes, at, v);
    return bytes;
}
std::string with16(size_t at, uint32_t v, std::string bytes = good()) {
    patch16(bytes, at, v);
    return bytes;
}
// Removes bytes from the end, where the top row lies.
std::string cut(size_t n, std::string bytes = good()) { return bytes.substr(0, bytes.size() - n); }

const uint16_t g1 = packColour(1, 1, 1), g2 = packColour(2, 2, 2), g3 = packColour(3, 3, 3);

class DamagedImage : public testing::TestWithParam<tDamagedCase> {};

TEST_P(DamagedImage, IsEmptyOrKeepsWhatTheDataCovers) {
    const tDamagedCase& c = GetParam();
    auto image = load(c.bytes);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    // An empty picture has to be empty in full: both sizes 0 and no pixel buffer.
    if (c.width == 0) {
        EXPECT_EQ(image->pixels, nullptr);
        return;
    }
    ASSERT_NE(image->pixels, nullptr);
    // Guards the table itself: a list longer than the kept picture would make the loop read past
    // its pixels.
    ASSERT_LE(c.firstPixels.size(), static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < c.firstPixels.size(); ++i) EXPECT_EQ(image->pixels[i], c.firstPixels[i]) << "pixel " << i;
}

// Height is reduced to the rows that are there: 4096 rows claimed with 8 bytes of pixels leaves 2.
// Cutting one byte removes only padding, yet the whole row is dropped; as rows are stored bottom
// first, the lost one is the top row and g3, g2, g1 remains with height 1. Sizes above 4096 give
// an empty picture even if the data is complete, as the 4097-wide case shows.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedImage,
    testing::Values(
        tDamagedCase{"the good picture", good(), 3, 2, {g1, g2, g3, g3, g2, g1}},
        tDamagedCase{"24 bits per pixel", with16(28, 24), 0, 0, {}},
        tDamagedCase{"1 bit per pixel", with16(28, 1), 0, 0, {}},
        tDamagedCase{"width 0", with32(18, 0), 0, 0, {}},
        tDamagedCase{"height 0", with32(22, 0), 0, 0, {}},
        tDamagedCase{"negative width", with32(18, static_cast<uint32_t>(-3)), 0, 0, {}},
        tDamagedCase{"negative height (top-down rows)", with32(22, static_cast<uint32_t>(-2)), 0, 0, {}},
        tDamagedCase{"width x height overflows", with32(22, 0x7FFFFFFF, with32(18, 0x7FFFFFFF)), 0, 0, {}},
        tDamagedCase{"more rows than the member holds", with32(22, 4096), 3, 2, {g1, g2, g3, g3, g2, g1}},
        tDamagedCase{"more than 4096 rows", with32(22, 4097), 0, 0, {}},
        tDamagedCase{"4096 pixels wide", fixture::bmp8(4096, 1, grey(4), {std::vector<uint8_t>(4096, 2)}), 4096, 1,
                     {g2, g2, g2}},
        tDamagedCase{"4097 pixels wide", fixture::bmp8(4097, 1, grey(4), {std::vector<uint8_t>(4097, 2)}), 0, 0, {}},
        tDamagedCase{"4097 pixels high", fixture::bmp8(1, 4097, grey(4), {}), 0, 0, {}},
        tDamagedCase{"wider than the member holds", with32(18, 100000), 0, 0, {}},
        tDamagedCase{"last stored row one byte short", cut(1), 3, 1, {g3, g2, g1}},
        tDamagedCase{"all pixel rows missing", cut(8), 0, 0, {}},
        tDamagedCase{"header only", good().substr(0, 54), 0, 0, {}},
        tDamagedCase{"header cut short", good().substr(0, 30), 0, 0, {}},
        tDamagedCase{"empty member", "", 0, 0, {}},
        tDamagedCase{"more than 256 colours", with32(46, 257), 0, 0, {}},
        tDamagedCase{"colours used huge", with32(46, 0xFFFFFFFF), 0, 0, {}},
        tDamagedCase{"pixel data offset past the end", with32(10, 0xFFFFFFF0), 0, 0, {}},
        tDamagedCase{"compressed", with32(30, 1), 0, 0, {}},
        tDamagedCase{"another information header", with32(14, 12), 0, 0, {}},
        // Two colours given, index 3 used: what the file does not give is black.
        tDamagedCase{"palette index beyond the colours read", with32(46, 2), 3, 2, {g1, 0, 0, 0, 0, g1}}));

// ---- drawing ----

class ImageDrawing : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::start();
        // openDisplay loads these four fonts. Empty members are enough, since these tests draw no
        // text.
        fixture::tArchive archive({{"FONTS\\bgoth25b.sft", ""},
                                   {"FONTS\\sanss11.sft", ""},
                                   {"FONTS\\sanssb11.sft", ""},
                                   {"FONTS\\system16.sft", ""}});
        openDisplay(vmMode800);
        ASSERT_TRUE(isGraphicsMode());
        std::fill(screenBuffer, screenBuffer + 800 * 600, background);
    }
    void TearDown() override { restoreTextMode(); }
    static uint16_t at(int x, int y) { return screenBuffer[y * 800 + x]; }
    // Counts by difference from the background, so any other value is noticed, black included,
    // wherever in the buffer it lands.
    static long changed() { return 800 * 600 - std::count(screenBuffer, screenBuffer + 800 * 600, background); }
    static constexpr uint16_t background = 0x1111;

    // A 20 x 20 picture whose pixel (x, y) has colour index y * 20 + x, so that
    // every pixel is told apart after packing.
    static std::unique_ptr<cImage> numbered() {
        std::vector<std::vector<uint8_t>> rows(20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) rows[y].push_back(static_cast<uint8_t>((y * 20 + x) % 256));
        std::vector<tRgb> pal;
        for (int i = 0; i < 256; ++i)
            pal.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
        return load(fixture::bmp8(20, 20, pal, rows));
    }
};

TEST_F(ImageDrawing, OffTheTopLeftShowsExactlyTheVisiblePart) {
    auto image = numbered();
    ASSERT_EQ(image->width, 20);
    // Screen pixel (x, y) shows picture pixel (x + 10, y + 10); the remaining 10 x 10 quarter is
    // the 100 counted below.
    image->draw(-10, -10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(at(x, y), image->pixels[(y + 10) * 20 + x + 10]) << x << "," << y;
    EXPECT_EQ(changed(), 100);
    // The first pixels right of and below the visible part, which must still be background.
    EXPECT_EQ(at(10, 0), background);
    EXPECT_EQ(at(0, 10), background);
}

TEST_F(ImageDrawing, EveryPixelIsCopiedBlackIncluded) {
    auto image = load(fixture::bmp8(2, 1, {{0, 0, 0}, {255, 255, 255}}, {{0, 1}}));
    // The picture is 2 wide, so its white pixel would be at column 800, outside the screen.
    image->draw(799, 599);  // only the black pixel is on the screen
    // Value 0 is drawn like any other colour; a draw that took it as transparent would leave the
    // background here.
    EXPECT_EQ(at(799, 599), 0);
    EXPECT_EQ(changed(), 1);
}

TEST_F(ImageDrawing, BottomRightCornerIsClipped) {
    auto image = numbered();
    // From (790, 595) there is room for 10 columns and 5 rows, the 50 pixels counted at the end.
    image->draw(790, 595);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(at(790 + x, 595 + y), image->pixels[y * 20 + x]);
    EXPECT_EQ(changed(), 50);
}

TEST_F(ImageDrawing, EmptyAndOffScreenPicturesDrawNothing) {
    std::string bytes = fixture::bmp8(4, 4, grey(4), {});
    // With a depth of 24 the member is refused, which gives an empty cImage whose draw must cope
    // with having no pixels.
    patch16(bytes, 28, 24);
    auto empty = load(bytes);
    EXPECT_EQ(empty->width, 0);
    empty->draw(0, 0);
    auto image = numbered();
    // Each position is just outside: the first column at 800, the first row at 600, and at -20 the
    // last pixel at -1.
    image->draw(800, 0);
    image->draw(0, 600);
    image->draw(-20, -20);
    // Adding the width of 20 to INT32_MAX overflows an int, so the clipping must give the right
    // answer without that sum.
    image->draw(INT32_MAX, INT32_MAX);
    image->draw(INT32_MIN, INT32_MIN);
    EXPECT_EQ(changed(), 0);
}

}  // namespace
