// cPageView and cContentsView: the loading message around every page change.
#include "app/pageview.h"

#include "app/application.h"
#include "app/browserwindow.h"
#include "app/statusline.h"
#include "html/htmllink.h"
#include "ui/group.h"

namespace {

// Does nothing while there is no application or status line, so views can call it at any time.
void setStatus(const char* text) {
    if (application && application->statusLine) application->statusLine->setStatusText(text);
}

void setLoading(const char* name) {
    char message[statusMessageSize];
    loadingMessage(name, message);
    setStatus(message);
}

}  // namespace

cPageView::cPageView(cRect rect, const char* page, cScrollBar* aScrollBar) : cHtmlView(rect, page, aScrollBar) {
    eventMask = 0xFFFF;
    options |= ofTransparent;
    fillBackground = 0;
}

void cPageView::followLink(cHtmlLink* link) {
    // The view is replaced during navigate: only the link's own copy of the name is used after it.
    char* name = newString(link->href);
    setLoading(name);
    // Without a browser window as owner the link opens nothing, and only the status text changes.
    if (auto* window = dynamic_cast<cBrowserWindow*>(owner)) window->navigate(name);
    setStatus("Ready");
    freeString(name);
}

void cPageView::openPage(const char* name) {
    setLoading(name);
    // Bounds, owner and scroll bar are read while this view still exists, since its replacement
    // takes them over. destroy(this) comes after the last use of a member, and setStatus needs
    // none.
    const cRect bounds = getBounds();
    cGroup* group = owner;
    cPageView* view = new cPageView(bounds, name, scrollBar);
    if (group) group->insert(view);
    destroy(this);
    setStatus("Ready");
}

// The page name is copied into the member, so the caller's string need not outlive the view. No
// scroll bar is passed on.
cContentsView::cContentsView(cRect rect, const char* page, cBrowserWindow* aBrowser)
    : cHtmlView(rect, page, nullptr), browser(aBrowser), page(page) {
    eventMask = 0xFFFF;
    options |= ofTransparent;
    fillBackground = 0;
}

// The target opens in the browser window, and this view keeps showing its contents page.
void cContentsView::followLink(cHtmlLink* link) {
    if (browser && link) browser->navigate(link->href);
}

void cContentsView::openPage(const char* name) {
    if (browser) browser->navigate(name);
}
