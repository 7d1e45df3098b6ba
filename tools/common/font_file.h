// A .sft font file read whole by the reader's own font reader (cFontReader),
// for the tools that draw text into pictures.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct tFontFile {
    std::string face;  // as stored (it may hold a zero byte)
    uint8_t style = 0;
    int height = 0;
    std::array<int, 256> width;                  // -1 where the font has no glyph
    std::array<std::vector<uint8_t>, 256> bits;  // width x height, rows from the top, non-zero is ink

    tFontFile() { width.fill(-1); }
};

// False, with "PATH: why" in error, when the file cannot be read or the
// reader would find anything wrong with it as a member.
bool readFontFile(const std::string& path, tFontFile& font, std::string& error);

}  // namespace tools
