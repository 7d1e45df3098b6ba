// kelmosft: renders a TrueType or OpenType font at one pixel height into a one-bit .sft font.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/file_identity.h"
#include "tools/kelmosft/sftrender.h"

namespace {

const char usageText[] =
    "usage: kelmosft FONT --height N --face NAME [options] -o OUT.sft\n"
    "\n"
    "Renders the ISO 8859-1 characters (32-126 and 160-255) of a TrueType or\n"
    "OpenType font as one-bit glyphs of N pixel rows into a Kelmo .sft font,\n"
    "with a hollow box as code 0 for every character the font lacks.\n"
    "\n"
    "  --height N        cell height in pixels (1-255)\n"
    "  --face NAME       face name stored in the font (the reader looks it up)\n"
    "  --style S         style byte: 0 plain, 2 bold (default 0)\n"
    "  -o, --output OUT  the .sft file to write\n"
    "  --size PX         render at this pixel size instead of the one whose\n"
    "                    ascender and descender fill the cell exactly\n"
    "  --baseline ROW    put the baseline under this cell row (0 is the top)\n"
    "  --hinting MODE    native (the font's own instructions, the default),\n"
    "                    auto (FreeType's autohinter) or none\n"
    "  --tracking N      blank columns added to every glyph's advance\n"
    "  --small-caps F    draw lower-case letters as capitals scaled by F\n"
    "                    (0.5-1.0; 1.0 gives all capitals)\n"
    "  --report          print the metrics and the glyphs cut by the cell\n"
    "  -h, --help        this text\n";

using tOptions = tSftOptions;

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "kelmosft: %s\n", text.c_str());
    std::exit(1);
}

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(value);
}

int parseInt(const char* option, const char* text, int low, int high) {
    double v = 0;
    if (!parseNumber(text, v) || v != std::floor(v) || v < low || v > high)
        fail(std::string(option) + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
             ", not '" + text + "'");
    return static_cast<int>(v);
}

tOptions parseArgs(int argc, char** argv) {
    tOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(usageText, stdout);
            std::exit(0);
        } else if (a == "--version") {
            std::puts("kelmosft " KELMO_VERSION);
            std::exit(0);
        } else if (a == "--height") {
            o.height = parseInt("--height", value(), 1, 255);
        } else if (a == "--face") {
            o.face = value();
        } else if (a == "--style") {
            o.style = parseInt("--style", value(), 0, 255);
        } else if (a == "-o" || a == "--output") {
            o.outPath = value();
        } else if (a == "--size") {
            if (!parseNumber(value(), o.size) || o.size < 1 || o.size > 1000) fail("--size wants a pixel size");
        } else if (a == "--baseline") {
            o.baseline = parseInt("--baseline", value(), 0, 255);
        } else if (a == "--hinting") {
            o.hinting = value();
            if (o.hinting != "native" && o.hinting != "auto" && o.hinting != "none")
                fail("--hinting is native, auto or none");
        } else if (a == "--tracking") {
            o.tracking = parseInt("--tracking", value(), 0, 64);
        } else if (a == "--small-caps") {
            if (!parseNumber(value(), o.smallCaps) || o.smallCaps < 0.5 || o.smallCaps > 1.0)
                fail("--small-caps wants a factor from 0.5 to 1.0");
        } else if (a == "--report") {
            o.report = true;
        } else if (!a.empty() && a[0] == '-') {
            fail("unknown option " + a + " (try --help)");
        } else if (o.fontPath.empty()) {
            o.fontPath = a;
        } else {
            fail("more than one font file given");
        }
    }
    if (o.fontPath.empty()) fail("no font file given (try --help)");
    if (o.height == 0) fail("--height is required");
    if (o.face.empty()) fail("--face is required");
    if (o.face.size() > 255) fail("the face name is longer than 255 bytes");
    if (o.outPath.empty()) fail("-o is required");
    if (o.baseline >= o.height) fail("--baseline must lie inside the cell");
    if (tools::sameFile(o.outPath, o.fontPath)) fail(o.outPath + " is the font file it reads");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    tOptions o = parseArgs(argc, argv);
    tSftReport report;
    std::string out, why;
    if (!renderSft(o, out, report, why)) fail(why);
    std::ofstream file(o.outPath, std::ios::binary | std::ios::trunc);
    if (!file) fail("cannot write " + o.outPath);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) fail("cannot write " + o.outPath);

    if (o.report) {
        std::fprintf(stderr, "kelmosft: %s: size %.3f px, baseline under row %d, %zu glyphs, %d missing\n",
                     o.outPath.c_str(), report.pixelSize, report.baseline, report.glyphs, report.missing);
        if (report.cutGlyphs)
            std::fprintf(stderr, "kelmosft: ink cut by the cell (code(pixels)):%s\n", report.cutList.c_str());
    }
    return 0;
}
