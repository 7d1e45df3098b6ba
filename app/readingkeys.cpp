// The reading keys, turned into the scroll bar's moves and the browser's commands.
#include "app/readingkeys.h"

#include <vector>

#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/pageview.h"
#include "app/readinghost.h"
#include "html/htmlview.h"
#include "ui/event.h"
#include "ui/scrollbar.h"

namespace {

constexpr uint8_t charBackspace = 8;
constexpr uint8_t charTab = 9;
constexpr uint8_t charEnter = 13;

cBrowserWindow* openBrowser(cReadingHost& host) {
    cContentsView* contents = host.shownContents();
    return contents ? contents->browser : nullptr;
}

// The page's scroll bar takes a key as if the reader had pressed it.
void scrollKey(cScrollBar* bar, uint16_t keyCode) {
    cEvent key;
    key.what = evKeyDown;
    key.keyCode = keyCode;
    bar->handleEvent(key);
}

// A link that Tab can reach: every link of the page, which scrolls to it,
// and the shown ones of the contents, which does not scroll.
struct tTabStop {
    cHtmlView* view;
    int32_t index;
};

std::vector<tTabStop> tabStops(cHtmlView* const (&views)[2]) {
    std::vector<tTabStop> stops;
    for (cHtmlView* v : views) {
        if (!v) continue;
        for (int32_t i = 0; i < static_cast<int32_t>(v->links().size()); ++i)
            if (v->scrollBar || v->linkShown(i)) stops.push_back({v, i});
    }
    return stops;
}

// Tab and Shift-Tab move the keyboard's focus through the page's links and
// then the contents' ones, round and round; Enter follows the focused link
// as a click on it would. False when the key is none of them.
bool linkKey(cHtmlView* contents, cBrowserWindow* browser, const cEvent& event) {
    cHtmlView* const views[2] = {browser->pageView, contents};
    if (event.charCode == charEnter) {
        for (cHtmlView* v : views) {
            if (!v || !v->focusedLink()) continue;
            // The view may be gone after this call: nothing below touches it.
            v->followLink(v->focusedLink());
            return true;
        }
        return false;
    }
    const bool forward = event.charCode == charTab;
    if (!forward && event.keyCode != kbShiftTab) return false;
    const std::vector<tTabStop> stops = tabStops(views);
    if (stops.empty()) return true;
    const auto total = static_cast<int32_t>(stops.size());
    int32_t current = -1;
    for (int32_t i = 0; i < total; ++i)
        if (stops[i].view->focusIndex() == stops[i].index) current = i;
    const int32_t next = current < 0 ? (forward ? 0 : total - 1) : (current + (forward ? 1 : total - 1)) % total;
    // The old frame goes before the new one is drawn.
    for (cHtmlView* v : views)
        if (v && v != stops[next].view) v->setFocusIndex(-1);
    stops[next].view->setFocusIndex(stops[next].index);
    return true;
}

}  // namespace

bool sectionKey(cReadingHost& host, const cEvent& event) {
    cBrowserWindow* browser = openBrowser(host);
    if (!browser) return false;
    if (linkKey(host.shownContents(), browser, event)) return true;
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

void clearLinkFocus(cReadingHost& host) {
    cBrowserWindow* browser = openBrowser(host);
    if (!browser) return;
    if (browser->pageView) browser->pageView->setFocusIndex(-1);
    host.shownContents()->setFocusIndex(-1);
}
