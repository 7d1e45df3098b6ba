// PNG files in the browser, without libpng: the rows go into the file as
// stored (uncompressed) deflate blocks, which every PNG reader takes. A
// snapshot is handed to the page as well, which puts it on the canvas and
// keeps what the canvas then holds for whoever drives the page (the tests).
#include "platform/png_file.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/web/canvas_pixels.h"

namespace platform {
namespace {

// The snapshot's RGBA bytes (width x height) for the page.
EM_JS(void, kelmo_png_written, (const char* path, const uint32_t* rgba, int width, int height), {
    if (Module.kelmoPngWritten) Module.kelmoPngWritten(UTF8ToString(path), rgba, width, height);
});

uint32_t crcTable[256];

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    if (!crcTable[1])
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            crcTable[n] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBig(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void chunk(std::string& out, const char* type, const std::string& data) {
    putBig(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    putBig(out, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

}  // namespace

// The PNG of the pixels, as bytes.
static std::string encodePng(const uint16_t* pixels, int width, int height) {
    std::string raw;
    raw.reserve(static_cast<size_t>(width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
            const uint8_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            raw.push_back(static_cast<char>(r << 3 | r >> 2));
            raw.push_back(static_cast<char>(g << 2 | g >> 4));
            raw.push_back(static_cast<char>(b << 3 | b >> 2));
        }
    }
    // zlib: a header, stored blocks of at most 65535 bytes, the Adler-32.
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
        if (raw.empty()) break;
    }
    putBig(z, b << 16 | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig(header, static_cast<uint32_t>(width));
    putBig(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

bool writePng565(std::FILE* file, const uint16_t* pixels, int width, int height) {
    if (!file || !pixels || width <= 0 || height <= 0) return false;
    const std::string png = encodePng(pixels, width, height);
    return std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
}

bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = writePng565(file, pixels, width, height);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return false;
    }
    cCanvasPixels canvas;
    canvas.take(pixels, width, 0, 0, width, height);
    kelmo_png_written(path.c_str(), canvas.data(), width, height);
    return true;
}

bool readPngRgb(const std::string&, int&, int&, std::vector<uint8_t>&) {
    // Nothing in the browser reads PNG files back.
    return false;
}

}  // namespace platform
