// The application's side of the reading features' calls.
#include "app/applicationhost.h"

#include "app/application.h"
#include "app/statusline.h"

// Passes the reading features' requests on to the application. The contents view counts as shown
// only while menuShown is false, so a null answer means the menu is up.
cContentsView* cApplicationHost::shownContents() { return menuShown ? nullptr : app.contentsView; }

void cApplicationHost::openSection(const char* contentsPage, const char* firstPage) {
    app.openSection(contentsPage, firstPage);
}

void cApplicationHost::returnToMenu() { app.returnToMenu(); }

void cApplicationHost::showStatusBriefly(const char* text, uint32_t ms) {
    if (app.statusLine) app.statusLine->showBriefly(text, ms);
}

cDesktop& cApplicationHost::desktop() { return app; }
