// Canvases written as 8-bit RGBA PNG files, for the icons.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pictures.h"

namespace art {

namespace {

png_byte component(float v) { return static_cast<png_byte>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// libpng's errors come back here by longjmp; nothing local changes after setjmp.
bool writeImage(png_structp png, png_infop info, std::FILE* file, int w, int h, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writePngRgba(const cCanvas& canvas, const std::string& path, std::string& error) {
    const int w = canvas.width(), h = canvas.height();
    // Every row first, so that nothing that can fail happens between setjmp and the end.
    std::vector<png_byte> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(canvas.opacity(x, y), 0.0f, 1.0f);
            const tColour c = canvas.colour(x, y);
            png_byte* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            // Unpremultiplied: the canvas keeps colour and coverage apart already.
            p[0] = a > 0 ? component(c.r) : 0;
            p[1] = a > 0 ? component(c.g) : 0;
            p[2] = a > 0 ? component(c.b) : 0;
            p[3] = component(a * 255);
        }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[y] = &pixels[static_cast<size_t>(y) * w * 4];

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && writeImage(png, info, file, w, h, rows.data());
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        std::remove(path.c_str());
        error = "cannot write " + path;
    }
    return ok;
}

}  // namespace art
