// cHtmlText.
#include "html/htmltext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/log.h"
#include "graphics/font.h"
#include "platform/address_sanitizer.h"
#include "ui/view.h"

// Texts live in slabs of 64 KiB aligned to their size, so that a text finds
// its slab from its own address. Each slab hands out its slots from the start
// and takes freed ones back on a list of its own; a slab whose last text is
// freed goes back to the heap at once, so nothing is held once a page is gone.
// Under AddressSanitizer every text is an allocation of its own, so that a
// use after free is still caught.
#ifdef KELMO_ASAN
#define KELMO_TEXT_SLABS 0
#else
#define KELMO_TEXT_SLABS 1
#endif

#if KELMO_TEXT_SLABS
namespace {

constexpr size_t slabBytes = 64 * 1024;

struct tTextSlab {
    void* freed = nullptr;  // slots given back, each holding the next
    uint32_t used = 0;      // slots handed out and not given back
    uint32_t fresh = 0;     // slots from the start ever handed out
    tTextSlab* previous = nullptr;
    tTextSlab* next = nullptr;  // among the slabs with room
    bool hasRoom = false;
};

constexpr size_t roundUp(size_t n) { return (n + 15) / 16 * 16; }
constexpr size_t slotBytes = roundUp(sizeof(cHtmlText));
constexpr size_t firstSlot = roundUp(sizeof(tTextSlab));
constexpr uint32_t slotsPerSlab = static_cast<uint32_t>((slabBytes - firstSlot) / slotBytes);
static_assert(slotsPerSlab > 1);

tTextSlab* slabsWithRoom = nullptr;

void markRoom(tTextSlab* slab) {
    slab->hasRoom = true;
    slab->previous = nullptr;
    slab->next = slabsWithRoom;
    if (slabsWithRoom) slabsWithRoom->previous = slab;
    slabsWithRoom = slab;
}

void markFull(tTextSlab* slab) {
    if (!slab->hasRoom) return;
    slab->hasRoom = false;
    if (slab->previous)
        slab->previous->next = slab->next;
    else
        slabsWithRoom = slab->next;
    if (slab->next) slab->next->previous = slab->previous;
    slab->previous = slab->next = nullptr;
}

}  // namespace

void* cHtmlText::operator new(size_t size) {
    if (size != sizeof(cHtmlText)) return ::operator new(size);
    tTextSlab* slab = slabsWithRoom;
    if (!slab) {
        void* memory = std::aligned_alloc(slabBytes, slabBytes);
        if (!memory) reportFatal("Out of memory");
        slab = new (memory) tTextSlab;
        markRoom(slab);
    }
    void* slot;
    if (slab->freed) {
        slot = slab->freed;
        slab->freed = *static_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<char*>(slab) + firstSlot + slab->fresh++ * slotBytes;
    }
    if (++slab->used == slotsPerSlab) markFull(slab);
    return slot;
}

void cHtmlText::operator delete(void* p, size_t size) {
    if (!p) return;
    if (size != sizeof(cHtmlText)) {
        ::operator delete(p);
        return;
    }
    auto* slab = reinterpret_cast<tTextSlab*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{slabBytes - 1});
    *static_cast<void**>(p) = slab->freed;
    slab->freed = p;
    if (slab->used-- == slotsPerSlab) markRoom(slab);
    if (slab->used == 0) {
        markFull(slab);
        slab->~tTextSlab();
        std::free(slab);
    }
}
#else
void* cHtmlText::operator new(size_t size) { return ::operator new(size); }
void cHtmlText::operator delete(void* p, size_t) { ::operator delete(p); }
#endif

cHtmlText::cHtmlText(const char* aText, const cFont* aFont, uint16_t aColour, const cHtmlLink* aLink)
    : cHtmlElement(hkText, aLink), font(aFont), colour(aColour) {
    if (!aText) aText = "";
    // A short word is copied and measured in one pass, glyph by glyph as
    // textWidth measures (the code-0 glyph for one the font lacks).
    size_t length = 0;
    int64_t measured = 0;
    while (length < shortTextSize && aText[length] != '\0') {
        const uint8_t code = static_cast<uint8_t>(aText[length]);
        shortText[length++] = static_cast<char>(code);
        if (font) {
            const cGlyph* glyph = font->glyphs[code] ? font->glyphs[code] : font->glyphs[0];
            if (glyph && glyph->width > 0) measured += glyph->width;
        }
    }
    if (length < shortTextSize) {
        shortText[length] = '\0';
        text = shortText;
        width = static_cast<int32_t>(measured);
    } else {
        text = newString(aText);
        width = textWidth(text, font);
    }
    // A page parsed without its font has texts of no size rather than a crash.
    height = font ? font->height : 0;
}

cHtmlText::~cHtmlText() {
    if (text != shortText) freeString(text);
    text = nullptr;
}

void cHtmlText::draw(int32_t x, int32_t y, cView* view) { view->writeText(x, y, text, font, colour); }

