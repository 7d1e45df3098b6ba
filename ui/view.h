// cView: a rectangle of the screen that paints itself into the screen buffer,
// takes events, runs a modal loop and draws with clipped operations.
#pragma once
#include <cstdint>

#include "core/object.h"
#include "graphics/rect.h"
#include "ui/constants.h"
#include "ui/event.h"

struct cFont;
struct cGlyph;
class cImage;
class cGroup;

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

    // Drawing operations. All of them:
    //  - take local coordinates (0, 0 is the view's top-left pixel) and
    //    paint into the screen buffer only: drawView presents;
    //  - are clipped to this view and to every owner up to the root, whose
    //    origin is the screen's;
    //  - keep the original's edges: hLine and vLine stop one pixel short of
    //    the view's last column or row, and a character is drawn only when
    //    its whole cell height fits (see QUIRKS.md).
    // fillRect paints a rectangle (both corners inclusive); tintRect blends
    // the colour into what is there by the original's formula (the window
    // glass uses level 40); frameRect draws the rectangle's four edges.
    // drawImage and drawImagePart put a picture into the rectangle leaving
    // its 0 pixels out (transparent), copyImage and copyImagePart copy every
    // pixel; the Part forms start at (sx, sy) of the picture. writeChar draws
    // one character with its cell's top-left at (x, y) and returns its glyph,
    // none when it was not drawn; writeText draws a string from there on,
    // each character after the last one's width.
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
