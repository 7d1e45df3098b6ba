// Text made safe to print on a terminal.
#include "platform/terminal_text.h"

#include <cstddef>

namespace platform {

namespace {

void putHex(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
}

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at text[at], or 0 when none does.
size_t sequenceLength(std::string_view text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) length = 3;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xEE && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else return 0;
    if (text.size() - at < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[at + i]);
        if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 0;
    }
    return length;
}

}  // namespace

std::string terminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t' || c == '\n' || c == '\r') {
            out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            putHex(out, c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (const size_t length = sequenceLength(text, i)) {
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xC2 && next <= 0x9F) {
                // U+0080-U+009F: the C1 controls written in UTF-8.
                putHex(out, c);
                putHex(out, next);
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
            continue;
        }
        // A byte outside any UTF-8 sequence: a Latin-1 letter is kept, a C1
        // control is not.
        if (c <= 0x9F) putHex(out, c);
        else out += static_cast<char>(c);
        ++i;
    }
    return out;
}

}  // namespace platform
