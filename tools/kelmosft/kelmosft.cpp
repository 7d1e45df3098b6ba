// kelmosft: renders a TrueType or OpenType font at one pixel height into a one-bit .sft font.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/common/command_line.h"
#include "tools/file_identity.h"
#include "tools/kelmosft/sftrender.h"

namespace {

// Parses the command line into a tSftOptions, has renderSft build the complete font in memory,
// then writes those bytes to the output path. The callbacks that parseArgs registers store and
// range-check one option each. Checks for missing options, or for one option against another, wait
// until parsing is over, because options may come in any order. Refusals and failures go through
// the cCommandLine object, which also supplies the exit status main returns for them.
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
    "  -h, --help        this text\n"
    "  --version         the program's version\n";

using tOptions = tSftOptions;

// Overwrites value even when the text is refused, so callers test the result before using it.
bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    // The whole text must be consumed: "12px" stops at the p and an empty text converts nothing,
    // so both fail. The finite test turns away "inf", "nan" and overflows such as "1e999".
    return end != text && *end == 0 && std::isfinite(value);
}

// A whole number from low to high; otherwise the command line is refused.
int parseInt(tools::cCommandLine& line, const char* option, const char* text, int low, int high) {
    double v = 0;
    // "12.0" and "1e2" pass as 12 and 100, while "12.5" differs from its floor and is refused. The
    // range test comes before the cast, so the value fits an int.
    if (!parseNumber(text, v) || v != std::floor(v) || v < low || v > high) {
        line.refuse(std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not '" + text + "'");
        return 0;
    }
    return static_cast<int>(v);
}

// The options, or false when the tool ends now with line.status().
bool parseArgs(tools::cCommandLine& line, int argc, char** argv, tOptions& o) {
    line.value("--height", nullptr, "a value", [&](const char* v) { o.height = parseInt(line, "--height", v, 1, 255); });
    line.value("--face", nullptr, "a value", [&](const char* v) { o.face = v; });
    line.value("--style", nullptr, "a value", [&](const char* v) { o.style = parseInt(line, "--style", v, 0, 255); });
    line.value("--output", "-o", "a value", [&](const char* v) { o.outPath = v; });
    line.value("--size", nullptr, "a value", [&](const char* v) {
        // The lower limit of 1 keeps a given size apart from 0, which tells the renderer to derive
        // the size from the font.
        if (!parseNumber(v, o.size) || o.size < 1 || o.size > 1000) line.refuse("--size wants a pixel size");
    });
    // Row 0 is a valid choice, which is why an unset baseline is -1 and not 0.
    line.value("--baseline", nullptr, "a value",
               [&](const char* v) { o.baseline = parseInt(line, "--baseline", v, 0, 255); });
    line.value("--hinting", nullptr, "a value", [&](const char* v) {
        o.hinting = v;
        // The renderer tests only for "auto" and "none" and treats other text as native, so a
        // misspelt mode has to be caught here.
        if (o.hinting != "native" && o.hinting != "auto" && o.hinting != "none")
            line.refuse("--hinting is native, auto or none");
    });
    line.value("--tracking", nullptr, "a value",
               [&](const char* v) { o.tracking = parseInt(line, "--tracking", v, 0, 64); });
    line.value("--small-caps", nullptr, "a value", [&](const char* v) {
        if (!parseNumber(v, o.smallCaps) || o.smallCaps < 0.5 || o.smallCaps > 1.0)
            line.refuse("--small-caps wants a factor from 0.5 to 1.0");
    });
    line.flag("--report", nullptr, [&] { o.report = true; });
    line.operands([&](const char* a) {
        if (o.fontPath.empty())
            o.fontPath = a;
        else
            line.refuse("more than one font file given");
    });
    if (!line.parse(argc, argv)) return false;
    // The first failing check supplies the message. The baseline is compared last, once the height
    // is known to be set: with height 12, row 11 passes and row 12 is refused.
    const char* why = nullptr;
    if (o.fontPath.empty())
        why = "no font file given (try --help)";
    else if (o.height == 0)
        why = "--height is required";
    else if (o.face.empty())
        why = "--face is required";
    else if (o.face.size() > 255)
        why = "the face name is longer than 255 bytes";
    else if (o.outPath.empty())
        why = "-o is required";
    else if (o.baseline >= o.height)
        why = "--baseline must lie inside the cell";
    if (why) {
        line.refuse(why);
        return false;
    }
    // Without this check the rendering would overwrite the source font.
    if (tools::sameFile(o.outPath, o.fontPath)) {
        line.refuse(o.outPath + " is the font file it reads");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tools::cCommandLine line("kelmosft", usageText);
    tOptions o;
    if (!parseArgs(line, argc, argv, o)) return line.status();
    tSftReport report;
    std::string out, why;
    // Rendering finishes before the output is opened and truncated, so a font that cannot be
    // rendered leaves an existing output file untouched.
    if (!renderSft(o, out, report, why)) return line.fail(why);
    // Binary mode keeps bytes of value 10, such as the low byte of height 10, from becoming
    // line-end pairs on Windows.
    std::ofstream file(o.outPath, std::ios::binary | std::ios::trunc);
    if (!file) return line.fail("cannot write " + o.outPath);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so a full disk may show only in the test after it.
    file.close();
    if (!file) return line.fail("cannot write " + o.outPath);

    // The glyph count includes the box of code 0: a font with all 191 characters reports 192
    // glyphs and 0 missing.
    if (o.report) {
        std::fprintf(stderr, "kelmosft: %s: size %.3f px, baseline under row %d, %zu glyphs, %d missing\n",
                     o.outPath.c_str(), report.pixelSize, report.baseline, report.glyphs, report.missing);
        // Each entry in cutList brings its own leading space, as in " 87(3) 106(2)", so the format
        // has none after the colon.
        if (report.cutGlyphs)
            std::fprintf(stderr, "kelmosft: ink cut by the cell (code(pixels)):%s\n", report.cutList.c_str());
    }
    return tools::exitDone;
}
