// The window's picture drawn straight on the window's own surface, in the
// surface's pixel format: each 5-6-5 colour turned into the surface's pixel
// through a table that SDL's own conversion made, so that the window shows
// exactly what SDL's blit of the 5-6-5 picture to that surface would show.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dirty_region.h"
#include "platform/window_scale.h"

struct SDL_Surface;

namespace platform {

class cSurfacePainter {
public:
    // The table for the surface's pixel format (and palette), made anew;
    // false when SDL cannot convert to it.
    bool prepare(SDL_Surface* surface);
    // scale.draw of the frame's area on the surface; the window's rectangle
    // drawn (empty, right < left, when it reaches none).
    tArea draw(const cWindowScale& scale, const uint16_t* frame, SDL_Surface* surface, const tArea& area) const;
    // The whole surface: the frame and its black border.
    void drawAll(const cWindowScale& scale, const uint16_t* frame, SDL_Surface* surface) const;

private:
    // The surface's pixel for each 5-6-5 colour, in its first `bytes` bytes
    // as they lie in memory.
    std::vector<uint32_t> colours;
    int bytes = 0;
};

}  // namespace platform
