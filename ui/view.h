// cView: a rectangle of the screen that paints itself into the screen buffer,
// takes events, runs a modal loop and draws with clipped operations.
#pragma once
#include <cstdint>

#include "core/object.h"
#include "graphics/rect.h"
#include "ui/event.h"

struct cFont;
struct cGlyph;
class cImage;
class cGroup;

enum : uint32_t {
    ofCentreX = 0x01,
    ofCentreY = 0x02,
    ofSelectable = 0x04,
    ofTransparent = 0x10,
};

enum : uint32_t {
    sfSelected = 0x01,
    sfFocused = 0x02,
    sfVisible = 0x04,
    sfModal = 0x08,
};

// Batches drawView requests: while above 0 they do nothing.
extern int32_t redrawLock;

class cView : public cObject {
public:
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t extentX = 0;
    int32_t extentY = 0;
    uint32_t options = 0;
    uint32_t eventMask = 0xFF0F;
    uint32_t state = sfVisible;
    cView* prev = nullptr;
    cView* next = nullptr;
    cGroup* owner = nullptr;
    uint16_t endState = 0;

    cView(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~cView() override;

    // Slots 2 to 7, after the destructor and idle.
    virtual void draw();
    virtual uint16_t execute();
    virtual void getEvent(cEvent& event);
    virtual void handleEvent(cEvent& event);
    virtual void putEvent(cEvent event);
    virtual void setState(uint32_t bits, bool enable);

    void drawView();
    void endModal(uint16_t result);
    void hide();
    cRect getBounds() const;
    cRect getExtent() const;
    cPoint makeLocal(cPoint point) const;
    cRect extentToScreen(cRect rect) const;
    bool containsPoint(cPoint point) const;

    // Drawing operations, in local coordinates, clipped to this view and every owner.
    void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour);
    void tintRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour, uint8_t level);
    void hLine(int32_t x, int32_t y, int32_t length, uint16_t colour);
    void vLine(int32_t x, int32_t y, int32_t length, uint16_t colour);
    void frameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour);
    void drawImage(int32_t left, int32_t top, int32_t right, int32_t bottom, const cImage* picture);
    void drawImagePart(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sx, int32_t sy,
                       const cImage* picture);
    void copyImage(int32_t left, int32_t top, int32_t right, int32_t bottom, const cImage* picture);
    void copyImagePart(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sx, int32_t sy,
                       const cImage* picture);
    cGlyph* writeChar(int32_t x, int32_t y, uint8_t code, const cFont* font, uint16_t colour);
    void writeText(int32_t x, int32_t y, const char* text, const cFont* font, uint16_t colour);
};

void lockRedraw();
void unlockRedraw(cView* view);
