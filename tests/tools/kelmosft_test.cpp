// kelmosft, the font converter, run as the editors run it on the machine's DejaVu faces.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

// Runs the converter as a separate process and judges it by its exit status, its standard error
// and the .sft file it leaves behind. convert() adds the output path, runs the tool in a temporary
// directory and brings the file's bytes back. tSft then parses those bytes into cells, whose ink
// rows and widths the tests compare. The parameterized suites cover four complete fonts and a list
// of bad command lines, and the single tests cover repeatability, tracking and the help text.
const std::string tool = std::string(KELMO_BUILD_DIR) + "/tools/kelmosft/kelmosft";

// Tries the directories where Linux distributions put DejaVu and returns the first path that
// exists. An empty string means the face is not installed, so a caller that needs a clear message
// must test for it.
std::string dejavu(const std::string& file) {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
        std::string path = std::string(dir) + "/" + file;
        if (std::filesystem::exists(path)) return path;
    }
    return "";
}

struct tGlyph {
    int width = 0;
    // Row by row from the top, one byte per pixel, width bytes to a row.
    std::vector<uint8_t> bits;
};

// A .sft file read back strictly: every record whole, nothing left over.
struct tSft {
    std::string face;
    // Starts at -1, which no byte read from a file can produce, so a style that was never parsed
    // cannot pass for a real one.
    int style = -1;
    int height = 0;
    std::map<int, tGlyph> glyphs;
    // The map keeps one cell per code, so a second record for the same code would vanish without
    // this list.
    std::vector<int> duplicates;
    std::string error;  // empty when the file is a whole .sft

    // Parses in one pass with p as the read position. On the first fault it sets error and stops,
    // leaving what was read so far, so callers check error before they trust the glyphs.
    explicit tSft(const std::string& data) {
        size_t p = 0;
        // Neither reader checks bounds. Each use below comes after a size check that covers the
        // bytes it takes.
        auto u8 = [&]() { return static_cast<uint8_t>(data[p++]); };
        auto s16 = [&]() {
            // Low byte first: the bytes 0x10 0x00 give 16. The casts to uint8_t stop a negative
            // char from spreading its sign into the other byte, and the outer cast restores the
            // sign of the whole value.
            int v = static_cast<int16_t>(static_cast<uint8_t>(data[p]) | static_cast<uint8_t>(data[p + 1]) << 8);
            p += 2;
            return v;
        };
        // The header is a length byte, the face name, a style byte and two height bytes. For the
        // face "System" that makes 1 + 6 + 3 = 10 bytes at least. The empty test comes first
        // because data[0] is read next.
        if (data.empty() || data.size() < 1u + static_cast<uint8_t>(data[0]) + 3) {
            error = "short header";
            return;
        }
        size_t n = u8();
        face = data.substr(p, n);
        p += n;
        style = u8();
        height = s16();
        while (p < data.size()) {
            // A record starts with one code byte and two width bytes. Checking for all three here
            // keeps the readers inside the data.
            if (p + 3 > data.size()) {
                error = "record cut short";
                return;
            }
            int code = u8();
            int width = s16();
            size_t bytes = static_cast<size_t>(width) * height;
            // Width is tested first, so the huge byte count that a negative width yields is never
            // used.
            if (width <= 0 || p + bytes > data.size()) {
                error = "bitmap of code " + std::to_string(code) + " cut short or empty";
                return;
            }
            // This has to come before the indexing below, which creates the entry and would make
            // every code look like a duplicate. The later record then replaces the earlier cell.
            if (glyphs.count(code)) duplicates.push_back(code);
            tGlyph& g = glyphs[code];
            g.width = width;
            g.bits.assign(data.begin() + static_cast<std::ptrdiff_t>(p),
                          data.begin() + static_cast<std::ptrdiff_t>(p + bytes));
            p += bytes;
        }
    }

