// The find dialog, its page of hits, and opening a hit in its section.
#include "app/finddialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/browserwindow.h"
#include "app/continuestate.h"
#include "app/pageview.h"
#include "core/collection.h"
#include "core/stream.h"
#include "html/htmldocument.h"
#include "html/htmlelement.h"
#include "html/htmlline.h"
#include "html/htmllink.h"
#include "html/htmlview.h"
#include "ui/button.h"
#include "ui/constants.h"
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
    if (result.more)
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
    cButton* findButton = new cButton(extentX - 220, extentY - 30, extentX - 120, extentY - 10, "Find", cmFindNow, 0);
    insert(findButton);
    cButton* cancel = new cButton(extentX - 110, extentY - 30, extentX - 10, extentY - 10, "Cancel", cmCancel, 0);
    insert(cancel);
    note = new cStaticText(10, 70, extentX - 10, 110, hintText);
    // The note changes: the dialog's glass is laid anew under it each time.
    note->options |= ofTransparent;
    insert(note);
    field = new cInputLine(10, 35, extentX - 10, 59, maxQueryLength);
    insert(field);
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
    setNote("Finding...");
    found = searchIssue(query);
    if (found.hits.empty()) {
        setNote("Not found");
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

void openFindHit(cApplication& app, const tFindHit& hit) {
    const tSection* section = findSection(hit.section);
    if (!section) return;
    lockRedraw();
    if (menuShown) {
        app.openSection(section->contentsPage, section->firstPage);
        shownSection = hit.section;
    } else if (shownSection != hit.section) {
        // Another section: its contents page comes, the reader's history stays.
        tReadingState state;
        if (captureReadingState(app, state)) {
            state.section = hit.section;
            showReadingState(app, state);
        }
    }
    if (app.contentsView && app.contentsView->browser) {
        cBrowserWindow* browser = app.contentsView->browser;
        browser->navigate(hit.page.c_str());
        cPageView* view = browser->pageView;
        if (view && view->scrollBar) view->scrollBar->setValue(lineTopOf(view, hit.line));
    }
    unlockRedraw(&app);
}

void runFind(cApplication& app) {
    cFindDialog* dialog = new cFindDialog(cRect(0, 0, 519, 379));
    dialog->options |= ofCentreX | ofCentreY;
    app.insert(dialog);
    const uint16_t result = dialog->execute();
    const bool go = result == cmOK && dialog->chosen >= 0;
    tFindHit hit;
    if (go) hit = dialog->found.hits[static_cast<size_t>(dialog->chosen)];
    destroy(dialog);
    if (go) openFindHit(app, hit);
}
