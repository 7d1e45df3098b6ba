// The find dialog, its page of hits, and opening a hit in its section.
#include "app/finddialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/browserwindow.h"
#include "app/continuestate.h"
#include "app/pageview.h"
#include "app/readinghost.h"
#include "app/sections.h"
#include "core/collection.h"
#include "core/stream.h"
#include "html/htmldocument.h"
#include "html/htmlelement.h"
#include "html/htmlline.h"
#include "html/htmllink.h"
#include "html/htmlview.h"
#include "ui/button.h"
#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/event.h"
#include "ui/inputline.h"
#include "ui/scrollbar.h"
#include "ui/statictext.h"

namespace {

constexpr uint8_t charEnter = 13;
constexpr uint8_t charEsc = 27;
constexpr uint8_t charCtrlF = 6;

constexpr const char* hintText = "Words to find in every page of the issue";
constexpr const char* resultsName = "search results";

// The hit a link of the results page stands for: its target ends in "#N".
int32_t hitOfLink(const cHtmlLink* link) {
    if (!link || !link->href) return -1;
    const char* mark = std::strrchr(link->href, '#');
    if (!mark || !mark[1]) return -1;
    char* end = nullptr;
    const long n = std::strtol(mark + 1, &end, 10);
    if (*end != '\0' || n < 0 || n > 0x7FFFFFFF) return -1;
    return static_cast<int32_t>(n);
}

// Text that goes into the markup as it stands: no tag may begin or end in it.
std::string plain(const std::string& text) {
    std::string out;
    for (char c : text) out += (c == '<' || c == '>') ? ' ' : c;
    return out;
}

}  // namespace

bool stopKeyWaiting() {
    cDesktop* desktop = theDesktop();
    if (!desktop) return false;
    cEvent& pending = desktop->pendingEvent;
    // The keyboard is read only where the key can be kept as the next event:
    // a key typed ahead reaches the dialog as it would have. A mouse move
    // may give way to it (the pointer's place is read again anyway).
    if (pending.what == evNothing || pending.what == evMouseMove) {
        cEvent key;
        pollKeyboard(key);
        if (key.what == evKeyDown) pending = key;
    }
    if (pending.what != evKeyDown) return false;
    if (pending.charCode == charEsc) {
        clearEvent(pending);
        return true;
    }
    // Alt-X (or the window closed) ends the run: the search first.
    return pending.keyCode == kbAltX;
}

// The hits as a page: Up and Down choose one (framed in the accent colour),
// a click on one opens it.
class cFindResultsView : public cHtmlView {
public:
    cFindDialog* dialog = nullptr;
    int32_t selected = 0;
    int32_t hitCount = 0;
    std::vector<int32_t> firstLine, lastLine;  // per hit: the lines of the page it covers

    cFindResultsView(cRect bounds, cHtmlDocument* page, cScrollBar* bar, cFindDialog* aDialog, int32_t hits)
        : cHtmlView(bounds, page, bar), dialog(aDialog), hitCount(hits) {
        eventMask = 0xFFFF;
        options |= ofTransparent;
        fillBackground = 0;
        firstLine.assign(static_cast<size_t>(hits), -1);
        lastLine.assign(static_cast<size_t>(hits), -1);
        const int32_t n = document->lines ? document->lines->count : 0;
        for (int32_t i = 0; i < n; ++i) {
            cHtmlLine* line = document->lines->at<cHtmlLine>(i);
            for (int32_t k = 0; line->elements && k < line->elements->count; ++k) {
                const int32_t hit = hitOfLink(line->elements->at<cHtmlElement>(k)->link);
                if (hit < 0 || hit >= hits) continue;
                if (firstLine[hit] < 0) firstLine[hit] = i;
                // The excerpt below the title belongs to the hit as well.
                lastLine[hit] = std::min(i + 1, n - 1);
                break;
            }
        }
    }

    // The hit's rows in document rows, or false when it has none.
    bool hitSpan(int32_t hit, int32_t& top, int32_t& bottom) {
        if (hit < 0 || hit >= hitCount || firstLine[hit] < 0) return false;
        const std::vector<cHtmlRow> first = lineRows(firstLine[hit]);
        const std::vector<cHtmlRow> last = lineRows(lastLine[hit]);
        if (first.empty() || last.empty()) return false;
        top = first.front().top;
        bottom = last.back().top + last.back().height - 1;
        return true;
    }