    // Pixel (2, 3) of a cell 5 wide is byte 3 * 5 + 2 = 17. A code the font lacks throws from
    // at(), and x and y must lie inside the cell.
    bool ink(int code, int x, int y) const {
        return glyphs.at(code).bits[static_cast<size_t>(y) * glyphs.at(code).width + x] != 0;
    }
    // Scans rows upward from the last and returns the first that holds ink, so a larger result
    // means the glyph reaches lower. A blank cell gives -1.
    int bottomInk(int code) const {
        for (int y = height - 1; y >= 0; --y)
            for (int x = 0; x < glyphs.at(code).width; ++x)
                if (ink(code, x, y)) return y;
        return -1;
    }
    // The mirror of bottomInk: a smaller result means the glyph reaches higher, and -1 again means
    // blank.
    int topInk(int code) const {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < glyphs.at(code).width; ++x)
                if (ink(code, x, y)) return y;
        return -1;
    }
};

struct tRun {
    process::tResult result;
    std::string bytes;
};

// The output always goes to out.sft in dir, so each run that must stand alone needs its own
// directory; an earlier file there would be read as this run's.
tRun convert(const process::tTempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("-o");
    argv.push_back(dir.file("out.sft"));
    tRun run{process::run(argv), ""};
    // A run that wrote no file leaves bytes empty, which tSft reports as a short header.
    if (dir.exists("out.sft")) run.bytes = dir.read("out.sft");
    return run;
}

struct tFontCase {
    std::string ttf;
    int height;
    std::string face;
    int style;
    bool smallCaps;
};

// GoogleTest prints the parameter through this operator, so a failing case names its font and
// size.
std::ostream& operator<<(std::ostream& os, const tFontCase& c) {
    return os << c.ttf << " at " << c.height << " as \"" << c.face << "\" style " << c.style
              << (c.smallCaps ? " in small capitals" : "");
}

class tKelmosftFonts : public ::testing::TestWithParam<tFontCase> {};

