// Placeholder until the cursors land.
#include "ui/cursor.h"

void initCursors() {}
void doneCursors() {}
void setCursor(const char*) {}
void showCursor() {}
void hideCursor() {}
cCursor* loadCursor(const char*) { return nullptr; }
cCursor* findCursor(const char*) { return nullptr; }
void initMouse() {}
cCursor* currentCursorShown() { return nullptr; }
