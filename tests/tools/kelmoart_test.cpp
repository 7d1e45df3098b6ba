// kelmoart, the artwork generator: the pictures as the reader will read them, and its cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "ui/cursor.h"

namespace {

// Runs the font converter and the artwork generator as child processes and reads their files back
// with small strict parsers. The fixture first makes four fonts in a temporary folder, then each
// test asks for the pictures it needs in the subfolder "one" and measures sizes, palette,
// brightness and edges. Pixels are compared as packed 5-6-5 values, where 0 stands for see-through
// in pictures drawn that way and in cursors. The last test packs the products into an archive and
// loads them through the reader's own code, comparing its pixels with those of the parser here.
const std::string artTool = std::string(KELMO_BUILD_DIR) + "/tools/kelmoart/kelmoart";
const std::string fontTool = std::string(KELMO_BUILD_DIR) + "/tools/kelmosft/kelmosft";

// The first folder that holds the file wins. An empty string means none does, which SetUp turns
// into a failure that names the package to install.
std::string dejavu(const std::string& file) {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
        std::string path = std::string(dir) + "/" + file;
        if (std::filesystem::exists(path)) return path;
    }
    return "";
}

// Folds a little-endian number from its highest byte down: the bytes 01 02 give first 0x02, then
// 0x02 << 8 | 0x01 = 0x0201. Reading past the end throws out_of_range instead of returning a
// made-up value. At most 4 bytes fit the result.
uint32_t le(const std::string& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(d.at(at + i));
    return v;
}

// Scales with truncation, so 255 gives the full 31 or 63 and a red of 128 gives 128 * 31 / 255 =
// 15. Very dark colours fall to 0: red or blue up to 8 and green up to 4, which is why a colour
// that is not black can still pack to 0.
uint16_t pack565(int r, int g, int b) {
    return static_cast<uint16_t>((r * 31 / 255) << 11 | (g * 63 / 255) << 5 | (b * 31 / 255));
}

// An 8-bit BMP read the way the reader reads it, with the checks it relies on.
struct tBmp {
    int width = 0, height = 0;
    std::vector<uint16_t> palette;  // packed to 5-6-5
    std::vector<uint8_t> index;     // top row first
    // Empty when all checks held. Only then are palette and index complete, so look here before
    // using a pixel.
    std::string error;

    // Checks the header from the general to the particular and stops at the first failure, leaving
    // the reason in error. Later steps lean on earlier ones: the palette loop needs the file size
    // confirmed, and the pixel loop needs both a positive width and height and a known stride.
    explicit tBmp(const std::string& d) {
        if (d.size() < 54 || d.compare(0, 2, "BM") != 0) {
            error = "no BMP header";
            return;
        }
        uint32_t offset = le(d, 10, 4), infoSize = le(d, 14, 4), bpp = le(d, 28, 2), compression = le(d, 30, 4);
        // The cast keeps the sign. A BMP stored top row first has a negative height, which the
        // test for height <= 0 below then turns away.
        width = static_cast<int32_t>(le(d, 18, 4));
        height = static_cast<int32_t>(le(d, 22, 4));
        uint32_t colours = le(d, 46, 4);
        if (infoSize != 40 || bpp != 8 || compression != 0 || width <= 0 || height <= 0) {
            error = "not an uncompressed bottom-up 8-bit BMP with a 40-byte header";
            return;
        }
        // The format lets an 8-bit file leave this field 0 to mean 256 colours. Here the count has
        // to be written out, since the palette's length and the place of the pixels are worked out
        // from it.
        if (colours == 0 || colours > 256) {
            error = "colours used must be set, 1 to 256";
            return;
        }
        // 14 bytes of file header and 40 of picture header make 54, then come 4 bytes a colour.
        // With 256 colours the pixels start at 54 + 1024 = 1078.
        if (offset != 54 + 4 * colours) {
            error = "the pixels do not follow the palette";
            return;
        }
        // BMP rows are padded to a multiple of 4 bytes: a width of 110 gives (110 + 3) & ~3 = 112,
        // two bytes of padding.
        size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
        if (d.size() != offset + stride * height || le(d, 2, 4) != d.size()) {
            error = "file size does not match the rows";
            return;
        }
        // A palette entry is stored as blue, green, red and a spare byte, so red is taken from
        // offset 2 and blue from offset 0.
        for (uint32_t i = 0; i < colours; ++i)
            palette.push_back(pack565(static_cast<uint8_t>(d[54 + 4 * i + 2]), static_cast<uint8_t>(d[54 + 4 * i + 1]),
                                      static_cast<uint8_t>(d[54 + 4 * i])));
        index.resize(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x) {
                uint8_t v = static_cast<uint8_t>(d[offset + row * stride + x]);
                // Without this check pixel() could index past the end of the palette.
                if (v >= colours) {
                    error = "a pixel beyond the palette";
                    return;
                }
                // The file begins with the bottom row. In a picture 20 high, file row 0 lands in
                // row 19 and file row 19 in row 0.
                index[static_cast<size_t>(height - 1 - row) * width + x] = v;
            }
    }
    // Nothing is checked here: x and y must lie inside the picture and error must be empty.
    uint16_t pixel(int x, int y) const { return palette[index[static_cast<size_t>(y) * width + x]]; }
    // Rough brightness of a 5-6-5 pixel, 0 to 255.
    static double luminance(uint16_t p) {
        // Widens each field back to 0-255 before weighting. The weights add up to 1, so white
        // gives 255 and black 0.
        double r = (p >> 11) * 255.0 / 31, g = ((p >> 5) & 63) * 255.0 / 63, b = (p & 31) * 255.0 / 31;
        return 0.299 * r + 0.587 * g + 0.114 * b;
    }
    // Both corners belong to the rectangle, hence the + 1 in the divisor: 0, 0 to 109, 19 covers
    // 110 * 20 = 2200 pixels.
    double meanLuminance(int x0, int y0, int x1, int y1) const {
        double sum = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) sum += luminance(pixel(x, y));
        return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
    }
    int count(uint16_t value) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += pixel(x, y) == value;
        return n;
    }
};

