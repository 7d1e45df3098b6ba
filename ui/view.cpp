// Placeholder until the view base lands: enough for message() to link.
#include "ui/view.h"

int32_t redrawLock = 0;

cView::cView(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : originX(left), originY(top), extentX(right - left), extentY(bottom - top) {}
cView::~cView() = default;
void cView::draw() {}
uint16_t cView::execute() { return 0; }
void cView::getEvent(cEvent&) {}
void cView::handleEvent(cEvent&) {}
void cView::putEvent(cEvent) {}
void cView::setState(uint32_t, bool) {}
