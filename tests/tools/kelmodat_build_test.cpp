// kelmodat new and build, run as an editor runs them: a starting issue made
// and built and read in the headless reader; a folder of PNG, JPEG and BMP
// pictures and a TrueType font built and checked against its sources; bad
// sources refused with one message and no archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "support/process.h"

#ifdef KELMODAT_BINARY

namespace {

namespace fs = std::filesystem;

// Drives kelmodat as a child process on source folders that each test makes with its new command
// and then alters. One test runs the built issue in the headless reader and counts coloured pixels
// in its screenshots; another feeds in generated pictures and a font, takes the members out again
// with cat and compares them with their sources. The remaining tests spoil the sources and check
// the message, the exit status and whether an archive was left. Builds run with the temporary
// folder as working directory, which is why the messages name files as src/...
const std::string kelmosft = std::string(KELMO_BUILD_DIR) + "/tools/kelmosft/kelmosft";

// Returns the first match, or an empty string if none of the folders has the font, which the
// caller must check before using it.
std::string dejavuSans() {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"})
        if (fs::exists(std::string(dir) + "/DejaVuSans.ttf")) return std::string(dir) + "/DejaVuSans.ttf";
    return "";
}

// Puts the program's path in front of the arguments and runs it in cwd. Tests that check messages
// pass relative names and the temporary folder, so the expected text does not depend on where that
// folder is.
process::tResult kelmodat(const std::vector<std::string>& args, const std::string& cwd = "") {
    std::vector<std::string> argv = {KELMODAT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    process::tOptions o;
    o.cwd = cwd;
    return process::run(argv, o);
}

// The error lines of a run ("kelmodat: ..." other than the summaries).
std::vector<std::string> errorLines(const std::string& err) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < err.size()) {
        size_t end = err.find('\n', at);
        // Output that does not end in a newline still yields its last line. Setting at to end + 1
        // then goes past the size and ends the loop.
        if (end == std::string::npos) end = err.size();
        const std::string line = err.substr(at, end - at);
        // Summary lines are dropped by a phrase they contain, and so are empty lines. The tests
        // count what remains, so new wording in a summary would show up here as an extra error.
        if (line.find("no archive written") == std::string::npos &&
            line.find("taken from the sample") == std::string::npos && line.find("verify: ") == std::string::npos &&
            !line.empty())
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// An 8-bit BMP read back: the palette's colours for each pixel, top row first.
struct tBmp8 {
    int bits = 0, width = 0, height = 0;
    uint32_t paletteSize = 0;
    std::vector<uint8_t> rgb;
    // Gives no reason when it refuses a file but leaves rgb empty, so callers compare its size
    // with the source before they use the colours.
    explicit tBmp8(const std::string& b) {
        // Neither helper checks its position. They are called only after the test for 54 bytes,
        // and all the fields read lie inside that header.
        auto u16 = [&](size_t at) { return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8; };
        auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
        if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return;
        bits = u16(28);
        width = static_cast<int>(u32(18));
        height = static_cast<int>(u32(22));
        // In an 8-bit BMP a colour count of 0 stands for the full 256.
        paletteSize = u32(46) ? u32(46) : 256;
        if (bits != 8 || width <= 0 || height <= 0 || u32(30) != 0) return;
        // Rows are padded to 4 bytes: the test picture's 97 pixels take (97 + 3) / 4 * 4 = 100
        // bytes.
        const uint32_t dataAt = u32(10), stride = (static_cast<uint32_t>(width) + 3) / 4 * 4;
        // The rows must end inside the file and the palette must end before the pixels begin. Both
        // sums are made in 64 bits, so a large height or colour count cannot wrap round and slip
        // through.
        if (dataAt + stride * static_cast<uint64_t>(height) > b.size() || 54 + 4ull * paletteSize > dataAt) return;
        rgb.resize(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The file's first row is the bottom one, so picture row y is found at row height
                // - 1 - y.
                const uint8_t i = static_cast<uint8_t>(b[dataAt + stride * (height - 1 - y) + x]);
                // c runs over red, green and blue, while a palette entry starts with blue: 2 - c
                // turns the order round.
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = static_cast<uint8_t>(b[54 + i * 4u + 2 - c]);
            }
    }
};

// The test pictures' source: smooth ramps and a disc, far more than 256 colours.
struct tSource {
    int width = 97, height = 61;  // odd sizes: rows are padded in the BMP
    std::vector<uint8_t> rgb;
    // Red rises with x, green with y and blue falls along the diagonal, so neighbouring pixels
    // differ a little nearly everywhere. The disc round (60, 30), with a radius of about 14, adds
    // one flat colour and a hard edge. At the right end red reaches 96 * 255 / 97 = 252.
    tSource() {
        rgb.resize(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                const int dx = x - 60, dy = y - 30;
                const bool disc = dx * dx + dy * dy < 200;
                p[0] = static_cast<uint8_t>(disc ? 250 : x * 255 / width);
                p[1] = static_cast<uint8_t>(disc ? 220 : y * 255 / height);
                p[2] = static_cast<uint8_t>(disc ? 30 : 255 - (x + y) * 255 / (width + height));
            }
    }
    // A binary PPM: a text header with size and highest value, then the RGB bytes as they are.
    // ImageMagick reads it with no loss, so differences found later arise after this point.
    std::string ppm() const {
        std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        out.append(rgb.begin(), rgb.end());
        return out;
    }
};

// The mean absolute difference per colour byte, on the scale 0 to 255. It walks the source's
// length, so bmp.rgb must be at least as long; the callers assert equal sizes first. A result of 0
// means that all bytes agree, as differences cannot cancel out.
double meanError(const tBmp8& bmp, const std::vector<uint8_t>& source) {
    double sum = 0;
    for (size_t i = 0; i < source.size(); ++i) sum += std::abs(static_cast<int>(bmp.rgb[i]) - source[i]);
    return sum / static_cast<double>(source.size());
}

// A starting issue made by new, in dir/src.
void newIssue(const process::tTempDir& dir) {
    process::tResult r = kelmodat({"new", dir.file("src")});
    // Ends only this helper on failure. The calling test carries on with the failure recorded.
    ASSERT_EQ(r.status, 0) << r.err;
}

TEST(KelmodatBuild, NewIssueBuildsAndEverySectionShowsItsPages) {
    process::tTempDir dir;
    newIssue(dir);
    fs::create_directory(dir.file("issue"));
    process::tResult built = kelmodat({"build", "src", "-o", "issue/kelmo.dat", "--strict"}, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.err.find("taken from the sample issue"), std::string::npos) << built.err;
    EXPECT_EQ(errorLines(built.err), std::vector<std::string>{});
    // Asking for kelmo.dat also yields numbered files beside it, so the issue gets a folder of its
    // own, in which the reader is then started.
    ASSERT_TRUE(fs::exists(dir.file("issue/kelmo#1.it")));
    ASSERT_TRUE(fs::exists(dir.file("issue/kelmo#2.it")));

    // Each section from the main menu, at 800 x 600.
    const int r = 799, b = 599, menuX = r - 65, menuTop = (b - 139) / 2;
    const char* sections[] = {"editor", "articles", "iviews", "chartz"};
    std::string script = "wait 1000\n";
    // With b = 599 the menu's top is (599 - 139) / 2 = 230. The entries are 30 apart and each is
    // clicked 10 below its top, at y 240, 270, 300 and 330, with x at 734.
    for (int i = 0; i < 4; ++i) {
        script +=
            "move " + std::to_string(menuX) + " " + std::to_string(menuTop + 30 * i + 10) + "\nclick left\nwait 200\n";
        // Takes the pointer to (199, 591) before the picture is taken. The areas counted below end
        // at y 569, so it cannot cover text or links there.
        script += "move " + std::to_string(r / 4) + " " + std::to_string(b - 8) + "\n";
        // The right click has to leave the section again, since the next round clicks an entry of
        // the main menu.
        script += "snap " + dir.file(std::string(sections[i]) + ".png") + "\nclick right\nwait 200\n";
    }
    dir.write("script.txt", script);
    process::tOptions options;
    options.cwd = dir.file("issue");
    options.env["KELMO_PLATFORM"] = "headless";
    options.env["KELMO_SCRIPT"] = dir.file("script.txt");
    // HOME points into the temporary folder, so what is looked up or stored beneath it does not
    // touch the account that runs the tests.
    options.env["HOME"] = dir.path();
    // Without the display variables the run does not depend on a desktop session being open.
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP"};
    process::tResult run = process::run({KELMO_BINARY, "/800", "/nosound"}, options);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // Body text rgb(236,232,212) and the links #FFC800 as the 5-6-5 screen shows them.
    auto count = [](const std::vector<uint8_t>& rgb, int w, int left, int top, int right, int bottom,
                    const std::function<bool(const uint8_t*)>& is) {
        // All four edges belong to the counted area, and w is the picture's full width, not that
        // of the area.
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) n += is(&rgb[(static_cast<size_t>(y) * w + x) * 3]);
        return n;
    };
    // Each 8-bit level packed to 5 or 6 bits and widened again by repeating its top bits.
    auto level = [](int v, int bits) {
        // 236 in 5 bits packs to 236 * 31 / 255 = 28 and widens to 28 << 3 | 28 >> 2 = 231. 200 in
        // 6 bits packs to 49 and widens to 49 << 2 | 49 >> 4 = 199.
        const int top = (1 << bits) - 1, packed = v * top / 255;
        return packed << (8 - bits) | packed >> (2 * bits - 8);
    };
    const int creamRgb[3] = {level(236, 5), level(232, 6), level(212, 5)};
    const int goldRgb[3] = {level(255, 5), level(200, 6), 0};
    // Exact equality works because the expected levels have been through the same packing as the
    // screen. A plain 236 would match nothing.
    auto cream = [&](const uint8_t* p) { return p[0] == creamRgb[0] && p[1] == creamRgb[1] && p[2] == creamRgb[2]; };
    auto gold = [&](const uint8_t* p) { return p[0] == goldRgb[0] && p[1] == goldRgb[1] && p[2] == goldRgb[2]; };
    // The sky of the article's picture: pink, like nothing else on the screen.
    auto pink = [](const uint8_t* p) { return p[0] > 200 && p[1] < 190 && p[2] > 120 && p[2] < 230; };
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(platform::readPngRgb(dir.file(std::string(section) + ".png"), w, h, rgb));
        ASSERT_EQ(w, 800);
        // The page's text is sought in x 5 to 659 and the contents links in x 679 to 789, so
        // neither area can make up for the other.
        EXPECT_GT(count(rgb, w, 5, 40, r - 140, b - 30, cream), 300) << "the first page's text";
        EXPECT_GT(count(rgb, w, r - 120, 10, r - 10, b - 70, gold), 30) << "the contents page's link";
        // Only the articles page may hold pink, more than 240 * 60 = 14400 pixels of it. The zero
        // asked of the other three also shows that the article's picture is gone once its section
        // has been left.
        const int sky = count(rgb, w, 5, 40, r - 140, b - 30, pink);
        if (std::string(section) == "articles")
            EXPECT_GT(sky, 240 * 60) << "the article's picture";
        else
            EXPECT_EQ(sky, 0);
    }
}

