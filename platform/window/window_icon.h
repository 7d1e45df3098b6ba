// The reader's icon for its own window: the 64-pixel application icon that
// kelmoart draws for the desktop, built into the program as its PNG bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The icon's PNG file, byte for byte (built from kelmoart's drawing by
// packaging/embed_icon.cmake), and its length.
extern const unsigned char windowIconPng[];
extern const size_t windowIconPngSize;

// The icon as 8-bit RGBA, rows top to bottom; false when it cannot be read.
bool windowIconRgba(int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace platform
