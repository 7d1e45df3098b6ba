// cDesktop: the root group over the whole screen, the source of every event,
// the runner of background work, and Alt-X; uiFont for the controls.
#pragma once
#include <cstdint>

#include "core/collection.h"
#include "ui/group.h"

struct cFont;

// "Sans Serif" 11 bold, looked up when the desktop is built; none if missing.
extern cFont* uiFont;

class cDesktop;

// The one desktop, or none before it is built and after it is destroyed; the
// desktop sets itself when it is built and clears itself when destroyed.
cDesktop* theDesktop();
void setTheDesktop(cDesktop* desktop);
// Objects whose idle() the desktop runs between events (the clock and the
// timer put themselves in and take themselves out). Without a desktop they
// do nothing.
void registerIdle(cObject* object);
void unregisterIdle(cObject* object);

class cDesktop : public cGroup {
public:
    cEvent pendingEvent;                // put back for the next getEvent; evNothing when empty
    cCollection* idleList = nullptr;    // objects that want background work; not owned

    cDesktop();
    ~cDesktop() override;

    void getEvent(cEvent& event) override;
    void handleEvent(cEvent& event) override;
    void putEvent(cEvent event) override;
    // Slot 8.
    virtual void runIdle();
};
