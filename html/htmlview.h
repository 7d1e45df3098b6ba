// cHtmlView: one page laid out in rows that fit the view, scrolled by a scroll
// bar, with the hand pointer over links, links followed on a button release,
// and a framed focus on one link for the keyboard.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/rect.h"
#include "ui/view.h"

class cHtmlDocument;
class cHtmlLine;
class cHtmlLink;
class cScrollBar;

// One row of a wrapped line: a run of the line's elements.
struct cHtmlRow {
    int32_t first = 0;   // index of the row's first element in the line
    int32_t count = 0;   // elements in the row (spaces left out of it are in no row)
    int32_t x = 0;       // left edge from the line's alignment
    int32_t width = 0;   // sum of the row's element widths
    int32_t height = 0;  // largest element height of the row
    int32_t top = 0;     // top in document pixel rows, rows laid out from the top of the page
};

// A link as the keyboard reaches it: a run of elements of one line that lead
// to the same target, with at least one word (or picture) among them.
struct cHtmlLinkRun {
    int32_t line = 0;
    int32_t first = 0;  // its first element in the line
    int32_t count = 0;
};

class cHtmlView : public cView {
public:
    cHtmlDocument* document = nullptr;  // owned
    cScrollBar* scrollBar = nullptr;    // not owned; the creator places it
    cHtmlLink* hoverLink = nullptr;     // the link under the mouse, inside document
    uint8_t fillBackground = 1;
    int32_t scrollY = 0;

    cHtmlView(cRect bounds, const char* path, cScrollBar* scrollBar);
    // A page made elsewhere (parsed with the text font in place); the view takes it.
    cHtmlView(cRect bounds, cHtmlDocument* document, cScrollBar* scrollBar);
    ~cHtmlView() override;

    void draw() override;
    void handleEvent(cEvent& event) override;
    // Slots 9 and 10.
    virtual void followLink(cHtmlLink* link);
    virtual void openPage(const char* path);

    // The line holding document row offset and the row at which it begins, or -1 and -1.
    void findLine(int32_t offset, int32_t& line, int32_t& top);
    int32_t documentHeight();
    // The link of the element at view position (x, y), or none.
    cHtmlLink* hitTest(int32_t x, int32_t y);

    // The rows of one line as drawing and hit testing lay them out, with their
    // tops in document rows from the top of the page (for the editors' tools).
    std::vector<cHtmlRow> lineRows(int32_t line);

    // The links of the page in reading order (top to bottom, left to right).
    const std::vector<cHtmlLinkRun>& links();
    // The link the keyboard has reached, an index into links(), or -1.
    int32_t focusIndex() const { return focus; }
    // The reached link's own link object, or none.
    cHtmlLink* focusedLink();
    // Puts the keyboard's focus on link index (-1 or any other index outside
    // links() takes it away) and redraws; a view with a scroll bar first
    // scrolls, through the bar, so that the link's frames are in view.
    void setFocusIndex(int32_t index);
    // The frames drawn around link index when it has the focus: one around
    // each row's run of its elements, in view coordinates at the offset
    // scroll (top row of the cells, the row below them, a column either side
    // within the view); none for a link on lines not drawn at that offset.
    std::vector<cRect> linkFrames(int32_t index, int32_t scroll);
    std::vector<cRect> focusFrames(int32_t scroll) { return linkFrames(focus, scroll); }
    // Whether one of link index's frames lies whole in the view as it stands.
    bool linkShown(int32_t index);

    // The wrapping of every line is worked out once and kept, since neither the
    // document nor the view's width changes; false works it out on every call
    // instead, which must give exactly the same pixels, heights and links.
    bool cacheLayout = true;

private:
    struct tLayout {
        int32_t width = -1;                 // the view width it was made for
        std::vector<int32_t> measureEnd;    // per line: bottom of the line, measuring rule
        std::vector<int32_t> drawTop;       // per line: top of the line, drawing rule
        std::vector<int32_t> rowStart;      // per line: its first row in rows; one more at the end
        std::vector<cHtmlRow> rows;         // drawing rule, every line's rows in order
    };
    tLayout layout;
    std::vector<cHtmlLinkRun> linkRuns;
    bool linksFound = false;
    int32_t focus = -1;

    const tLayout& cachedLayout();
    int32_t lineCount() const;
    cHtmlLine* lineAt(int32_t index) const;
    // Lays out and draws one line whose top is at y in view coordinates; returns its height.
    int32_t drawLine(cHtmlLine* line, const cHtmlRow* rows, int32_t rowCount, int32_t y);
    // The top of line in view coordinates at the offset scroll, as draw puts
    // it; false when the line is above the first line drawn there.
    bool lineTopAt(int32_t scroll, int32_t line, int64_t& y);
    // The scroll offset, from the current one, that brings the focused link into view.
    int32_t scrollForFocus();
};