// Each test makes the fonts (quickly) and then only the pictures it looks at.
class tKelmoart : public ::testing::Test {
protected:
    // Converts the fonts straight into the test's folder, which make() later passes to kelmoart as
    // --fonts. A fatal failure here keeps the test body from running, so a missing typeface is
    // reported once and not as a string of missing pictures.
    void SetUp() override {
        struct tFont {
            const char* file;
            const char* ttf;
            std::vector<std::string> options;
        };
        const std::vector<tFont> fonts = {
            {"label16.sft",
             "DejaVuSansCondensed-Bold.ttf",
             {"--height", "16", "--face", "Label", "--small-caps", "0.75"}},
            {"sanss11.sft", "DejaVuSans.ttf", {"--height", "11", "--face", "Sans Serif"}},
            {"sanssb11.sft", "DejaVuSans-Bold.ttf", {"--height", "11", "--face", "Sans Serif", "--style", "2"}},
            {"system16.sft", "DejaVuSans.ttf", {"--height", "16", "--face", "System"}},
        };
        for (const tFont& f : fonts) {
            ASSERT_FALSE(dejavu(f.ttf).empty()) << f.ttf << " is missing: install fonts-dejavu-core";
            std::vector<std::string> argv{fontTool, dejavu(f.ttf)};
            argv.insert(argv.end(), f.options.begin(), f.options.end());
            argv.insert(argv.end(), {"-o", dir.file(f.file)});
            process::tResult r = process::run(argv);
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }

    // Runs kelmoart into the folder `out` below the test's folder; no items means all.
    void make(const std::vector<std::string>& items, const std::string& out = "one") {
        std::vector<std::string> argv{artTool, "--out", dir.file(out), "--fonts", dir.path()};
        argv.insert(argv.end(), items.begin(), items.end());
        process::tResult r = process::run(argv);
        // An ASSERT leaves only this helper. The calling test goes on with the failure recorded,
        // and then usually stops at the first picture it cannot read.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Reads from the folder that make() fills by default. A run sent to another folder has to be
    // read through dir.
    std::string member(const std::string& file) { return dir.read("one/" + file); }
    std::string font(const std::string& file) { return dir.read(file); }

    // googletest builds a new fixture object for each test, so each gets an empty folder and no
    // pictures from the test before.
    process::tTempDir dir;
};

struct tPictureCase {
    std::string file;
    int width, height;
    bool seeThrough;  // drawn with 0 as transparent: only index 0 may pack to 0
};

std::ostream& operator<<(std::ostream& os, const tPictureCase& c) {
    return os << c.file << " " << c.width << "x" << c.height << (c.seeThrough ? " drawn transparently" : "");
}

// The pictures expected of a full run, used by the size, listing and archive tests. Its length
// also goes into the file count of TwoRunsGiveTheSameBytes, so a picture added to the tool needs a
// row here.
const std::vector<tPictureCase> pictures = {
    {"IMAGES/desktop.bmp", 1024, 768, false}, {"IMAGES/logo.bmp", 512, 200, false},
    {"IMAGES/bar.bmp", 670, 40, true},        {"IMAGES/but1p.bmp", 110, 20, true},
    {"IMAGES/but1a.bmp", 110, 20, true},      {"IMAGES/but2p.bmp", 110, 20, true},
    {"IMAGES/but2a.bmp", 110, 20, true},      {"IMAGES/but3p.bmp", 110, 20, true},
    {"IMAGES/but3a.bmp", 110, 20, true},      {"IMAGES/but4p.bmp", 110, 20, true},
    {"IMAGES/but4a.bmp", 110, 20, true},      {"IMAGES/but5p.bmp", 110, 20, true},
    {"IMAGES/but5a.bmp", 110, 20, true},      {"IMAGES/back.bmp", 40, 20, true},
    {"IMAGES/backa.bmp", 40, 20, true},       {"IMAGES/forward.bmp", 40, 20, true},
    {"IMAGES/forwarda.bmp", 40, 20, true},    {"IMAGES/tomain.bmp", 72, 35, true},
    {"IMAGES/tomaina.bmp", 72, 35, true},
};

TEST_F(tKelmoart, EveryPictureIsAReadable8BitBmpOfItsSize) {
    // An empty item list asks kelmoart for everything it can make, which this test needs as it
    // walks the whole table.
    make({});
    for (const tPictureCase& c : pictures) {
        SCOPED_TRACE(::testing::PrintToString(c));
        tBmp bmp(member(c.file));
        ASSERT_EQ(bmp.error, "");
        EXPECT_EQ(bmp.width, c.width);
        EXPECT_EQ(bmp.height, c.height);
        if (c.seeThrough) {
            // Index 0 is the see-through black; every other colour must show.
            EXPECT_EQ(bmp.palette[0], 0);
            // The comparison is made after packing, because that is where colours merge: an entry
            // of (8, 4, 8) is not black in the file but packs to 0 and would leave a hole in the
            // picture.
            for (size_t i = 1; i < bmp.palette.size(); ++i) EXPECT_NE(bmp.palette[i], 0) << "palette entry " << i;
        }
    }
}

TEST_F(tKelmoart, TwoRunsGiveTheSameBytes) {
    make({}, "one");
    make({}, "two");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.file("one"))) {
        // The walk also returns the subfolders, IMAGES and CURSORS, which have no bytes to
        // compare.
        if (!entry.is_regular_file()) continue;
        ++files;
        std::string relative = std::filesystem::relative(entry.path(), dir.file("one")).string();
        EXPECT_TRUE(dir.read("one/" + relative) == dir.read("two/" + relative)) << relative;
    }
    // The two extra files are the cursors: 19 + 2 = 21. Without the count an empty folder would
    // pass, as the loop would then compare nothing.
    EXPECT_EQ(files, static_cast<int>(pictures.size()) + 2);
}