// The four fonts of the issue, made as the build makes them.
TEST_P(tKelmosftFonts, WritesAWholeLatin1FontThatSitsOnOneBaseline) {
    const tFontCase& c = GetParam();
    const std::string ttf = dejavu(c.ttf);
    ASSERT_FALSE(ttf.empty()) << c.ttf << " is missing: install fonts-dejavu-core";
    process::tTempDir dir;
    std::vector<std::string> args{ttf,    "--height", std::to_string(c.height), "--face",
                                  c.face, "--style",  std::to_string(c.style)};
    // The added options come after the common ones, and convert() puts -o after both.
    if (c.smallCaps) args.insert(args.end(), {"--small-caps", "0.8", "--tracking", "2"});
    tRun run = convert(dir, args);
    ASSERT_EQ(run.result.status, 0) << run.result.err;

    tSft font(run.bytes);
    // Stops here on a broken file, since the checks below look up cells with at() and would throw
    // on a missing one.
    ASSERT_EQ(font.error, "");
    EXPECT_EQ(font.face, c.face);
    EXPECT_EQ(font.style, c.style);
    EXPECT_EQ(font.height, c.height);
    EXPECT_TRUE(font.duplicates.empty());

    // Code 0 and exactly the printable Latin-1 codes, each a whole cell of 0 and 1 bytes.
    std::vector<int> expected{0};
    // 95 codes here and 96 in the next range make 192 with code 0. The gap from 127 to 159 holds
    // control codes, which must not appear in the font.
    for (int code = 32; code <= 126; ++code) expected.push_back(code);
    for (int code = 160; code <= 255; ++code) expected.push_back(code);
    std::vector<int> codes;
    // The map iterates in ascending order, so codes comes out sorted and can be compared directly
    // with expected.
    for (const auto& [code, glyph] : font.glyphs) {
        codes.push_back(code);
        EXPECT_EQ(glyph.bits.size(), static_cast<size_t>(glyph.width) * c.height) << "code " << code;
        for (uint8_t b : glyph.bits) ASSERT_LE(b, 1) << "code " << code << " has grey levels";
    }
    EXPECT_EQ(codes, expected);

    // The fallback is a hollow box: ink round an empty middle.
    const int box = 0;
    int top = font.topInk(box), bottom = font.bottomInk(box);
    ASSERT_GE(top, 0);
    // With at least three rows between the first and last ink row, the middle row cannot be the
    // top or bottom edge. From 2 to 8, for example, it is row 5.
    ASSERT_GT(bottom - top, 2);
    int middleRow = (top + bottom) / 2, inkInMiddleRow = 0;
    // Each true adds 1, so the sum is the number of inked pixels in the row: one for each side of
    // the box.
    for (int x = 0; x < font.glyphs.at(box).width; ++x) inkInMiddleRow += font.ink(box, x, middleRow);
    EXPECT_EQ(inkInMiddleRow, 2) << "the box's sides only";

    // One baseline: the flat letters end on the same row; accents sit above the capital.
    EXPECT_EQ(font.bottomInk('x'), font.bottomInk('a'));
    EXPECT_EQ(font.bottomInk('x'), font.bottomInk('m'));
    EXPECT_EQ(font.bottomInk('x'), font.bottomInk('E'));
    // 0xC9 is a capital E with an acute in Latin-1. Rows count downward, so the accented letter
    // must start at a smaller row than the plain one.
    EXPECT_LT(font.topInk(0xC9), font.topInk('E')) << "the acute of \xC9 is missing";
    EXPECT_EQ(font.bottomInk(0xC9), font.bottomInk('E'));
    if (c.smallCaps) {
        // Lower case is a smaller capital: no descender, and lower than the capital.
        EXPECT_LE(font.bottomInk('g'), font.bottomInk('x') + 1) << "at most the overshoot of a round capital";
        // A larger top row means a shorter letter, as both stand on the same baseline.
        EXPECT_GT(font.topInk('a'), font.topInk('A'));
        EXPECT_EQ(font.topInk('a'), font.topInk('x'));
    } else {
        // In ordinary lower case the descender of g must reach below the baseline letters.
        EXPECT_GT(font.bottomInk('g'), font.bottomInk('x'));
        EXPECT_GT(font.topInk('x'), font.topInk('h')) << "x-height below the ascender";
    }
    // The space is blank and has width; nothing is ink everywhere.
    EXPECT_GT(font.glyphs.at(' ').width, 0);
    EXPECT_EQ(font.topInk(' '), -1);
}

// The first case alone turns smallCaps on and so takes the small-capital branch; the other three
// take the descender branch.
INSTANTIATE_TEST_SUITE_P(IssueFonts, tKelmosftFonts,
                         ::testing::Values(tFontCase{"DejaVuSans-Bold.ttf", 25, "Bank Gothic", 2, true},
                                           tFontCase{"DejaVuSans.ttf", 11, "Sans Serif", 0, false},
                                           tFontCase{"DejaVuSans-Bold.ttf", 11, "Sans Serif", 2, false},
                                           tFontCase{"DejaVuSans.ttf", 16, "System", 0, false}));

// Separate directories keep the second run from meeting the first one's output. The status of b
// needs no check of its own: a is not empty, so a failed second run without output fails the
// comparison.
TEST(tKelmosft, SameInputGivesTheSameBytes) {
    process::tTempDir one, two;
    std::vector<std::string> args{dejavu("DejaVuSans.ttf"), "--height", "16", "--face", "System"};
    tRun a = convert(one, args), b = convert(two, args);
    ASSERT_EQ(a.result.status, 0) << a.result.err;
    ASSERT_FALSE(a.bytes.empty());
    // EXPECT_TRUE on the comparison keeps a failure from printing two whole binary files.
    EXPECT_TRUE(a.bytes == b.bytes);
}

