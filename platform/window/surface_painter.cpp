// The window's picture drawn on the window's surface through SDL's colours.
#include "platform/window/surface_painter.h"

#include <SDL.h>

#include <cstring>

namespace platform {

namespace {

// A pixel of three bytes as it lies in the surface's memory.
struct tThreeBytes {
    // Bytes alone have an alignment of one, so the struct is three bytes long without padding and
    // a pointer to it steps through a row whatever address the row begins at.
    uint8_t b[3];
};

// scale's drawing with pixels of tPixel: the table's first bytes.
template <typename tPixel, bool all>
tArea paint(const cWindowScale& scale, const uint16_t* frame, SDL_Surface* surface, const tArea& area,
            const uint32_t* colours) {
    // Copies the leading bytes in memory order, as prepare stored them, so the same lines serve
    // either byte order.
    auto colour = [colours](uint16_t c) {
        tPixel p;
        std::memcpy(&p, &colours[c], sizeof p);
        return p;
    };
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const auto pitch = static_cast<size_t>(surface->pitch);
    // With all set, area is not read and the rectangle returned is the whole surface, its corners
    // inclusive. The scale must have been placed for a window of the surface's size, since the
    // drawing goes by the scale's measures.
    if (all) {
        scale.drawAllAs<tPixel>(frame, pixels, pitch, colour);
        return {0, 0, surface->w - 1, surface->h - 1};
    }
    return scale.drawAs<tPixel>(frame, pixels, pitch, area, colour);
}

// The pixel size is chosen once for a drawing, so the loops inside run without a test for each
// pixel.
template <bool all>
tArea paintAny(int bytes, const cWindowScale& scale, const uint16_t* frame, SDL_Surface* surface,
               const tArea& area, const uint32_t* colours) {
    switch (bytes) {
        case 1:
            return paint<uint8_t, all>(scale, frame, surface, area, colours);
        case 2:
            return paint<uint16_t, all>(scale, frame, surface, area, colours);
        case 3:
            return paint<tThreeBytes, all>(scale, frame, surface, area, colours);
        // Four bytes: prepare lets through only sizes from 1 to 4.
        default:
            return paint<uint32_t, all>(scale, frame, surface, area, colours);
    }
}

}  // namespace

bool cSurfacePainter::prepare(SDL_Surface* surface) {
    // Emptied first, so that after a failure bytes stays 0 and both drawing methods do nothing.
    colours.clear();
    bytes = 0;
    if (!surface || surface->format->BytesPerPixel < 1 || surface->format->BytesPerPixel > 4) return false;
    // Every 5-6-5 colour once, 256 x 256, blitted to the surface's format
    // as the 5-6-5 picture would be.
    std::vector<uint16_t> all(65536);
    // Colour c lies in row c / 256, column c % 256: 0xF800 is 63488, row 248, column 0.
    for (size_t c = 0; c < all.size(); ++c) all[c] = static_cast<uint16_t>(c);
    // The surface uses the vector's memory without copying it, so the vector has to outlive it.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(all.data(), 256, 256, 16, 256 * sizeof(uint16_t),
                                                           SDL_PIXELFORMAT_RGB565);
    SDL_Surface* to = from ? SDL_ConvertSurface(from, surface->format, 0) : nullptr;
    if (from) SDL_FreeSurface(from);
    if (!to) return false;
    bytes = surface->format->BytesPerPixel;
    colours.assign(65536, 0);
    if (SDL_MUSTLOCK(to)) SDL_LockSurface(to);
    for (int row = 0; row < 256; ++row) {
        // Rows are found by the pitch, which may be more than 256 * bytes.
        const auto* line = static_cast<const uint8_t*>(to->pixels) + static_cast<size_t>(row) * to->pitch;
        for (int column = 0; column < 256; ++column)
            std::memcpy(&colours[static_cast<size_t>(row) * 256 + column], line + column * bytes,
                        static_cast<size_t>(bytes));
    }
    if (SDL_MUSTLOCK(to)) SDL_UnlockSurface(to);
    SDL_FreeSurface(to);
    return true;
}

tArea cSurfacePainter::draw(const cWindowScale& scale, const uint16_t* frame, SDL_Surface* surface,
                            const tArea& area) const {
    if (!bytes) return {0, 0, -1, -1};
    return paintAny<false>(bytes, scale, frame, surface, area, colours.data());
}

void cSurfacePainter::drawAll(const cWindowScale& scale, const uint16_t* frame, SDL_Surface* surface) const {
    if (!bytes) return;
    // The empty area is only a filler here, as the whole drawing ignores it.
    paintAny<true>(bytes, scale, frame, surface, {}, colours.data());
}

}  // namespace platform
