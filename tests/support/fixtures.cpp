// Small fixtures built in the test.
#include "support/fixtures.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/object.h"
#include "graphics/font.h"

namespace fixture {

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

void put8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
void put16(std::string& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

std::string member(const tMember& m) {
    std::string body;
    put32(body, static_cast<uint32_t>(m.name.size()));
    body += m.name;
    put32(body, 0);
    put8(body, 0);
    put32(body, static_cast<uint32_t>(m.size >= 0 ? m.size : static_cast<int64_t>(m.data.size())));
    put32(body, 0);
    put8(body, m.method);
    body += m.data;
    std::string rec;
    put8(rec, 1);
    put32(rec, static_cast<uint32_t>(body.size()));
    return rec + body;
}

std::string otherRecord(uint8_t type, const std::string& body) {
    std::string rec;
    put8(rec, type);
    put32(rec, static_cast<uint32_t>(body.size()));
    return rec + body;
}

std::string archive(const std::vector<tMember>& members) {
    std::string out;
    for (const auto& m : members) out += member(m);
    return out;
}

std::string writeTemp(const std::string& fileName, const std::string& bytes) {
    char dir[] = "/tmp/kelmo-test-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    std::string path = std::string(dir) + "/" + fileName;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

tArchive::tArchive(const std::string& bytes) {
    path = writeTemp("kelmo.dat", bytes);
    destroy(archiveFile);
    archiveFile = new cFileStream(path.c_str(), "rb");
}

tArchive::~tArchive() {
    destroy(archiveFile);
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
        int16_t w = rows.empty() ? 0 : static_cast<int16_t>(rows[0].size());
        put16(out, static_cast<uint16_t>(w));
        for (const auto& row : rows)
            for (char c : row) put8(out, c == '#' ? 1 : 0);
    }
    return out;
}

std::string bmp8(int32_t width, int32_t height, const std::vector<tRgb>& palette,
                 const std::vector<std::vector<uint8_t>>& rows, bool writeZeroColoursUsed) {
    const uint32_t colours = writeZeroColoursUsed ? 256 : static_cast<uint32_t>(palette.size());
    const int32_t stride = (width + 3) / 4 * 4;
    const uint32_t dataOffset = 54 + 4 * colours;
    std::string out = "BM";
    put32(out, dataOffset + static_cast<uint32_t>(stride * height));
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(stride * height));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, writeZeroColoursUsed ? 0 : colours);
    put32(out, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        tRgb c = i < palette.size() ? palette[i] : tRgb{0, 0, 0};
        put8(out, c.b);
        put8(out, c.g);
        put8(out, c.r);
        put8(out, 0);
    }
    for (int32_t r = height - 1; r >= 0; --r) {
        for (int32_t c = 0; c < stride; ++c)
            put8(out, (r < static_cast<int32_t>(rows.size()) && c < width && c < static_cast<int32_t>(rows[r].size()))
                          ? rows[r][c]
                          : 0);
    }
    return out;
}

std::string cur(const std::string& set, const std::string& name, int16_t offsetX, int16_t offsetY, int16_t width,
                int16_t height, const std::vector<uint16_t>& pixels, int32_t imageCount) {
    std::string out;
    put8(out, static_cast<uint32_t>(set.size()));
    out += set;
    put8(out, static_cast<uint32_t>(name.size()));
    out += name;
    put16(out, static_cast<uint16_t>(offsetX));
    put16(out, static_cast<uint16_t>(offsetY));
    put16(out, static_cast<uint16_t>(width));
    put16(out, static_cast<uint16_t>(height));
    put32(out, static_cast<uint32_t>(imageCount));
    for (uint16_t p : pixels) put16(out, p);
    return out;
}

}  // namespace fixture

namespace fixture {

std::string lzwCodes(const std::string& bytes) {
    cMemoryStream in(0, 0x10000), out(0, 0x10000);
    if (!bytes.empty()) in.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.seek(0);
    lzwOpenEncoder(16383, 256);
    lzwEncode(&in, &out, static_cast<uint32_t>(bytes.size()));
    lzwFinish();
    std::string codes(out.getSize(), '\0');
    out.seek(0);
    if (!codes.empty()) out.read(codes.data(), static_cast<uint32_t>(codes.size()));
    lzwOpen(16383, 256);
    return codes;
}

tMember claimedLzwMember(const std::string& name, uint32_t size) {
    uint64_t bytes = 1;
    while (lzwMaxDecodedSize(bytes) < size) bytes *= 2;
    // The fewest between the last power of two too few and the first enough.
    uint64_t low = bytes / 2, high = bytes;
    while (low + 1 < high) {
        const uint64_t mid = (low + high) / 2;
        (lzwMaxDecodedSize(mid) < size ? low : high) = mid;
    }
    return {name, std::string(static_cast<size_t>(high), '\0'), 1, size};
}

}  // namespace fixture
