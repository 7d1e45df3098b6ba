// A TrueType or OpenType font rendered at one pixel height into the reader's
// one-bit .sft format. kelmosft is its command line; kelmodat build calls it
// for the fonts an issue's fonts.txt names.
#pragma once
#include <cstddef>
#include <string>

struct tSftOptions {
    std::string fontPath;
    std::string outPath;  // kelmosft's output (not used by renderSft)
    std::string face;
    int height = 0;
    int style = 0;
    double size = 0;    // 0: from the ascender and descender
    int baseline = -1;  // -1: from the ascender and descender
    std::string hinting = "native";
    int tracking = 0;
    double smallCaps = 0;  // 0: lower case stays lower case
    bool report = false;
};

// What a rendering found, for kelmosft --report.
struct tSftReport {
    double pixelSize = 0;
    int baseline = 0;
    size_t glyphs = 0;
    int missing = 0;
    int cutGlyphs = 0;
    std::string cutList;  // " code(pixels)" of each glyph cut by the cell
};

// The bytes of the .sft file in sft; false with the reason in why when the
// font cannot be read or rendered (not a font, no Unicode map...).
bool renderSft(const tSftOptions& options, std::string& sft, tSftReport& report, std::string& why);