TEST_F(tKelmoart, MenuButtonsShowThePanelThroughTheirCornersAndLightUpWhenPointedAt) {
    // The five buttons in both looks, and nothing else, which spares the drawing of the large
    // pictures.
    make({"but1p", "but1a", "but2p", "but2a", "but3p", "but3a", "but4p", "but4a", "but5p", "but5a"});
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("button " + std::to_string(n));
        tBmp normal(member("IMAGES/but" + std::to_string(n) + "p.bmp"));
        tBmp lit(member("IMAGES/but" + std::to_string(n) + "a.bmp"));
        ASSERT_EQ(normal.error, "");
        ASSERT_EQ(lit.error, "");
        // Both looks need see-through corners, here the first and the last pixel of 110 x 20, and
        // a solid middle. A look that failed in only one of these would change shape as the
        // pointer passed over it.
        for (const tBmp* b : {&normal, &lit}) {
            EXPECT_EQ(b->pixel(0, 0), 0);
            EXPECT_EQ(b->pixel(109, 19), 0);
            EXPECT_NE(b->pixel(55, 10), 0);
        }
        // The pointer's look is clearly brighter, not a shade off.
        EXPECT_GT(lit.meanLuminance(0, 0, 109, 19), normal.meanLuminance(0, 0, 109, 19) + 60);
    }
}