// Puts generated pictures and a font list into a new issue, builds it strictly, then takes the
// members out with cat. Pictures with many colours may differ within a limit; those with five
// colours and the font must match exactly.
TEST(KelmodatBuild, PicturesAndFontConvertedFaithfully) {
    const std::string ttf = dejavuSans();
    ASSERT_FALSE(ttf.empty()) << "install fonts-dejavu-core";
    process::tTempDir dir;
    newIssue(dir);
    const tSource source;
    dir.write("src.ppm", source.ppm());
    // The same picture as a PNG, a JPEG and a 24-bit BMP, made by ImageMagick as a drawing program would.
    for (const auto& [out, options] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"src/IMAGES/ramp.png", {}},
             {"src/IMAGES/photo.jpg", {"-quality", "95"}},
             {"src/IMAGES/true.bmp", {"-type", "TrueColor"}}}) {
        std::vector<std::string> argv = {"convert", dir.file("src.ppm")};
        argv.insert(argv.end(), options.begin(), options.end());
        // The BMP3: prefix makes ImageMagick write the version 3 header of 40 bytes. PNG and JPEG
        // are chosen by the file's ending.
        argv.push_back((out.substr(out.size() - 3) == "bmp" ? "BMP3:" : "") + dir.file(out));
        process::tResult r = process::run(argv);
        ASSERT_EQ(r.status, 0) << out << r.err;
    }
    // The desktop of five colours, as a 24-bit BMP: its colours are kept exactly.
    std::string five = "P6\n40 30\n255\n";
    const uint8_t colours[5][3] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}, {255, 255, 255}, {90, 90, 91}};
    std::vector<uint8_t> fiveRgb;
    // Blocks of 7 x 5 pixels, shifted by one colour from block to block. At x 39, y 29 the index
    // is (5 + 5) % 5 = 0.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c) fiveRgb.push_back(colours[(x / 7 + y / 5) % 5][c]);
    five.append(fiveRgb.begin(), fiveRgb.end());
    dir.write("five.ppm", five);
    ASSERT_EQ(process::run(
                  {"convert", dir.file("five.ppm"), "-type", "TrueColor", "BMP3:" + dir.file("src/IMAGES/desktop.bmp")})
                  .status,
              0);
    // The same five colours as an 8-bit BMP stored top-down, which the reader does not show: it is turned round.
    {
        // Appends a number with its lowest byte first, as BMP fields are stored.
        auto le = [](std::string& out, uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
        };
        std::string bmp = "BM";
        // The file's full size: 54 of headers, 20 of palette and 1200 of pixels, 1274 in all. A
        // width of 40 is a multiple of 4, so the rows need no padding.
        le(bmp, 54 + 5 * 4 + 40 * 30, 4);
        le(bmp, 0, 4);
        le(bmp, 54 + 5 * 4, 4);
        le(bmp, 40, 4);
        le(bmp, 40, 4);
        // The negative height is what marks the rows as stored from the top. The cast turns -30
        // into 0xFFFFFFE2, the same bits as the signed field.
        le(bmp, static_cast<uint32_t>(-30), 4);
        le(bmp, 1, 2);
        le(bmp, 8, 2);
        for (int i = 0; i < 6; ++i) le(bmp, i == 4 ? 5 : 0, 4);  // compression ... colours used (5), important
        for (const auto& c : colours)
            bmp += std::string{static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0]), 0};
        // Written from row 0 down, to agree with the negative height, and with indexes where
        // fiveRgb holds the colours themselves.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) bmp.push_back(static_cast<char>((x / 7 + y / 5) % 5));
        dir.write("src/IMAGES/topdown.bmp", bmp);
    }
    // The starting issue brings a photo.png. Left beside the new photo.jpg, two sources would
    // stand for the one member photo.bmp.
    fs::remove(dir.file("src/IMAGES/photo.png"));
    dir.write(
        "src/ARTICLES/article.#00",
        "<title>Pictures</title>\n<body style=\"color: rgb(236,232,212)\">\n<p>Three pictures.</p>\n"
        "<p><img src=\"../images/ramp.bmp\"></p>\n<p><img src=\"../images/photo.bmp\"></p>\n"
        "<p><img src=\"../images/true.bmp\"></p>\n<p><font face=\"Sans Serif\">In the font of fonts.txt.</font></p>\n");
    // Each entry gives the font file, the height, the style and the face, which comes last and may
    // contain a space. The path is absolute here; the case FontThatIsNot below uses one relative
    // to src.
    dir.write("src/fonts.txt", "# the plain text face\n" + ttf + "  11  plain  Sans Serif\n");

    process::tResult built = kelmodat({"build", "src", "-o", "kelmo.dat", "--strict"}, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    // Checks the finished archive by a separate call, so the result does not rest on the build's
    // own word alone.
    process::tResult verified = kelmodat({"verify", "--strict", dir.file("kelmo.dat")});
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_EQ(verified.out, "");

    struct tExpect {
        std::string member;
        double meanErrorBelow;
    };
    // Mean error per channel (0-255): dithering to 256 colours costs a few levels (3.4 with
    // libimagequant 2.17), JPEG's own loss a little more (3.7); a fixed palette of 6 x 6 x 6
    // colours without dithering would cost 12.8.
    for (const tExpect& e :
         {tExpect{"IMAGES\\ramp.bmp", 5.0}, tExpect{"IMAGES\\photo.bmp", 6.0}, tExpect{"IMAGES\\true.bmp", 5.0}}) {
        SCOPED_TRACE(e.member);
        process::tResult cat = kelmodat({"cat", dir.file("kelmo.dat"), e.member});
        ASSERT_EQ(cat.status, 0) << cat.err;
        // cat writes the member's bytes to standard output, so the captured text is the BMP file
        // itself.
        tBmp8 bmp(cat.out);
        EXPECT_EQ(bmp.bits, 8);
        EXPECT_LE(bmp.paletteSize, 256u);
        ASSERT_EQ(bmp.width, source.width);
        ASSERT_EQ(bmp.height, source.height);
        ASSERT_EQ(bmp.rgb.size(), source.rgb.size());
        const double error = meanError(bmp, source.rgb);
        EXPECT_LT(error, e.meanErrorBelow);
        EXPECT_GT(error, 0.0) << "more colours than a palette holds cannot all be kept";
    }
    process::tResult desktop = kelmodat({"cat", dir.file("kelmo.dat"), "IMAGES\\desktop.bmp"});
    tBmp8 exact(desktop.out);
    ASSERT_EQ(exact.rgb.size(), fiveRgb.size());
    // The comparison goes through the palette to the colours, so the build may order the palette
    // as it likes and still be exact.
    EXPECT_EQ(meanError(exact, fiveRgb), 0.0) << "a picture of five colours keeps them";
    tBmp8 turned(kelmodat({"cat", dir.file("kelmo.dat"), "IMAGES\\topdown.bmp"}).out);
    ASSERT_EQ(turned.rgb.size(), fiveRgb.size()) << "stored bottom-up, as the reader reads it";
    EXPECT_EQ(meanError(turned, fiveRgb), 0.0);

    // The font is the converter's own rendering of the face, glyph widths and bits alike.
    process::tResult sft = kelmodat({"cat", dir.file("kelmo.dat"), "FONTS\\sanss11.sft"});
    // Calls the converter directly with the values from fonts.txt, where plain corresponds to
    // style 0. The two files must then agree to the byte.
    process::tResult direct = process::run(
        {kelmosft, ttf, "--height", "11", "--face", "Sans Serif", "--style", "0", "-o", dir.file("direct.sft")});
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(sft.out, dir.read("direct.sft"));
    EXPECT_NE(built.err.find("FONTS\\sanssb11.sft"), std::string::npos) << "the other fonts come from the sample";
    // The build lists the members it took from the sample. sanss11.sft must not be among them,
    // because fonts.txt supplies it.
    EXPECT_EQ(built.err.find("FONTS\\sanss11.sft"), std::string::npos) << built.err;
}

