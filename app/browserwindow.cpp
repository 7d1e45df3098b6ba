// cBrowserWindow: construction, the title bar, back, forward and navigate.
#include "app/browserwindow.h"

#include <cstring>

#include "app/application.h"
#include "app/commands.h"
#include "app/picturebutton.h"
#include "app/pageview.h"
#include "core/collection.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "html/htmldocument.h"
#include "html/htmlmeta.h"
#include "ui/constants.h"
#include "ui/imagebutton.h"
#include "ui/scrollbar.h"

// Shows one page at a time under a title bar and keeps a list of the pages visited, as its own
// copies of their names. Back, forward and navigate settle historyIndex first and then call
// showCurrent, which swaps the page view for a new one; reloadCurrent does the same with the index
// unchanged. Code that holds on to pageView must therefore read it again after any of these calls.
// The scroll bar is made before the page view, which takes it as an argument.
cBrowserWindow::cBrowserWindow(cRect rect, const char* firstPage)
    : cGroup(rect.left, rect.top, rect.right, rect.bottom) {
    options |= ofTransparent;
    backButton = pictureButton(0, 20, 39, 39, "IMAGES\\back.bmp", "IMAGES\\backa.bmp", cmBack, bfOpaque);
    insert(backButton);
    forwardButton =
        pictureButton(40, 20, 79, 39, "IMAGES\\forward.bmp", "IMAGES\\forwarda.bmp", cmForward, bfOpaque);
    insert(forwardButton);
    cScrollBar* bar = new cScrollBar(extentX - 4, 40, extentX, extentY);
    insert(bar);
    pageView = new cPageView(cRect(5, 40, extentX - 10, extentY - 5), firstPage, bar);
    insert(pageView);
    history = new cStringCollection(100, 100);
    history->insert(newString(firstPage));
    historyIndex = 0;
    barImage = new cImage("IMAGES\\bar.bmp");
}

cBrowserWindow::~cBrowserWindow() {
    delete barImage;
    barImage = nullptr;
    destroy(history);
    history = nullptr;
}

void cBrowserWindow::draw() {
    // The bar has two text rows of 20: a font 16 high starts at 2 for the title and at 22 for the
    // author. The text goes over the image, and the children are drawn last.
    drawImage(0, 0, 669, 39, barImage);
    const cFont* font = findFont("System", 16, 0);
    const int32_t h = font ? font->height : 0;
    const cHtmlDocument* doc = pageView ? pageView->document : nullptr;
    const char* title = doc && doc->title ? doc->title : "No title";
    writeText(45, (20 - h) / 2, title, font, accentColour);
    const char* author = nullptr;
    if (doc && doc->metas) {
        for (int32_t i = 0; i < doc->metas->count; ++i) {
            const cHtmlMeta* meta = doc->metas->at<cHtmlMeta>(i);
            if (!meta->metaName) continue;
            // The first author entry ends the search even if its content is null; the default then
            // steps in below.
            if (std::strcmp(meta->metaName, "author") == 0) {
                author = meta->metaContent;
                break;
            }
        }
    }
    if (!author) author = defaultAuthor;
    writeText(210, (20 - h) / 2 + 20, author, font, linkColour);
    cGroup::draw();
}

void cBrowserWindow::showCurrent() {
    // A new page takes the keyboard's focus off the contents' links too (the
    // new page view starts without one).
    if (application && application->contentsView) application->contentsView->setFocusIndex(-1);
    lockRedraw();
    pageView->openPage(history->at<char>(historyIndex));
    // openPage has replaced the view, so the pointer is taken anew from the head of the child
    // list. This counts on the new page view being there.
    pageView = static_cast<cPageView*>(first);
    unlockRedraw(this);
}

void cBrowserWindow::handleEvent(cEvent& event) {
    cGroup::handleEvent(event);
    if (event.what != evCommand) return;
    if (event.command == cmBack) {
        if (historyIndex > 0) {
            --historyIndex;
            showCurrent();
        }
        clearEvent(event);
    } else if (event.command == cmForward) {
        // With three pages, forward moves on from index 1 and stays put at 2; the command is used
        // up either way.
        if (historyIndex < history->count - 1) {
            ++historyIndex;
            showCurrent();
        }
        clearEvent(event);
    }
}

void cBrowserWindow::reloadCurrent() {
    // Read before showCurrent, which replaces the view this value is reached through.
    const int32_t scroll = pageView && pageView->scrollBar ? pageView->scrollBar->value : 0;
    showCurrent();
    if (pageView && pageView->scrollBar) pageView->scrollBar->setValue(scroll);
}

// With A, B, C in the history and A shown (index 0), going to D drops C, then B, and leaves A, D
// with index 1.
void cBrowserWindow::navigate(const char* name) {
    // The name may belong to the page that is about to go: keep a copy first.
    char* copy = newString(name);
    while (history->count - 1 > historyIndex) history->disposeAt(history->count - 1);
    history->insert(copy);
    historyIndex = history->count - 1;
    showCurrent();
}
