// Placeholder until the BMP reader lands.
#include "graphics/image.h"

#include <cstdlib>

cImage::cImage(const char*) {}
cImage::~cImage() { std::free(pixels); }
void cImage::draw(int32_t, int32_t) {}
