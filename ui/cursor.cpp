// The mouse pointer: cursors read from .cur members, drawn into the presented frame over a save-under
// taken from the screen buffer, with nested hiding; and the mouse set-up.
#include "ui/cursor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "core/log.h"
#include "core/object.h"
#include "graphics/display.h"
#include "platform/platform.h"
#include "ui/event.h"

namespace {

constexpr int32_t saveUnderPixels = 10000;

cCursor* cursorFirst = nullptr;
cCursor* cursorLast = nullptr;
const char* cursorSet = "Default";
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

// The set or cursor name: a length byte and that many bytes.
char* readName(cStream* stream) {
    uint8_t length = 0;
    stream->read(&length, 1);
    char text[256] = {};
    if (stream->status == 0) stream->read(text, length);
    if (stream->status != 0) text[0] = 0;
    return newString(text);
}

int16_t readInt16(cStream* stream) {
    uint8_t b[2] = {};
    stream->read(b, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t readInt32(cStream* stream) {
    uint8_t b[4] = {};
    stream->read(b, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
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
    cursor->setName = readName(stream);
    cursor->cursorName = readName(stream);
    cursor->offsetX = readInt16(stream);
    cursor->offsetY = readInt16(stream);
    cursor->width = readInt16(stream);
    cursor->height = readInt16(stream);
    cursor->imageCount = readInt32(stream);

    // The save-under holds 10000 pixels, so no larger picture could be taken
    // off the screen again; and every picture the header counts must be in the
    // member. A file that breaks either is refused before anything is
    // allocated for it. A header cut short reads as zeros: a cursor without
    // pixels, which draws nothing.
    const int64_t area = static_cast<int64_t>(cursor->width) * cursor->height;
    const uint64_t count = area > 0 && cursor->imageCount > 0 ? static_cast<uint64_t>(area) * cursor->imageCount : 0;
    const uint32_t size = stream->getSize();
    const uint32_t pos = stream->getPos();
    const uint64_t left = stream->status == 0 && pos < size ? size - pos : 0;
    if (cursor->width < 0 || cursor->height < 0 || area > saveUnderPixels || cursor->imageCount < 0 ||
        count * 2 > left) {
        destroy(stream);
        freeCursor(cursor);
        reportFatal("Bad cursor file - ", memberName);
    }

    if (count > 0) {
        cursor->pixels = new (std::nothrow) uint16_t[count];
        if (!cursor->pixels) reportFatal("Out of memory");
        // Read as bytes and put together little-endian.
        auto* bytes = reinterpret_cast<uint8_t*>(cursor->pixels);
        stream->read(bytes, static_cast<uint32_t>(count * 2));
        for (uint64_t i = 0; i < count; ++i)
            cursor->pixels[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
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
    cursorSet = "Default";
    freeCursors();
    loadCursor("CURSORS\\defhand.cur");
    loadCursor("CURSORS\\defnorm.cur");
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
