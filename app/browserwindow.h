// cBrowserWindow: the title bar with the page's title and author, back and
// forward, the page with its slim scroll bar, and the history of pages visited.
#pragma once
#include <cstdint>

#include "graphics/rect.h"
#include "ui/group.h"

class cImage;
class cImageButton;
class cPageView;
class cStringCollection;

class cBrowserWindow : public cGroup {
public:
    cPageView* pageView = nullptr;        // a child
    cImageButton* backButton = nullptr;    // a child
    cImageButton* forwardButton = nullptr; // a child
    cImage* barImage = nullptr;            // owned
    int32_t historyIndex = 0;
    cStringCollection* history = nullptr;  // owned; oldest first

    cBrowserWindow(cRect rect, const char* firstPage);
    ~cBrowserWindow() override;

    void draw() override;
    void handleEvent(cEvent& event) override;
    // Shows name as a new history entry; the pages ahead of the current one are forgotten.
    void navigate(const char* name);
    // Shows the current history entry again, read anew from the archive, at
    // the same scroll position (as far as the page now reaches); the history stays.
    void reloadCurrent();

private:
    // Shows the history entry at historyIndex in a new page view.
    void showCurrent();
};

// The author line when a page names none.
constexpr const char* defaultAuthor = "Ferravox group";
