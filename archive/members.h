// The members of kelmo.dat that the reader opens by name, in the order it
// opens them: the four fonts of the display, the two cursors of the pointer,
// the pictures of the loading screen, the desktop and the windows, and the
// two pages of each section. The loaders, `kelmodat verify` and `dump`, and
// the fuzz targets' archives all take the names from here.
#pragma once
#include <cstddef>
#include <cstdint>

struct tFontMember {
    const char* member;
    const char* face;  // the face, height and style the reader looks the font up by
    int16_t height;
    uint8_t style;
};
struct tCursorMember {
    const char* member;
    const char* name;  // the cursor's name in the set "Default"
};
// A picture or a page, with what the reader shows it for.
struct tNamedMember {
    const char* member;
    const char* use;
};

extern const tFontMember fontMembers[4];
extern const tCursorMember cursorMembers[2];
extern const tNamedMember pictureMembers[19];
extern const tNamedMember sectionPages[8];

// The set every cursor of the reader belongs to.
inline constexpr const char* cursorSetName = "Default";
// The picture drawn as the browser's title bar, and the least it must cover.
inline constexpr const char* titleBarMember = "IMAGES\\bar.bmp";
inline constexpr uint32_t titleBarWidth = 670, titleBarHeight = 40;