// A warning of verify is told with the page and line it comes from; it fails the build only with --strict.
TEST(KelmodatBuild, WarningsNamedWithTheirLineAndFatalOnlyWhenStrict) {
    process::tTempDir dir;
    newIssue(dir);
    // The a without href stands on the third line of this text, which is where the :3 in the
    // expected message comes from.
    dir.write("src/ARTICLES/iview.#00", "<title>Q</title>\n<p>Fine.</p>\n<p><a>nothing</a></p>\n");
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "--strict" : "plain");
        std::vector<std::string> args = {"build", "src", "-o", "kelmo.dat"};
        if (strict) args.push_back("--strict");
        // The plain round leaves an archive behind. Unless it is removed, the strict round would
        // find that one and seem to have written it. In the first round there is nothing to
        // remove, which is no error.
        fs::remove(dir.file("kelmo.dat"));
        process::tResult built = kelmodat(args, dir.path());
        // Both rounds build the same sources and must give the same warning. Only the status and
        // the archive differ: 0 with an archive when plain, 1 without one when strict.
        EXPECT_EQ(built.status, strict ? 1 : 0) << built.err;
        EXPECT_EQ(fs::exists(dir.file("kelmo.dat")), !strict);
        const std::vector<std::string> lines = errorLines(built.err);
        ASSERT_EQ(lines.size(), 1u) << built.err;
        EXPECT_EQ(lines[0], "src/ARTICLES/iview.#00:3: warning: a without href links nothing [a-no-href]");
    }
}

