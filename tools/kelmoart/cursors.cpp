// The two mouse pointers of the "Default" set, drawn pixel by pixel.
#include <string>
#include <vector>

#include "bmpfile.h"
#include "pictures.h"

namespace art {

namespace {

// A dark outline that is not 0 (0 is see-through), so the pointer shows on white and
// on black alike; a white body; a light grey for the shaded side.
const uint16_t outlinePixel = 0x0841;
const uint16_t fillPixel = 0xFFFF;
const uint16_t shadePixel = 0xC618;

std::vector<uint16_t> pixelsOf(const std::vector<std::string>& rows) {
    std::vector<uint16_t> out;
    for (const std::string& row : rows)
        for (char ch : row)
            out.push_back(ch == 'X' ? outlinePixel : ch == '#' ? fillPixel : ch == '+' ? shadePixel : 0);
    return out;
}

// The arrow's tip is its top-left pixel, the hot spot.
// clang-format off
const std::vector<std::string> arrowRows = {
    "X...........",
    "XX..........",
    "X#X.........",
    "X##X........",
    "X###X.......",
    "X####X......",
    "X#####X.....",
    "X######X....",
    "X#######X...",
    "X########X..",
    "X#####XXXXX.",
    "X##X##X.....",
    "X#X.X##X....",
    "XX..X##X....",
    "X....X##X...",
    ".....X##X...",
    "......X##X..",
    "......X##X..",
    ".......XX...",
};
// clang-format on

// A pointing hand; the hot spot is the top of the index finger, column 5, row 1.
// clang-format off
const std::vector<std::string> handRows = {
    ".....XX..........",
    "....X##X.........",
    "....X##X.........",
    "....X##X.........",
    "....X##X.........",
    "....X##XXX.XX....",
    "....X##X##X##XXX.",
    "....X##X##X##X##X",
    ".XX.X##X##X##X##X",
    "X##XX##X##X##X##X",
    "X###X##########+X",
    ".X##X##########+X",
    "..X############+X",
    "..X############+X",
    "...X##########+X.",
    "...X##########+X.",
    "....X########+X..",
    "....X########+X..",
    ".....X######+X...",
    ".....X######+X...",
    ".....XXXXXXXXX...",
};
// clang-format on

std::string cursorFile(const std::string& name, int hotX, int hotY, const std::vector<std::string>& rows) {
    int width = static_cast<int>(rows.front().size());
    return encodeCursor("Default", name, -hotX, -hotY, width, static_cast<int>(rows.size()), pixelsOf(rows));
}

}  // namespace

std::string makeNormalCursor() { return cursorFile("Normal", 0, 0, arrowRows); }

std::string makeHandCursor() { return cursorFile("Hand", 5, 1, handRows); }

}  // namespace art