TEST(tKelmosft, TrackingWidensEveryCellByItsColumns) {
    process::tTempDir plain, wide;
    std::vector<std::string> args{dejavu("DejaVuSans.ttf"), "--height", "11", "--face", "Sans Serif"};
    tRun a = convert(plain, args);
    // The second run repeats the first one's arguments and adds only the tracking, so any
    // difference comes from that option.
    args.insert(args.end(), {"--tracking", "3"});
    tRun b = convert(wide, args);
    ASSERT_EQ(a.result.status, 0);
    ASSERT_EQ(b.result.status, 0);
    tSft fa(a.bytes), fb(b.bytes);
    ASSERT_EQ(fa.glyphs.size(), fb.glyphs.size());
    for (const auto& [code, glyph] : fa.glyphs) {
        if (code == 0) continue;  // the fallback box is drawn, not rendered
        // A cell 6 wide must become 9 wide, and the loops below then require columns 6, 7 and 8 to
        // be blank in every row.
        EXPECT_EQ(fb.glyphs.at(code).width, glyph.width + 3) << "code " << code;
        // The added columns are on the right and blank.
        for (int y = 0; y < fb.height; ++y)
            for (int x = glyph.width; x < glyph.width + 3; ++x) ASSERT_FALSE(fb.ink(code, x, y)) << "code " << code;
    }
}

struct tFailCase {
    std::string what;
    // The words TTF and JUNK are placeholders that the test replaces with real paths, because
    // neither path is known when the table is built.
    std::vector<std::string> args;
    std::string message;  // part of the one line on standard error
};

std::ostream& operator<<(std::ostream& os, const tFailCase& c) { return os << c.what; }

class tKelmosftFailures : public ::testing::TestWithParam<tFailCase> {};

// convert() asks for out.sft in a fresh directory, so a file found there afterwards can only come
// from the failed run.
TEST_P(tKelmosftFailures, ExitNonZeroWithOneLineAndNoFile) {
    const tFailCase& c = GetParam();
    process::tTempDir dir;
    std::vector<std::string> args;
    dir.write("junk.ttf", "this is no font at all\n");
    for (const std::string& a : c.args)
        args.push_back(a == "TTF" ? dejavu("DejaVuSans.ttf") : a == "JUNK" ? dir.file("junk.ttf") : a);
    tRun run = convert(dir, args);
    EXPECT_NE(run.result.status, 0);
    EXPECT_NE(run.result.err.find(c.message), std::string::npos) << run.result.err;
    // The first newline must also be the last character, which rules out a second line and a
    // missing line end alike.
    EXPECT_EQ(run.result.err.find('\n'), run.result.err.size() - 1) << "one line: " << run.result.err;
    EXPECT_FALSE(dir.exists("out.sft"));
}

// "11px" must be refused, not read as 11. Baseline 11 is the first row outside a cell of height
// 11, whose rows run from 0 to 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, tKelmosftFailures,
    ::testing::Values(
        tFailCase{
            "missing font file", {"/nonexistent/font.ttf", "--height", "11", "--face", "X"}, "cannot read the font"},
        tFailCase{"not a font", {"JUNK", "--height", "11", "--face", "X"}, "cannot read the font"},
        tFailCase{"no height", {"TTF", "--face", "X"}, "--height is required"},
        tFailCase{"height out of range", {"TTF", "--height", "0", "--face", "X"}, "--height"},
        tFailCase{"height not a number", {"TTF", "--height", "11px", "--face", "X"}, "--height"},
        tFailCase{"no face", {"TTF", "--height", "11"}, "--face is required"},
        tFailCase{"unknown option", {"TTF", "--height", "11", "--face", "X", "--bold"}, "unknown option --bold"},
        tFailCase{"baseline outside", {"TTF", "--height", "11", "--face", "X", "--baseline", "11"}, "--baseline"}),
    [](const ::testing::TestParamInfo<tFailCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "not a font" becomes
        // not_a_font. Two descriptions that map to the same name would clash.
        for (char ch : info.param.what) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(tKelmosft, HelpPrintsTheUsageAndSucceeds) {
    // Calls the process directly because convert() would add an output option, and help has to
    // work without any other argument.
    process::tResult r = process::run({tool, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: kelmosft FONT --height N --face NAME"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

}  // namespace