TEST_F(tKelmoart, ArrowButtonsDifferWhenPointedAt) {
    make({"back", "backa", "forward", "forwarda"});
    for (const std::string name : {"back", "forward"}) {
        tBmp normal(member("IMAGES/" + name + ".bmp")), lit(member("IMAGES/" + name + "a.bmp"));
        ASSERT_EQ(normal.error, "");
        EXPECT_GT(lit.meanLuminance(0, 0, 39, 19), normal.meanLuminance(0, 0, 39, 19) + 60) << name;
    }
    // Back and forward point opposite ways: one is the other mirrored.
    tBmp back(member("IMAGES/back.bmp")), forward(member("IMAGES/forward.bmp"));
    int mirrored = 0, same = 0;
    // Leaves out a border of 6 columns and 3 rows, where the button's edge would blur the answer.
    // The columns 6 to 33 map onto themselves under 39 - x: 6 becomes 33 and 33 becomes 6.
    for (int y = 3; y < 17; ++y)
        for (int x = 6; x < 34; ++x) {
            mirrored += back.pixel(x, y) == forward.pixel(39 - x, y);
            same += back.pixel(x, y) == forward.pixel(x, y);
        }
    // A pixel that matches both ways adds to both tallies, so the outcome rests on those that
    // match in one way only.
    EXPECT_GT(mirrored, same);
}

TEST_F(tKelmoart, BarIsDarkUnderTheTitleAndLightUnderTheAuthor) {
    make({"bar"});
    tBmp bar(member("IMAGES/bar.bmp"));
    ASSERT_EQ(bar.error, "");
    // The title is written in gold at (45, 2), the author in pure blue at (210, 22).
    EXPECT_LT(bar.meanLuminance(45, 2, 669, 17), 60);
    // Each area starts where its text is written and runs 16 rows down: 2 to 17 for the title, 22
    // to 37 for the author.
    EXPECT_GT(bar.meanLuminance(210, 22, 500, 37), 180);
}

TEST_F(tKelmoart, LogoStandsOnTheBlackOfTheLoadingScreen) {
    make({"logo"});
    tBmp logo(member("IMAGES/logo.bmp"));
    ASSERT_EQ(logo.error, "");
    // Its edge is the screen's own black, so the picture shows no box, and it fits the
    // smallest mode above the second "LOADING..." line.
    for (int x = 0; x < logo.width; ++x) {
        EXPECT_EQ(logo.pixel(x, 0), 0);
        EXPECT_EQ(logo.pixel(x, logo.height - 1), 0);
    }
    EXPECT_LE(logo.width, 640);
    // Two lines of 25 rows are kept free, so the limit is 480 - 50 = 430. The loading font looked
    // up in the archive test is 25 high as well.
    EXPECT_LE(logo.height, 480 - 2 * 25);
    EXPECT_GT(logo.meanLuminance(0, 0, logo.width - 1, logo.height - 1), 20) << "there is a logo at all";
}

TEST_F(tKelmoart, DesktopIsQuietWhereTheMenuPanelAndTheStatusLineStand) {
    make({"desktop"});
    tBmp desk(member("IMAGES/desktop.bmp"));
    ASSERT_EQ(desk.error, "");
    // Pages are written straight onto the picture in light colours: it stays dark.
    EXPECT_LT(desk.meanLuminance(0, 0, 1023, 767), 60);
    // The menu panel's column (every mode) and the bottom rows hold no bright detail.
    double panelMax = 0, bottomMax = 0;
    for (int y = 314; y <= 453; ++y)
        for (int x = 711; x <= 1013; ++x) panelMax = std::max(panelMax, tBmp::luminance(desk.pixel(x, y)));
    for (int y = 743; y <= 767; ++y)
        for (int x = 0; x <= 1023; ++x) bottomMax = std::max(bottomMax, tBmp::luminance(desk.pixel(x, y)));
    // The limits apply to the brightest single pixel, not to a mean: over the 303 x 140 pixels of
    // the panel's area an average would hide a small bright spot.
    EXPECT_LT(panelMax, 70);
    EXPECT_LT(bottomMax, 70);
}

