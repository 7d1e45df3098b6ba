// The letters' and the Alt combinations' scan codes of the PC keyboard.
#include "platform/pc_keys.h"

namespace platform::pckeys {

uint8_t letterScanCode(char letter) {
    // The letters in the order of their keys' scan codes, row by row.
    static const struct {
        const char* keys;
        uint8_t first;
    } rows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    for (const auto& row : rows)
        for (int i = 0; row.keys[i]; ++i)
            if (row.keys[i] == letter) return static_cast<uint8_t>(row.first + i);
    return 0;
}

uint8_t altScanCode(char key) {
    if (uint8_t s = letterScanCode(key)) return s;
    if (key >= '1' && key <= '9') return static_cast<uint8_t>(scanAlt1 + (key - '1'));
    switch (key) {
        case '0': return 0x81;
        case '-': return 0x82;
        case '=': return 0x83;
        case '[': return 0x1A;
        case ']': return 0x1B;
        case ';': return 0x27;
        case '\'': return 0x28;
        case '`': return 0x29;
        case '\\': return 0x2B;
        case ',': return 0x33;
        case '.': return 0x34;
        case '/': return 0x35;
        default: return 0;
    }
}

}  // namespace platform::pckeys