    void draw() override {
        cHtmlView::draw();
        int32_t top, bottom;
        if (hitSpan(selected, top, bottom))
            frameRect(0, top - scrollY - 1, extentX, bottom - scrollY + 1, accentColour);
    }

    void choose(int32_t hit) {
        selected = std::clamp(hit, 0, std::max(0, hitCount - 1));
        int32_t top, bottom;
        if (scrollBar && hitSpan(selected, top, bottom)) {
            if (top - 1 < scrollY)
                scrollBar->setValue(top - 1);
            else if (bottom + 1 > scrollY + extentY)
                scrollBar->setValue(bottom + 1 - extentY);
        }
        drawView();
    }

    void handleEvent(cEvent& event) override {
        if (event.what == evKeyDown && (event.keyCode == kbUp || event.keyCode == kbDown)) {
            choose(selected + (event.keyCode == kbUp ? -1 : 1));
            clearEvent(event);
            return;
        }
        cHtmlView::handleEvent(event);
    }

    void followLink(cHtmlLink* link) override {
        const int32_t hit = hitOfLink(link);
        if (hit >= 0 && hit < hitCount) dialog->open(hit);
    }

    void openPage(const char*) override {}
};

std::string findResultsMarkup(const tFindResult& result, const std::string& query) {
    std::string page = "<title>Find</title>\n<body link=\"#FFC800\">\n<font color=\"#FFFFFF\">";
    const size_t n = result.hits.size();
    if (result.stopped)
        page += "Search stopped: " + std::to_string(n) + (n == 1 ? " hit" : " hits") + " so far for";
    else if (result.more)
        page += "More than " + std::to_string(n) + " hits; the first " + std::to_string(n) + " for";
    else
        page += std::to_string(n) + (n == 1 ? " hit" : " hits") + " for";
    page += " \"" + plain(query) + "\":</font><br>\n";
    for (size_t i = 0; i < n; ++i) {
        const tFindHit& hit = result.hits[i];
        page += "<a href=\"#" + std::to_string(i) + "\">" + plain(hit.title) + "</a><br>\n";
        page += "<font color=\"#FFFFFF\">" + plain(hit.excerpt) + "</font><br>\n";
    }
    return page;
}

cFindDialog::cFindDialog(cRect bounds) : cDialog(bounds.left, bounds.top, bounds.right, bounds.bottom, "Find") {
    // Unlike the other windows the dialog is not glass: it paints itself whole.
    options &= ~ofTransparent;
    cButton* findButton = new cButton(extentX - 220, extentY - 30, extentX - 120, extentY - 10, "Find", cmFindNow, 0);
    insert(findButton);
    cButton* cancel = new cButton(extentX - 110, extentY - 30, extentX - 10, extentY - 10, "Cancel", cmCancel, 0);
    insert(cancel);
    note = new cStaticText(10, 70, extentX - 10, 110, hintText);
    // The note changes: the dialog's panel is laid anew under it each time.
    note->options |= ofTransparent;
    insert(note);
    field = new cInputLine(10, 35, extentX - 10, 59, maxQueryLength);
    insert(field);
}

void cFindDialog::draw() {
    // The window's tint laid over black: the colour of the glass, opaque, so
    // that no page shows through the hits.
    fillRect(0, 0, extentX, extentY, blackColour);
    cDialog::draw();
}

void cFindDialog::setNote(const char* text) {
    freeString(note->text);
    note->text = newString(text);
    note->drawView();
}

void cFindDialog::find() {
    const std::string query = field->text();
    if (normalizeQuery(query).empty()) {
        setNote(hintText);
        return;
    }
    // A large issue takes a moment: the reader sees that something happens.
    setNote("Finding... (Esc stops)");
    found = searchIssue(query, maxFindHits, [] { return stopKeyWaiting(); });
    if (found.hits.empty()) {
        setNote(found.stopped ? "Search stopped: nothing found so far" : "Not found");
        return;
    }
    showResults();
}

void cFindDialog::showResults() {
    const std::string markup = findResultsMarkup(found, field->text());
    cMemoryStream* stream = new cMemoryStream(0, 0x1000);
    stream->write(markup.data(), static_cast<uint32_t>(markup.size()));
    stream->seek(0);
    cHtmlDocument* page = new cHtmlDocument(resultsName, stream);
    lockRedraw();
    field->hide();
    note->hide();
    resultsBar = new cScrollBar(extentX - 14, 30, extentX - 10, extentY - 40);
    insert(resultsBar);
    results = new cFindResultsView(cRect(10, 30, extentX - 20, extentY - 40), page, resultsBar, this,
                                   static_cast<int32_t>(found.hits.size()));
    insert(results);
    unlockRedraw(this);
}

