// cApplication: construction, the two screens, the keys and the commands.
#include "app/application.h"

#include "app/applicationhost.h"
#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/picturebutton.h"
#include "app/music.h"
#include "app/pageview.h"
#include "app/readingfeatures.h"
#include "app/startup.h"
#include "app/statusline.h"
#include "core/collection.h"
#include "graphics/display.h"
#include "graphics/image.h"
#include "ui/constants.h"
#include "ui/imagebutton.h"

// Lays out the application's two screens, the main menu and an open section, and swaps them by
// destroying one set of child views and building the other. Events pass the reading features and
// the children first; keys and mouse button 2 that are left over become commands sent back to the
// application, which open a section, close it or start music. menuShown tells which screen is up
// and has to change together with the child pointers. buildMainMenu works through the global
// application and does nothing until that is set.
cApplication* application = nullptr;
bool menuShown = true;

namespace {

struct tMenuButton {
    int32_t top;
    const char* normal;
    const char* highlight;
    uint16_t command;
};

// Each button reaches 19 rows below its top, so the last one ends at 120 + 19 = 139, the panel's
// own bottom; a sixth entry needs a taller panel.
constexpr tMenuButton menuButtons[] = {
    {0, "IMAGES\\but1p.bmp", "IMAGES\\but1a.bmp", cmEditor},
    {30, "IMAGES\\but2p.bmp", "IMAGES\\but2a.bmp", cmArticles},
    {60, "IMAGES\\but3p.bmp", "IMAGES\\but3a.bmp", cmIviews},
    {90, "IMAGES\\but4p.bmp", "IMAGES\\but4a.bmp", cmChartz},
    {120, "IMAGES\\but5p.bmp", "IMAGES\\but5a.bmp", cmQuit},
};

}  // namespace

void cMenuPanel::draw() {
    fillRect(0, 0, extentX, extentY, panelColour);
    cGroup::draw();
}

cApplication::cApplication() {
    const int32_t r = extentX;
    const int32_t b = extentY;
    lockRedraw();
    statusLine = new cStatusLine(cRect(0, b - 24, r, b));
    insert(statusLine);
    players = new cCollection(5, 5);
    // The order counts: key 1 plays index 0 and key 2 plays index 1.
    players->insert(new cMusicPlayer(issueFile("kelmo#1.it").c_str()));
    players->insert(new cMusicPlayer(issueFile("kelmo#2.it").c_str()));
    if (players->count > 0) players->at<cMusicPlayer>(0)->startMusic();
    unlockRedraw(this);
}

cApplication::~cApplication() {
    // The players are not in the list of child views, so they are released by hand.
    destroy(players);
    players = nullptr;
}

void cApplication::draw() {
    // Half the difference goes to each side: an image 800 wide on a screen 1024 wide starts at
    // 112. A larger image gets a negative start and loses the same amount at both edges.
    if (desktopImage)
        desktopImage->draw((screenWidth() - desktopImage->width) / 2, (screenHeight() - desktopImage->height) / 2);
    cGroup::draw();
}

void buildMainMenu() {
    cApplication* app = application;
    if (!app) return;
    const int32_t r = app->extentX;
    cMenuPanel* panel = new cMenuPanel(r - 120, 0, r - 10, 139);
    panel->options |= ofCentreY;
    app->menuPanel = panel;
    for (const tMenuButton& m : menuButtons)
        panel->insert(pictureButton(0, m.top, 109, m.top + 19, m.normal, m.highlight, m.command, bfToDesktop));
    app->insert(panel);
}

void cApplication::openSection(const char* contentsPage, const char* firstPage) {
    const int32_t r = extentX;
    const int32_t b = extentY;
    lockRedraw();
    destroy(menuPanel);
    menuPanel = nullptr;
    cBrowserWindow* browser = new cBrowserWindow(cRect(0, 0, r - 130, b - 25), firstPage);
    insert(browser);
    // The browser has to exist first, since the contents view takes a pointer to it; returnToMenu
    // finds the browser again through that pointer.
    contentsView = new cContentsView(cRect(r - 120, 10, r - 10, b - 70), contentsPage, browser);
    insert(contentsView);
    toMainButton = pictureButton(r - 101, b - 74, r - 30, b - 40, "IMAGES\\tomain.bmp", "IMAGES\\tomaina.bmp",
                                 cmToMain, bfOpaque);
    insert(toMainButton);
    unlockRedraw(this);
    menuShown = false;
}

void cApplication::returnToMenu() {
    // On the menu contentsView is null, and the steps below would follow it.
    if (menuShown) return;
    statusLine->setStatusText("Ready");
    lockRedraw();
    destroy(toMainButton);
    toMainButton = nullptr;
    // No member of the application holds the browser, so its pointer is fetched before the
    // contents view that keeps it is gone.
    cBrowserWindow* browser = contentsView->browser;
    destroy(contentsView);
    contentsView = nullptr;
    destroy(browser);
    buildMainMenu();
    unlockRedraw(this);
    menuShown = true;
}

void cApplication::handleEvent(cEvent& event) {
    // The reading features see the event as it comes and what the children leave of it.
    cApplicationHost host(*this);
    readingEventArrives(host, event);
    cDesktop::handleEvent(event);
    handleReadingEvent(host, event);
    if (event.what == evMouseUp && event.button == 2) {
        message(this, evCommand, cmToMain, nullptr);
        clearEvent(event);
    }
    if (event.what == evKeyDown) {
        // Zero means that no key matched; the commands set below are all above 0x1000.
        uint16_t command = 0;
        switch (event.charCode) {
        case '1': command = cmMusic1; break;
        case '2': command = cmMusic2; break;
        case 'N':
        case 'n': command = cmCredits; break;
        default: break;
        }
        if (command) {
            message(this, evCommand, command, nullptr);
            clearEvent(event);
        }
    }
    if (event.what != evCommand) return;
    if (const tSection* s = findSection(event.command)) {
        openSection(s->contentsPage, s->firstPage);
        clearEvent(event);
        event.setInfo(nullptr);
        return;
    }
    switch (event.command) {
    case cmCredits:
        showCredits();
        clearEvent(event);
        break;
    case cmToMain:
        if (!menuShown) returnToMenu();
        clearEvent(event);
        event.setInfo(nullptr);
        break;
    case cmMusic1:
        if (players && players->count >= 1) players->at<cMusicPlayer>(0)->startMusic();
        clearEvent(event);
        break;
    case cmMusic2:
        if (players && players->count >= 2) players->at<cMusicPlayer>(1)->startMusic();
        clearEvent(event);
        break;
    default:
        break;
    }
}
