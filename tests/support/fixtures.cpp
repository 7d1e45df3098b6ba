// Small fixtures built in the test.
#include "support/fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/endian.h"
#include "core/object.h"
#include "graphics/font.h"
#include "tools/common/bmp_writer.h"
#include "tools/common/cursor_writer.h"

namespace fixture {

// Empty glyph slots are passed over and a null font is accepted, so a partly filled font can be
// released too. Each bitmap goes before the glyph that points to it, and the name before the font.
void releaseFont(cFont* font) {
    if (!font) return;
    for (cGlyph*& g : font->glyphs) {
        if (g) delete[] g->bitmap;
        delete g;
        g = nullptr;
    }
    freeString(font->name);
    delete font;
}

void put8(std::string& out, uint32_t v) { appendLe8(out, v); }
void put16(std::string& out, uint32_t v) { appendLe16(out, v); }
void put32(std::string& out, uint32_t v) { appendLe32(out, v); }

// The body is built first because its length stands before it in the record. The fixed fields take
// 18 bytes: a five-letter name with two bytes of data gives a body of 25 and, with the type byte
// and the length, a record of 30.
std::string member(const tMember& m) {
    std::string body;
    put32(body, static_cast<uint32_t>(m.name.size()));
    body += m.name;
    put32(body, 0);
    put8(body, 0);
    // Only a negative size falls back to the length of the data; 0 is written as a real claim.
    put32(body, static_cast<uint32_t>(m.size >= 0 ? m.size : static_cast<int64_t>(m.data.size())));
    put32(body, 0);
    put8(body, m.method);
    body += m.data;
    std::string rec;
    put8(rec, 1);
    put32(rec, static_cast<uint32_t>(body.size()));
    return rec + body;
}

// The length counts the body alone, not the five bytes before it, as in member().
std::string otherRecord(uint8_t type, const std::string& body) {
    std::string rec;
    put8(rec, type);
    put32(rec, static_cast<uint32_t>(body.size()));
    return rec + body;
}

// Records follow each other with no header or end mark, so an empty list gives an empty string.
std::string archive(const std::vector<tMember>& members) {
    std::string out;
    for (const auto& m : members) out += member(m);
    return out;
}

// Each call gets a new folder, so equal file names do not collide. The unnamed stream is closed at
// the end of its statement, before the path is returned.
std::string writeTemp(const std::string& fileName, const std::string& bytes) {
    char dir[] = "/tmp/kelmo-test-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    std::string path = std::string(dir) + "/" + fileName;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

tArchive::tArchive(const std::string& bytes) {
    path = writeTemp("kelmo.dat", bytes);
    // The stream that was open before is destroyed, not kept for later, so the lives of two
    // tArchive objects must not overlap.
    destroy(archiveFile);
    archiveFile = new cFileStream(path.c_str(), "rb");
}

tArchive::~tArchive() {
    destroy(archiveFile);
    // Cleared so that the next tArchive does not destroy the same stream again.
    archiveFile = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
}

std::string sft(const std::string& face, uint8_t style, int16_t height,
                const std::vector<std::pair<uint8_t, std::vector<std::string>>>& glyphs) {
    std::string out;
    put8(out, static_cast<uint32_t>(face.size()));
    out += face;
    put8(out, style);
    put16(out, static_cast<uint16_t>(height));
    for (const auto& [code, rows] : glyphs) {
        put8(out, code);
        // The first row sets the width. Rows are written without separators, one byte a pixel, so
        // the others must be just as long.
        int16_t w = rows.empty() ? 0 : static_cast<int16_t>(rows[0].size());
        put16(out, static_cast<uint16_t>(w));
        for (const auto& row : rows)
            for (char c : row) put8(out, c == '#' ? 1 : 0);
    }
    return out;
}

std::string bmp8(int32_t width, int32_t height, const std::vector<tRgb>& palette,
                 const std::vector<std::vector<uint8_t>>& rows, bool writeZeroColoursUsed) {
    std::vector<tools::tBmpColour> colours;
    for (const tRgb& c : palette) colours.push_back({c.r, c.g, c.b});
    if (writeZeroColoursUsed) colours.resize(256);
    // Starts as all zeros, so short or missing rows are filled with colour 0; the loops below cut
    // off what lies beyond width and height.
    std::vector<uint8_t> indices(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(height); ++r)
        for (size_t c = 0; c < rows[r].size() && c < static_cast<size_t>(width); ++c)
            indices[r * static_cast<size_t>(width) + c] = rows[r][c];
    return tools::bmp8(static_cast<uint32_t>(width), static_cast<uint32_t>(height), colours, indices,
                       writeZeroColoursUsed);
}

std::string cur(const std::string& set, const std::string& name, int16_t offsetX, int16_t offsetY, int16_t width,
                int16_t height, const std::vector<uint16_t>& pixels, int32_t imageCount) {
    return tools::cursorFile(set, name, offsetX, offsetY, width, height, pixels, imageCount);
}

}  // namespace fixture

namespace fixture {

std::string lzwCodes(const std::string& bytes) {
    cMemoryStream in(0, 0x10000), out(0, 0x10000);
    if (!bytes.empty()) in.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.seek(0);
    lzwOpenEncoder(16383, 256);
    lzwEncode(&in, &out, static_cast<uint32_t>(bytes.size()));
    // The encoder is finished before the size of its output is taken.
    lzwFinish();
    std::string codes(out.getSize(), '\0');
    out.seek(0);
    if (!codes.empty()) out.read(codes.data(), static_cast<uint32_t>(codes.size()));
    // The coder's state outlives this call, so it is opened again with lzwOpen instead of being
    // left as the encoder set it up.
    lzwOpen(16383, 256);
    return codes;
}

tMember claimedLzwMember(const std::string& name, uint32_t size) {
    // Doubling finds an upper bound, then halving the gap finds the least count. If 5 were the
    // least, bytes would stop at 8, and the range 4 to 8 would shrink to 4 to 6, then 4 to 5.
    uint64_t bytes = 1;
    while (lzwMaxDecodedSize(bytes) < size) bytes *= 2;
    // The fewest between the last power of two too few and the first enough.
    uint64_t low = bytes / 2, high = bytes;
    // low is too few and high is enough throughout. When one byte will do, low is 0 and the loop
    // does not run.
    while (low + 1 < high) {
        const uint64_t mid = (low + high) / 2;
        (lzwMaxDecodedSize(mid) < size ? low : high) = mid;
    }
    return {name, std::string(static_cast<size_t>(high), '\0'), 1, size};
}

}  // namespace fixture
