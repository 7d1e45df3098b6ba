// Decoding UTF-8.
#include "platform/utf8.h"

namespace platform {

bool decodeUtf8(std::string_view text, std::vector<uint32_t>& codePoints) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra;
        uint32_t cp;
        // The smallest value that needs this many bytes. C0 80 decodes to 0, which is below 0x80,
        // and so is refused.
        uint32_t least;
        if (lead < 0x80) {
            extra = 0, cp = lead, least = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1Fu, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0Fu, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07u, least = 0x10000;
        } else {
            // A continuation byte (80 to BF) or F8 and above cannot begin a sequence.
            return false;
        }
        if (i + extra >= text.size()) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // The range can be judged only once all bytes are in: E2 82 AC gives 2, then 0x82, then
        // 0x20AC, which is at least 0x800 and is kept.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        codePoints.push_back(cp);
        i += 1 + extra;
    }
    return true;
}

}  // namespace platform
