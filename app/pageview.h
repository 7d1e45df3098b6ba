// cPageView and cContentsView: the page inside the browser window, and the
// section's contents page whose links open in the browser window.
#pragma once
#include <string>

#include "html/htmlview.h"

class cBrowserWindow;

class cPageView : public cHtmlView {
public:
    cPageView(cRect rect, const char* page, cScrollBar* scrollBar);

    void followLink(cHtmlLink* link) override;
    void openPage(const char* name) override;
};

class cContentsView : public cHtmlView {
public:
    cBrowserWindow* browser = nullptr;  // not owned
    std::string page;                   // the page it shows, to be read again

    cContentsView(cRect rect, const char* page, cBrowserWindow* browser);

    void followLink(cHtmlLink* link) override;
    void openPage(const char* name) override;
};
