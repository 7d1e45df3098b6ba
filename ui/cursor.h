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

void initCursors();
void doneCursors();
void setCursor(const char* name);
void showCursor();
void hideCursor();
cCursor* loadCursor(const char* memberName);
cCursor* findCursor(const char* name);
void initMouse();
// The cursor shown, or none.
cCursor* currentCursorShown();
// Frees every loaded cursor; the list is empty and no cursor is current.
void freeCursors();