// A .cur file read back strictly.
struct tCursor {
    std::string set, name;
    int offsetX = 0, offsetY = 0, width = 0, height = 0, images = 0;
    std::vector<uint16_t> pixels;
    std::string error;

    // Two names come first, each behind a byte with its length, then x and y offset, width and
    // height in 2 bytes each, the image count in 4, and the pixels in 2 bytes each. For "Default"
    // and "Normal" the names take 1 + 7 + 1 + 6 = 15 bytes, so the pixels start at 15 + 12 = 27.
    explicit tCursor(const std::string& d) {
        size_t p = 0;
        if (d.empty()) {
            error = "empty";
            return;
        }
        size_t l1 = static_cast<uint8_t>(d[p++]);
        set = d.substr(p, l1);
        p += l1;
        // If the first length runs past the end of the file, substr cuts the name short and at()
        // throws here, so a broken file ends the test instead of reading outside the string.
        size_t l2 = static_cast<uint8_t>(d.at(p++));
        name = d.substr(p, l2);
        p += l2;
        // The cast to a signed type matters for offsets: the stored 0xFFFB is -5, not 65531.
        offsetX = static_cast<int16_t>(le(d, p, 2));
        offsetY = static_cast<int16_t>(le(d, p + 2, 2));
        width = static_cast<int16_t>(le(d, p + 4, 2));
        height = static_cast<int16_t>(le(d, p + 6, 2));
        images = static_cast<int32_t>(le(d, p + 8, 4));
        p += 12;
        if (width <= 0 || height <= 0 || images <= 0 ||
            d.size() != p + 2 * static_cast<size_t>(width) * height * images) {
            error = "sizes do not match the pixels";
            return;
        }
        // The size check above covers all images in the file, but only the first one is kept. The
        // cursors tested here have exactly one.
        for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<uint16_t>(le(d, p + 2 * i, 2)));
    }
    // No range check, so callers must first make sure that x and y lie inside the cursor.
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct tCursorCase {
    std::string file, name;
    bool hotSpotAtTopLeft;
};

std::ostream& operator<<(std::ostream& os, const tCursorCase& c) { return os << c.file << " \"" << c.name << "\""; }

TEST_F(tKelmoart, CursorsAreOfTheDefaultSetWithTheirHotSpotsOnInk) {
    make({"defnorm", "defhand"});
    for (const tCursorCase& c :
         {tCursorCase{"CURSORS/defnorm.cur", "Normal", true}, tCursorCase{"CURSORS/defhand.cur", "Hand", false}}) {
        SCOPED_TRACE(::testing::PrintToString(c));
        tCursor cur(member(c.file));
        ASSERT_EQ(cur.error, "");
        EXPECT_EQ(cur.set, "Default");
        EXPECT_EQ(cur.name, c.name);
        EXPECT_EQ(cur.images, 1);
        EXPECT_LE(cur.width * cur.height, 10000) << "fits the save-under";
        // The offsets are zero or negative, and turning the sign gives the hot spot's place in the
        // picture: offsets of -5 and -2 mean column 5, row 2.
        int hotX = -cur.offsetX, hotY = -cur.offsetY;
        ASSERT_GE(hotX, 0);
        ASSERT_GE(hotY, 0);
        // These bounds have to be fatal, because the next look at the hot spot goes through at(),
        // which checks nothing.
        ASSERT_LT(hotX, cur.width);
        ASSERT_LT(hotY, cur.height);
        EXPECT_NE(cur.at(hotX, hotY), 0) << "the hot spot is part of the pointer";
        if (c.hotSpotAtTopLeft) {
            EXPECT_EQ(cur.offsetX, 0);
            EXPECT_EQ(cur.offsetY, 0);
        } else {
            EXPECT_LT(cur.offsetX, 0);
            EXPECT_LT(cur.offsetY, 0);
            // The fingertip: nothing of the pointer above the hot spot but its outline.
            for (int y = 0; y < hotY; ++y) EXPECT_NE(cur.at(hotX, y), 0xFFFF);
        }
        // A dark outline round a white body: both show on any background.
        int outline = 0, white = 0;
        for (uint16_t p : cur.pixels) {
            // 0x0841 is one step of red, two of green and one of blue in 5-6-5: nearly black, yet
            // not 0, which would be see-through.
            outline += p == 0x0841;
            white += p == 0xFFFF;
        }
        EXPECT_GT(outline, 20);
        EXPECT_GT(white, 20);
        // Every white pixel is closed in: no white touches a see-through pixel.
        for (int y = 0; y < cur.height; ++y)
            for (int x = 0; x < cur.width; ++x) {
                // Only white pixels are examined, and each of their four direct neighbours must
                // exist and be drawn. Diagonal neighbours are left out, so an outline may be
                // stepped.
                if (cur.at(x, y) != 0xFFFF) continue;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int nx = x + dx, ny = y + dy;
                    // Worked out first so that the && below skips at() for a neighbour outside the
                    // cursor. A white pixel on the border therefore fails, as nothing closes it
                    // in.
                    bool inside = nx >= 0 && ny >= 0 && nx < cur.width && ny < cur.height;
                    ASSERT_TRUE(inside && cur.at(nx, ny) != 0) << "white at " << x << "," << y << " is not outlined";
                }
            }
    }
}

