// The one writer of the reader's .cur mouse cursors, for the editors' tools
// and the tests' fixtures: the set's name and the cursor's (a length byte
// and the bytes each), the hot spot's offset, width and height (int16 each),
// the picture count (int32), then the 5-6-5 pixels, rows from the top.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/endian.h"

namespace tools {

// Names longer than 255 bytes are the caller's to refuse: the length byte
// keeps the low 8 bits.
inline std::string cursorFile(const std::string& setName, const std::string& cursorName, int16_t offsetX,
                              int16_t offsetY, int16_t width, int16_t height, const std::vector<uint16_t>& pixels,
                              int32_t imageCount = 1) {
    std::string out;
    appendLe8(out, static_cast<uint32_t>(setName.size()));
    out += setName;
    appendLe8(out, static_cast<uint32_t>(cursorName.size()));
    out += cursorName;
    appendLe16(out, static_cast<uint16_t>(offsetX));
    appendLe16(out, static_cast<uint16_t>(offsetY));
    appendLe16(out, static_cast<uint16_t>(width));
    appendLe16(out, static_cast<uint16_t>(height));
    appendLe32(out, static_cast<uint32_t>(imageCount));
    for (uint16_t p : pixels) appendLe16(out, p);
    return out;
}

}  // namespace tools