struct tBadCase {
    const char* name;
    // Called on a complete new issue just before the build, so that the one fault it brings in is
    // the only thing to report.
    std::function<void(const process::tTempDir&)> spoil;
    const char* file;     // the source file the message names
    const char* message;  // what it says
};
std::ostream& operator<<(std::ostream& os, const tBadCase& c) {
    return os << c.name;
}

class KelmodatBuildRefuses : public testing::TestWithParam<tBadCase> {};

TEST_P(KelmodatBuildRefuses, OneMessageNamingTheFileAndNoArchive) {
    const tBadCase& c = GetParam();
    process::tTempDir dir;
    newIssue(dir);
    // The order matters: spoil overwrites or adds to files that newIssue has just made, and some
    // cases read one of them first.
    c.spoil(dir);
    process::tResult built = kelmodat({"build", "src", "-o", "kelmo.dat"}, dir.path());
    EXPECT_EQ(built.status, 1) << built.err;
    EXPECT_FALSE(fs::exists(dir.file("kelmo.dat")));
    // The numbered files count as part of the archive too, so a refused build must not leave the
    // first of them behind.
    EXPECT_FALSE(fs::exists(dir.file("kelmo#1.it")));
    const std::vector<std::string> lines = errorLines(built.err);
    // Exactly one line: the fault must be reported, but not a second time by a later step of the
    // build.
    ASSERT_EQ(lines.size(), 1u) << built.err;
    EXPECT_NE(lines[0].find(c.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_NE(built.err.find("no archive written"), std::string::npos) << built.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, KelmodatBuildRefuses,
    testing::Values(tBadCase{"PictureThatIsNot",
                             [](const process::tTempDir& d) { d.write("src/IMAGES/photo.png", "GIF89a no picture"); },
                             "src/IMAGES/photo.png", "not a picture"},
                    tBadCase{"PngCutShort",
                             [](const process::tTempDir& d) {
                                 // The first 100 bytes keep the PNG signature and the whole header
                                 // chunk, 8 + 25 = 33 bytes. The file is therefore still known as
                                 // a PNG, and it is the reading that fails, unlike in the case
                                 // above.
                                 d.write("src/IMAGES/photo.png", d.read("src/IMAGES/photo.png").substr(0, 100));
                             },
                             "src/IMAGES/photo.png", "not a readable PNG"},
                    tBadCase{"FontThatIsNot",
                             [](const process::tTempDir& d) {
                                 d.write("src/FONTS/face.ttf", "no font at all");
                                 // The path in fonts.txt is taken from the source folder, so the
                                 // message names the file as src/FONTS/face.ttf.
                                 d.write("src/fonts.txt", "FONTS/face.ttf 11 plain Sans Serif\n");
                             },
                             "src/FONTS/face.ttf", "not a font"},
                    tBadCase{"PageNamesMissingPicture",
                             [](const process::tTempDir& d) {
                                 d.write("src/ARTICLES/editor.htm",
                                         "<title>E</title>\n<p>Text</p>\n<p><img src=\"../images/gone.bmp\"></p>\n");
                             },
                             "src/ARTICLES/editor.htm:3", "missing picture"},
                    tBadCase{"FolderWithBackslash",
                             [](const process::tTempDir& d) {
                                 // On Linux a backslash is an ordinary character in a folder's
                                 // name. In the archive it separates folder and file, so this name
                                 // could not be told from a file two folders down.
                                 fs::create_directory(d.file("src/IMAGES/old\\new"));
                                 d.write("src/IMAGES/old\\new/a.bmp", "");
                             },
                             "src/IMAGES/old\\new/a.bmp", "the archive cannot hold this name"},
                    tBadCase{"NameTooLong",
                             [](const process::tTempDir& d) {
                                 // The folder's 200 characters and the file's 64 each stay within
                                 // the 255 that Linux file systems commonly allow, so both can be
                                 // made. Joined as a member name, ARTICLES included, they come to
                                 // 8 + 1 + 200 + 1 + 64 = 274.
                                 const std::string a(200, 'a');
                                 fs::create_directory(d.file("src/ARTICLES/" + a));
                                 d.write("src/ARTICLES/" + a + "/" + std::string(60, 'b') + ".htm", "<p>x</p>");
                             },
                             "bbbbbbbbbb.htm", "more than the archive's 255"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