// Neither call names a font folder. The fixture has made the fonts all the same, but kelmoart is
// not told where they are.
TEST_F(tKelmoart, HelpAndListSucceedWithoutFonts) {
    process::tResult help = process::run({artTool, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: kelmoart --out DIR"), std::string::npos);
    process::tResult r = process::run({artTool, "--list"});
    ASSERT_EQ(r.status, 0);
    int listed = 0;
    // Adds 1 for each file name found anywhere in the listing, so the order and layout of the
    // lines do not matter.
    for (const tPictureCase& c : pictures) listed += r.out.find(c.file) != std::string::npos;
    EXPECT_EQ(listed, static_cast<int>(pictures.size()));
    EXPECT_NE(r.out.find("CURSORS/defnorm.cur"), std::string::npos);
    EXPECT_NE(r.out.find("CURSORS/defhand.cur"), std::string::npos);
}

// Fills two folders: "one" with a single button, and a new one with that button and a cursor. The
// button must come out byte for byte the same in both, and items not named, even the button's
// other look, must be absent.
TEST_F(tKelmoart, NamedItemsAreTheOnlyOnesWritten) {
    process::tTempDir out;
    make({"but3a"});
    process::tResult r = process::run({artTool, "--out", out.path(), "--fonts", dir.path(), "but3a", "defhand"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(out.read("IMAGES/but3a.bmp") == member("IMAGES/but3a.bmp"));
    EXPECT_TRUE(out.exists("CURSORS/defhand.cur"));
    EXPECT_FALSE(out.exists("IMAGES/desktop.bmp"));
    EXPECT_FALSE(out.exists("IMAGES/but3p.bmp"));
}

TEST_F(tKelmoart, FailuresSayWhatIsWrongAndWriteNothing) {
    struct tFail {
        std::vector<std::string> args;
        std::string message;
    };
    // One output folder serves all the calls, so a single look at the end shows whether any of
    // them left something. The other folder stays without fonts to bring about the first failure.
    process::tTempDir out, empty;
    const std::vector<tFail> fails = {
        {{"--out", out.path(), "--fonts", empty.path()}, "font label16.sft not found"},
        {{"--out", out.path(), "--fonts", dir.path(), "nosuchpicture"}, "no item called nosuchpicture"},
        {{"--fonts", dir.path()}, "--out is required"},
        {{"--out", out.path(), "--colour"}, "unknown option --colour"},
    };
    for (const tFail& f : fails) {
        std::vector<std::string> argv{artTool};
        argv.insert(argv.end(), f.args.begin(), f.args.end());
        process::tResult r = process::run(argv);
        EXPECT_NE(r.status, 0) << f.message;
        EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

// The real thing: the reader's own loaders read what the tools made, from an archive.
TEST_F(tKelmoart, TheReaderLoadsEveryFontPictureAndCursorAsMade) {
    make({});
    // The fixture's four fonts do not include the 25-high face looked up below, so it is converted
    // here with the same tool.
    process::tResult bank =
        process::run({fontTool, dejavu("DejaVuSans-Bold.ttf"), "--height", "25", "--face", "Bank Gothic", "--style",
                      "2", "--small-caps", "0.8", "--tracking", "2", "-o", dir.file("bgoth25b.sft")});
    ASSERT_EQ(bank.status, 0) << bank.err;
    // Archive names use backslashes where the files on disk have slashes. label16.sft is left out,
    // as no lookup below asks for it.
    std::vector<fixture::tMember> members = {
        {"FONTS\\bgoth25b.sft", font("bgoth25b.sft")},
        {"FONTS\\sanss11.sft", font("sanss11.sft")},
        {"FONTS\\sanssb11.sft", font("sanssb11.sft")},
        {"FONTS\\system16.sft", font("system16.sft")},
        {"CURSORS\\defhand.cur", member("CURSORS/defhand.cur")},
        {"CURSORS\\defnorm.cur", member("CURSORS/defnorm.cur")},
    };
    for (const tPictureCase& c : pictures) {
        std::string name = c.file;
        std::replace(name.begin(), name.end(), '/', '\\');
        members.push_back({name, member(c.file)});
    }
    // A member with five known bytes. Reading it first tells a broken archive apart from a fault
    // in one of the loaders.
    members.push_back({"PROBE", "probe"});
    // Must stay in scope to the end of the test, since the pictures and cursors are loaded from it
    // further down.
    fixture::tArchive archive(members);
    {
        // The members are read back through the archive walk.
        cArchiveStream probe("PROBE");
        char bytes[5] = {};
        probe.read(bytes, 5);
        ASSERT_EQ(probe.status, 0) << "archive members cannot be read";
        ASSERT_EQ(std::string(bytes, 5), "probe");
    }

    // All font lookups and measurements stand between this call and freeFonts().
    loadFonts();
    const cFont* loading = findFont("Bank Gothic", 25, 2);
    ASSERT_NE(loading, nullptr);
    EXPECT_GT(textWidth("LOADING...", loading), 100);
    EXPECT_LT(textWidth("LOADING...", loading), 640);
    EXPECT_NE(findFont("Sans Serif", 11, 0), nullptr);
    EXPECT_NE(findFont("Sans Serif", 11, 2), nullptr);
    // Fatal, unlike the Sans Serif checks, because the glyph comparison below uses the pointer.
    ASSERT_NE(findFont("System", 16, 0), nullptr);
    // The System font was made without --style, yet a request for style 4 still has to find a
    // font.
    EXPECT_NE(findFont("System", 16, 4), nullptr);
    // A page's accented words measure as letters, not as the fallback box.
    const cFont* system = findFont("System", 16, 0);
    // 0xE9 is an accented e in Latin-1. Code 0 gives the fallback glyph, so two different results
    // mean the letter has a shape of its own.
    EXPECT_NE(fontGlyph(system, 0xE9), fontGlyph(system, 0));
    freeFonts();

    for (const tPictureCase& c : pictures) {
        SCOPED_TRACE(c.file);
        std::string name = c.file;
        std::replace(name.begin(), name.end(), '/', '\\');
        cImage image(name.c_str());
        // The same picture by two routes: image comes from the archive through the reader's
        // loader, bmp from the tool's file through the parser in this test.
        tBmp bmp(member(c.file));
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        // The reader's packing of the palette gives the colours the tool meant.
        int differing = 0;
        // Counts the differences and checks once. The desktop alone has 1024 * 768 = 786432
        // pixels, and a check for each could flood the log.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) differing += image.pixels[y * c.width + x] != bmp.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    cCursor* hand = loadCursor("CURSORS\\defhand.cur");
    cCursor* normal = loadCursor("CURSORS\\defnorm.cur");
    // Both pointers are followed below, so a cursor that failed to load has to end the test here.
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(normal, nullptr);
    EXPECT_STREQ(hand->setName, "Default");
    EXPECT_STREQ(hand->cursorName, "Hand");
    EXPECT_STREQ(normal->cursorName, "Normal");
    EXPECT_EQ(normal->imageCount, 1);
    freeCursors();
}

}  // namespace
