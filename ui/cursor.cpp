// The mouse pointer: cursors read from .cur members, drawn into the presented frame over a save-under
// taken from the screen buffer, with nested hiding; and the mouse set-up.
#include "ui/cursor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "archive/members.h"
#include "core/endian.h"
#include "core/log.h"
#include "core/object.h"
#include "graphics/display.h"
#include "platform/platform.h"
#include "ui/curfile.h"
#include "ui/event.h"

namespace {

constexpr int32_t saveUnderPixels = tCursorHeader::saveUnderPixels;

cCursor* cursorFirst = nullptr;
cCursor* cursorLast = nullptr;
const char* cursorSet = cursorSetName;
cCursor* currentCursor = nullptr;
uint16_t* saveUnder = nullptr;
int32_t hideCount = 0;
bool cursorsReady = false;

// The pointer rectangle for the current position and cursor; empty without a cursor.
cRect pointerRect() {
    if (!currentCursor) return cRect(0, 0, -1, -1);
    const int32_t left = mouseX + currentCursor->offsetX;
    const int32_t top = mouseY + currentCursor->offsetY;
    return cRect(left, top, left + currentCursor->width - 1, top + currentCursor->height - 1);
}

void freeCursor(cCursor* cursor) {
    freeString(cursor->setName);
    freeString(cursor->cursorName);
    delete[] cursor->pixels;
    delete cursor;
}

}  // namespace

cCursor* loadCursor(const char* memberName) {
    cArchiveStream* stream = new (std::nothrow) cArchiveStream(memberName);
    cCursor* cursor = new (std::nothrow) cCursor;
    if (!stream || !cursor) reportFatal("Out of memory");
    tCursorHeader header;
    readCursorHeader(stream, header);
    cursor->setName = newString(header.setName);
    cursor->cursorName = newString(header.cursorName);
    cursor->offsetX = header.offsetX;
    cursor->offsetY = header.offsetY;
    cursor->width = header.width;
    cursor->height = header.height;
    cursor->imageCount = header.imageCount;

    // A file that the save-under or the member cannot serve is refused before
    // anything is allocated for its pictures. A header cut short reads as
    // zeros: a cursor without pixels, which draws nothing.
    if (header.fault != cfNone) {
        destroy(stream);
        freeCursor(cursor);
        reportFatal("Bad cursor file - ", memberName);
    }

    const uint64_t count = header.pixelCount;
    if (count > 0) {
        cursor->pixels = new (std::nothrow) uint16_t[count];
        if (!cursor->pixels) reportFatal("Out of memory");
        // Read as bytes and put together little-endian.
        auto* bytes = reinterpret_cast<uint8_t*>(cursor->pixels);
        stream->read(bytes, static_cast<uint32_t>(count * 2));
        for (uint64_t i = 0; i < count; ++i) cursor->pixels[i] = le16(bytes + 2 * i);
    }
    destroy(stream);

    if (cursorLast)
        cursorLast->next = cursor;
    else
        cursorFirst = cursor;
    cursorLast = cursor;
    return cursor;
}

cCursor* findCursor(const char* name) {
    if (!name) return nullptr;
    for (cCursor* c = cursorFirst; c; c = c->next)
        if (!std::strcmp(c->cursorName, name) && !std::strcmp(c->setName, cursorSet)) return c;
    return nullptr;
}

cCursor* currentCursorShown() { return currentCursor; }

void freeCursors() {
    cCursor* c = cursorFirst;
    while (c) {
        cCursor* next = c->next;
        freeCursor(c);
        c = next;
    }
    cursorFirst = cursorLast = nullptr;
    currentCursor = nullptr;
}

void initMouse() {
    setPointerHooks(hideCursor, showCursor, doneCursors);
    const int32_t w = screenWidth();
    const int32_t h = screenHeight();
    mouseX = w / 2;
    mouseY = h / 2;
    mousePresent = false;
    if (!platform::mouseReset()) return;
    mousePresent = true;
    platform::mouseSetRangeX(0, w - 1);
    platform::mouseSetRangeY(0, h - 1);
    platform::mouseSetPosition(mouseX, mouseY);
    if (!saveUnder) {
        saveUnder = new (std::nothrow) uint16_t[saveUnderPixels];
        if (!saveUnder) reportFatal("Out of memory");
    }
    hideCount = 1;
    showCursor();
}

void initCursors() {
    if (cursorsReady) return;
    cursorSet = cursorSetName;
    freeCursors();
    for (const tCursorMember& member : cursorMembers) loadCursor(member.member);
    currentCursor = nullptr;
    setCursor("Normal");
    initMouse();
    cursorsReady = true;
}

void doneCursors() {
    if (!cursorsReady) return;
    if (mousePresent) {
        hideCursor();
        delete[] saveUnder;
        saveUnder = nullptr;
        mousePresent = false;
    }
    freeCursors();
    cursorsReady = false;
}

void setCursor(const char* name) {
    if (currentCursor && name && !std::strcmp(currentCursor->cursorName, name)) return;
    cCursor* wanted = findCursor(name);
    // A name that the set does not carry leaves the pointer as it is.
    if (!wanted) return;
    hideCursor();
    currentCursor = wanted;
    showCursor();
}

void showCursor() {
    if (!mousePresent) return;
    if (--hideCount != 0) return;
    if (!currentCursor) return;
    const cRect r = pointerRect();
    getPixels(r, saveUnder);
    putPixelsToScreen(r, currentCursor->pixels, true);
}

void hideCursor() {
    if (!mousePresent) return;
    if (hideCount == 0 && currentCursor) putPixelsToScreen(pointerRect(), saveUnder, false);
    ++hideCount;
}
