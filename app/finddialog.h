// The find dialog: a text field, "Find" and "Cancel"; then the hits as a page
// of links in the dialog, chosen with Up and Down and opened with Enter or a
// click in the hit's section, as a new history entry scrolled to the match.
// The dialog is an opaque panel inside the page view; Esc stops a search
// that runs.
#pragma once
#include <cstdint>
#include <string>

#include "app/pagesearch.h"
#include "graphics/rect.h"
#include "ui/dialog.h"

class cButton;
class cFindResultsView;
class cInputLine;
class cScrollBar;
class cReadingHost;
class cStaticText;
class cHtmlView;

// The longest query the field takes.
constexpr int32_t maxQueryLength = 60;
// The Find button's command, for the dialog.
constexpr uint16_t cmFindNow = 0x1010;
// The dialog's size where the page view has room for it.
constexpr int32_t findDialogWidth = 520, findDialogHeight = 380;

class cFindDialog : public cDialog {
public:
    cInputLine* field = nullptr;         // a child
    cStaticText* note = nullptr;         // a child: the hint, or "Not found"
    cScrollBar* resultsBar = nullptr;    // a child once there are hits
    cFindResultsView* results = nullptr; // a child once there are hits
    tFindResult found;
    int32_t chosen = -1;  // the hit to open when the dialog ends with cmOK

    explicit cFindDialog(cRect bounds);

    void draw() override;
    void handleEvent(cEvent& event) override;

    // Searches for the field's text: the hits, or "Not found".
    void find();
    // Ends the dialog to open hit i.
    void open(int32_t hit);

private:
    void setNote(const char* text);
    void showResults();
    void showField();
};

// The page of hits: the markup made in memory for the hits of a query.
std::string findResultsMarkup(const tFindResult& result, const std::string& query);

// Where the dialog stands in an application whose largest x and y are right
// and bottom: centred in the page view of a section (where that view would
// stand when the main menu is up), at most findDialogWidth x findDialogHeight
// and 10 pixels inside the view's edges.
cRect findDialogBounds(int32_t right, int32_t bottom);
// Asked between the pages of a search: true when Esc was pressed (it is
// taken), or Alt-X, which is kept for the dialog. Other keys wait as the
// next event.
bool stopKeyWaiting();
// Runs the dialog over the host's desktop and opens the hit it ends with.
void runFind(cReadingHost& host);
// Shows a hit: in its section (sectionOfPage, trying the open section first;
// the open one stays if it is the hit's), its page as a new history entry,
// with the line of the match at the top. result is the search that found it.
void openFindHit(cReadingHost& host, const tFindHit& hit, tFindResult& result);
// The document row at which line index line of the view's page begins.
int32_t lineTopOf(cHtmlView* view, int32_t line);
