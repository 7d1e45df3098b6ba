// cDesktop: event source (put-back event, keys, mouse), idle objects, quit.
#include "ui/desktop.h"

#include "core/collection.h"
#include "graphics/display.h"
#include "graphics/font.h"

cFont* uiFont = nullptr;

namespace {
cDesktop* desktopView = nullptr;
}

cDesktop* theDesktop() { return desktopView; }
void setTheDesktop(cDesktop* desktop) { desktopView = desktop; }

void registerIdle(cObject* object) {
    if (cDesktop* desktop = theDesktop()) desktop->idleList->insert(object);
}

void unregisterIdle(cObject* object) {
    cDesktop* desktop = theDesktop();
    if (!desktop) return;
    const int32_t i = desktop->idleList->indexOf(object);
    if (i >= 0) desktop->idleList->removeAt(i);
}


cDesktop::cDesktop() : cGroup(0, 0, screenWidth() - 1, screenHeight() - 1) {
    setTheDesktop(this);
    state = sfSelected | sfFocused | sfVisible;
    uiFont = findFont("Sans Serif", 11, fsBold);
    idleList = new cCollection(5, 5);
}

cDesktop::~cDesktop() {
    destroyChildren();
    setTheDesktop(nullptr);
    // The fonts may go before the next desktop comes.
    uiFont = nullptr;
    // The list does not own its objects: any still registered stay alive.
    idleList->count = 0;
    destroy(idleList);
    idleList = nullptr;
}

void cDesktop::getEvent(cEvent& event) {
    event = pendingEvent;
    pendingEvent.what = evNothing;
    if (event.what == evNothing) pollKeyboard(event);
    if (event.what == evNothing) pollMouse(event);
    runIdle();
}

// Input that arrives while the idle objects run waits in pendingEvent for the
// next pass; the objects learn that it is waiting and pace themselves.
void cDesktop::runIdle() {
    cEvent e;
    for (int32_t i = 0; i < idleList->count; ++i) {
        if (e.what == evNothing) {
            pollKeyboard(e);
            if (e.what == evNothing) pollMouse(e);
        }
        idleList->at<cObject>(i)->idleTick(e.what != evNothing);
    }
    putEvent(e);
}

void cDesktop::putEvent(cEvent event) { pendingEvent = event; }

void cDesktop::handleEvent(cEvent& event) {
    cGroup::handleEvent(event);
    if (event.what == evKeyDown && event.keyCode == kbAltX) {
        message(this, evCommand, cmQuit, nullptr);
        clearEvent(event);
    }
    if (event.what == evCommand && event.command == cmQuit) {
        endModal(cmQuit);
        clearEvent(event);
    }
}
