// cView: geometry, painting and presenting, state travel and the modal loop.
#include "ui/view.h"

#include "graphics/display.h"
#include "ui/desktop.h"
#include "ui/group.h"

int32_t redrawLock = 0;

cView::cView(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : originX(left), originY(top), extentX(right - left), extentY(bottom - top) {}

cView::~cView() {
    if (state & sfVisible) hide();
    if (state & sfSelected) setState(sfSelected, false);
    if (owner) owner->remove(this);
    // A group may have taken this view as its current without holding it
    // (a focus broadcast adopts any view); none of them may keep it.
    cGroup::forgetCurrent(this);
}

void cView::draw() {}

uint16_t cView::execute() {
    state |= sfModal;
    endState = 0;
    // One record for the whole loop: a class leaves the fields it does not use as they were.
    cEvent event;
    do {
        getEvent(event);
        handleEvent(event);
    } while (endState == 0);
    state &= ~sfModal;
    return endState;
}

void cView::getEvent(cEvent& event) {
    if (owner) owner->getEvent(event);
}

void cView::handleEvent(cEvent&) {}

void cView::putEvent(cEvent event) {
    if (owner) owner->putEvent(event);
}

void cView::setState(uint32_t bits, bool enable) {
    if (enable ? (state & bits) != 0 : (state & bits) == 0) return;
    if (enable) {
        state |= bits;
        if (bits & sfVisible) drawView();
        if (bits & sfSelected) {
            if (owner && (owner->state & sfFocused)) {
                // The focus broadcast makes the desktop (or the group) take this view as current.
                setState(sfFocused, true);
            } else {
                if (owner) owner->current = this;
                drawView();
            }
        }
        if (bits & sfFocused) {
            if (theDesktop()) message(theDesktop(), evBroadcast, cmFocused, this);
            drawView();
        }
    } else {
        state &= ~bits;
        if (bits & sfVisible) drawView();
        if (bits & sfSelected) {
            if (state & sfFocused) {
                // The unfocus broadcast makes the desktop pick the next view; no repaint here.
                setState(sfFocused, false);
            } else {
                if (owner) {
                    cView* n = owner->findNext(this, true);
                    owner->current = n == this ? nullptr : n;
                }
                drawView();
            }
        }
        if ((bits & sfFocused) && theDesktop()) message(theDesktop(), evBroadcast, cmUnfocused, this);
    }
}

void cView::drawView() {
    if (redrawLock > 0) return;
    if ((state & sfVisible) && !(options & ofTransparent)) {
        draw();
        presentRect(extentToScreen(getExtent()));
    } else if (owner && (owner->state & sfVisible)) {
        owner->drawView();
    }
}

void cView::endModal(uint16_t result) { endState = result; }

void cView::hide() {
    if (state & sfVisible) setState(sfVisible, false);
}

cRect cView::getBounds() const { return cRect(originX, originY, originX + extentX, originY + extentY); }

cRect cView::getExtent() const { return cRect(0, 0, extentX, extentY); }

cPoint cView::makeLocal(cPoint point) const {
    for (const cView* v = this; v; v = v->owner) {
        point.x -= v->originX;
        point.y -= v->originY;
    }
    return point;
}

cRect cView::extentToScreen(cRect rect) const {
    for (const cView* v = this; v; v = v->owner) {
        if (rect.left < 0) rect.left = 0;
        if (rect.top < 0) rect.top = 0;
        if (rect.right > v->extentX) rect.right = v->extentX;
        if (rect.bottom > v->extentY) rect.bottom = v->extentY;
        rect.left += v->originX;
        rect.right += v->originX;
        rect.top += v->originY;
        rect.bottom += v->originY;
    }
    return rect;
}

bool cView::containsPoint(cPoint point) const {
    cPoint p = makeLocal(point);
    return p.x >= 0 && p.y >= 0 && p.x <= extentX && p.y <= extentY;
}

void lockRedraw() { ++redrawLock; }

void unlockRedraw(cView* view) {
    --redrawLock;
    if (redrawLock <= 0 && view) view->drawView();
}
