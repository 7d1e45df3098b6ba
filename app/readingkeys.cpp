// The reading keys, turned into the scroll bar's moves and the browser's commands.
#include "app/readingkeys.h"

#include "app/application.h"
#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/continuestate.h"
#include "app/finddialog.h"
#include "app/pageview.h"
#include "app/statusline.h"
#include "ui/event.h"
#include "ui/scrollbar.h"

namespace {

constexpr uint8_t charBackspace = 8;
constexpr uint8_t charCtrlF = 6;

cBrowserWindow* openBrowser(cApplication& app) {
    if (menuShown || !app.contentsView) return nullptr;
    return app.contentsView->browser;
}

// The page's scroll bar takes a key as if the reader had pressed it.
void scrollKey(cScrollBar* bar, uint16_t keyCode) {
    cEvent key;
    key.what = evKeyDown;
    key.keyCode = keyCode;
    bar->handleEvent(key);
}

// A key of a section; false when it is none of them.
bool sectionKey(cApplication& app, const cEvent& event) {
    cBrowserWindow* browser = openBrowser(app);
    if (!browser) return false;
    cScrollBar* bar = browser->pageView ? browser->pageView->scrollBar : nullptr;
    const uint16_t code = event.keyCode;
    const uint8_t ch = event.charCode;
    uint16_t command = 0;
    if (ch == charBackspace || code == kbAltLeft)
        command = cmBack;
    else if (code == kbAltRight)
        command = cmForward;
    if (command) {
        // The same command the buttons send, so the history rules are theirs.
        message(browser, evCommand, command, nullptr);
        return true;
    }
    if (!bar) return false;
    if (code == kbHome)
        bar->setValue(bar->minValue);
    else if (code == kbEnd)
        bar->setValue(bar->maxValue);
    else if (ch == ' ')
        scrollKey(bar, kbPgDn);
    else if (code == kbShiftSpace)
        scrollKey(bar, kbPgUp);
    else
        return false;
    return true;
}

}  // namespace

void handleReadingEvent(cApplication& app, cEvent& event) {
    if (event.what == evCommand) {
        noteReadingCommand(app, event.command);
        return;
    }
    if (event.what != evKeyDown) return;
    if (event.keyCode == kbF3 || event.charCode == charCtrlF) {
        clearEvent(event);
        runFind(app);
        return;
    }
    if (menuShown && (event.charCode == 'c' || event.charCode == 'C')) {
        clearEvent(event);
        if (!continueReading(app) && app.statusLine) app.statusLine->showBriefly("Nothing to continue", 2000);
        return;
    }
    if (sectionKey(app, event)) clearEvent(event);
}
