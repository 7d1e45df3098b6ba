// A picture of a window on an X server, taken as a user would take one
// (ImageMagick's import), for the tests of the real window.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace windowshot {

struct tPicture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // RGB triples, row after row
    bool ok() const { return w > 0 && !rgb.empty(); }
    // The pixel at x, y as the reader's 5-6-5 colours.
    uint16_t at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return static_cast<uint16_t>((rgb[i] >> 3) << 11 | (rgb[i + 1] >> 2) << 5 | rgb[i + 2] >> 3);
    }
};

// The window (an id as xdotool prints it, or "root" for the whole screen)
// of the X server that displayEnv names (DISPLAY), written to the PNG file
// at path and read back; an empty picture when it could not be taken.
tPicture take(const std::map<std::string, std::string>& displayEnv, const std::string& window,
              const std::string& path);

}  // namespace windowshot
