// Small fixtures built in the test: archives, fonts, BMP pictures and cursors.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct cFont;

namespace fixture {

// Little-endian writers (core/endian.h's appenders).
void put8(std::string& out, uint32_t v);
void put16(std::string& out, uint32_t v);
void put32(std::string& out, uint32_t v);

// One archive record of type 1. `data` is stored as given: the member's own
// bytes for method 0, an LZW code stream for method 1 (then `size` must be
// the decoded size; by default it is data.size()).
struct tMember {
    std::string name;
    std::string data;
    uint8_t method = 0;
    int64_t size = -1;
};
std::string member(const tMember& m);
// A record of another type, skipped by the reader.
std::string otherRecord(uint8_t type, const std::string& body);
std::string archive(const std::vector<tMember>& members);

// Writes bytes to a file; returns its path (under a fresh temporary folder,
// which the caller removes).
std::string writeTemp(const std::string& fileName, const std::string& bytes);

// Opens `bytes` as the process-wide archiveFile for the life of the object.
class tArchive {
public:
    explicit tArchive(const std::string& bytes);
    explicit tArchive(const std::vector<tMember>& members) : tArchive(archive(members)) {}
    ~tArchive();
    std::string path;
};

// Frees a font a test made by hand outside the registry (the record and its
// glyphs with new, each bitmap with new[], the name with newString).
void releaseFont(cFont* font);

// A .sft font: glyph code -> rows of '#' (ink) and '.' (transparent), all of
// the font's height.
std::string sft(const std::string& face, uint8_t style, int16_t height,
                const std::vector<std::pair<uint8_t, std::vector<std::string>>>& glyphs);

// An 8-bit BMP with the given palette (r, g, b) and rows of indices, top row
// first (stored bottom-up, padded to 4 bytes), width and height above 0, made by
// the tools' BMP writer. colorsUsed 0 writes 256 entries.
struct tRgb {
    uint8_t r, g, b;
};
std::string bmp8(int32_t width, int32_t height, const std::vector<tRgb>& palette,
                 const std::vector<std::vector<uint8_t>>& rows, bool writeZeroColoursUsed = false);

// A .cur file with one picture of 5-6-5 pixels, rows top to bottom (the tools'
// cursor writer).
std::string cur(const std::string& set, const std::string& name, int16_t offsetX, int16_t offsetY, int16_t width,
                int16_t height, const std::vector<uint16_t>& pixels, int32_t imageCount = 1);

}  // namespace fixture

namespace fixture {

// The LZW code stream of bytes, made as the archive's writer makes it.
std::string lzwCodes(const std::string& bytes);
// An LZW member that claims `size` decoded bytes with the fewest bytes of
// codes that the archive's walk takes for that size (zeros: no code stream
// worth decoding, for members that must not be decoded).
tMember claimedLzwMember(const std::string& name, uint32_t size);

}  // namespace fixture