void cFindDialog::showField() {
    lockRedraw();
    destroy(results);
    results = nullptr;
    destroy(resultsBar);
    resultsBar = nullptr;
    field->setState(sfVisible, true);
    note->setState(sfVisible, true);
    setNote(hintText);
    unlockRedraw(this);
}

void cFindDialog::open(int32_t hit) {
    if (hit < 0 || hit >= static_cast<int32_t>(found.hits.size())) return;
    chosen = hit;
    endModal(cmOK);
}

void cFindDialog::handleEvent(cEvent& event) {
    cDialog::handleEvent(event);
    if (event.what == evKeyDown) {
        if (event.charCode == charEnter) {
            if (results)
                open(results->selected);
            else
                find();
            clearEvent(event);
        } else if (event.charCode == charEsc) {
            endModal(cmCancel);
            clearEvent(event);
        } else if (event.keyCode == kbAltX) {
            // Alt-X (and the window's close request) ends the run from here
            // too: the dialog closes and the key goes on to the desktop.
            endModal(cmCancel);
            putEvent(event);
            clearEvent(event);
        } else if (event.keyCode == kbF3 || event.charCode == charCtrlF) {
            // Already finding: the keys that opened the dialog do nothing in it.
            clearEvent(event);
        }
    } else if (event.what == evCommand && event.command == cmFindNow) {
        if (results)
            showField();
        else
            find();
        clearEvent(event);
    }
}

int32_t lineTopOf(cHtmlView* view, int32_t line) {
    // findLine answers for a row; the first row whose line is at least `line`
    // is found by halving, and its line's top is the answer.
    int32_t lo = 0;
    int32_t hi = view->documentHeight();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        int32_t l, t;
        view->findLine(mid, l, t);
        if (l >= 0 && l < line)
            lo = mid + 1;
        else
            hi = mid;
    }
    int32_t l, t;
    view->findLine(lo, l, t);
    return l >= 0 ? t : lo;
}

cRect findDialogBounds(int32_t right, int32_t bottom) {
    // The page view of a section: the browser's (0, 0, right - 130, bottom -
    // 25) less its title bar, its margin and its scroll bar.
    const cRect page(5, 40, right - 140, bottom - 30);
    constexpr int32_t margin = 10;
    const int32_t width = std::min<int32_t>(findDialogWidth, page.right - page.left + 1 - 2 * margin);
    const int32_t height = std::min<int32_t>(findDialogHeight, page.bottom - page.top + 1 - 2 * margin);
    const int32_t left = page.left + (page.right - page.left + 1 - width) / 2;
    const int32_t top = page.top + (page.bottom - page.top + 1 - height) / 2;
    return cRect(left, top, left + width - 1, top + height - 1);
}

void openFindHit(cReadingHost& host, const tFindHit& hit, tFindResult& result) {
    const uint16_t openSection = host.shownContents() ? shownSection : 0;
    const uint16_t command = sectionOfPage(result.members, result.links, hit.page.c_str(), openSection);
    const tSection* section = findSection(command);
    if (!section) return;
    lockRedraw();
    if (!host.shownContents()) {
        host.openSection(section->contentsPage, section->firstPage);
        shownSection = command;
    } else if (shownSection != command) {
        // Another section: its contents page comes, the reader's history stays.
        tReadingState state;
        if (captureReadingState(host, state)) {
            state.section = command;
            showReadingState(host, state);
        }
    }
    cContentsView* contents = host.shownContents();
    if (contents && contents->browser) {
        cBrowserWindow* browser = contents->browser;
        browser->navigate(hit.page.c_str());
        cPageView* view = browser->pageView;
        if (view && view->scrollBar) view->scrollBar->setValue(lineTopOf(view, hit.line));
    }
    unlockRedraw(&host.desktop());
}

void runFind(cReadingHost& host) {
    cDesktop& desktop = host.desktop();
    cFindDialog* dialog = new cFindDialog(findDialogBounds(desktop.extentX, desktop.extentY));
    desktop.insert(dialog);
    const uint16_t result = dialog->execute();
    const bool go = result == cmOK && dialog->chosen >= 0;
    tFindHit hit;
    tFindResult found;
    if (go) {
        hit = dialog->found.hits[static_cast<size_t>(dialog->chosen)];
        found = std::move(dialog->found);
    }
    destroy(dialog);
    if (go) openFindHit(host, hit, found);
}
