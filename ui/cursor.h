// Mouse cursors from .cur members: the pointer drawn over the presented frame
// with a save-under taken from the screen buffer, and the mouse set-up.
#pragma once
#include <cstdint>

struct cCursor {
    char* setName = nullptr;
    char* cursorName = nullptr;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t width = 0;
    int16_t height = 0;
    int32_t imageCount = 0;
    cCursor* next = nullptr;
    uint16_t* pixels = nullptr;
};

// Loads "CURSORS\defhand.cur" and "CURSORS\defnorm.cur", makes "Normal"
// current and sets up the mouse; a second call does nothing until
// doneCursors. A cursor file the pointer cannot take is fatal ("Bad cursor
// file - " and the member).
void initCursors();
// Takes the pointer off the frame, frees the save-under and every cursor.
// Does nothing before initCursors. A fatal report calls it too.
void doneCursors();
// Makes the cursor of that name in the current set current, redrawing the
// pointer; a name the set lacks leaves the pointer as it is.
void setCursor(const char* name);
// Hiding nests: hideCursor takes the pointer off the frame the first time and
// counts every call; showCursor counts one back and draws the pointer again
// only when the count reaches zero, over a fresh save-under of the screen
// buffer. So a hide and a show around a copy into the frame leave the
// pointer on top of it. The mouse set-up leaves the pointer shown (count 0).
// Without a mouse both do nothing.
void showCursor();
void hideCursor();
// Reads a .cur member and appends its cursor to the list; fatal for a file
// the pointer cannot take (see ui/curfile.h).
cCursor* loadCursor(const char* memberName);
// The cursor of that name in the current set, or none.
cCursor* findCursor(const char* name);
// Resets the mouse, its ranges to the screen and the pointer to the centre,
// and shows the pointer; without a mouse the pointer is never drawn.
void initMouse();
// The cursor shown, or none.
cCursor* currentCursorShown();
// Frees every loaded cursor; the list is empty and no cursor is current.
void freeCursors();
