// cHtmlView: wrapping lines into rows, drawing them from the scroll offset,
// hit testing, the pointer over links and following them, the keyboard's
// links and the frame around the focused one.
#include "html/htmlview.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/collection.h"
#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmlelement.h"
#include "html/htmlfont.h"
#include "html/htmlline.h"
#include "html/htmllink.h"
#include "html/htmltext.h"
#include "ui/cursor.h"
#include "ui/group.h"
#include "ui/scrollbar.h"

namespace {

// Wraps one line into rows of at most width pixels and hands each row to
// emit(first, count, rowWidth, rowHeight). With dropSpaces (drawing and hit
// testing) a space that would open a row is left out, in lines of more than
// one element; without it (measuring) spaces are ordinary elements.
template <class Emit>
void wrapLine(cHtmlLine* line, int32_t width, bool dropSpaces, Emit&& emit) {
    cCollection* elements = line->elements;
    const int32_t n = elements ? elements->count : 0;
    const bool several = n > 1;
    int32_t start = 0;
    int32_t rowWidth = 0;
    int32_t rowHeight = 0;
    for (int32_t i = 0; i < n; ++i) {
        cHtmlElement* e = elements->at<cHtmlElement>(i);
        const bool droppable = dropSpaces && several && isSpaceElement(e);
        if (droppable && rowWidth == 0) {
            start = i + 1;
            continue;
        }
        if (static_cast<int64_t>(rowWidth) + e->width > width && rowWidth > 0) {
            emit(start, i - start, rowWidth, rowHeight);
            if (droppable) {
                start = i + 1;
                rowWidth = 0;
                rowHeight = 0;
            } else {
                start = i;
                rowWidth = e->width;
                rowHeight = e->height;
            }
        } else {
            rowWidth += e->width;
            rowHeight = std::max(rowHeight, e->height);
        }
    }
    emit(start, n - start, rowWidth, rowHeight);
}

// The left edge of a row. A centred row wider than the view starts at the
// left edge, like a left-aligned one, so that its beginning can be read.
int32_t rowLeft(uint8_t alignment, int32_t viewWidth, int32_t rowWidth) {
    switch (alignment) {
    case haRight:
        return viewWidth - rowWidth;
    case haCentre:
        return rowWidth > viewWidth ? 0 : (viewWidth - rowWidth) / 2;
    default:
        return 0;
    }
}

// The rows of one line by the drawing rule, their tops counted from top.
void drawingRows(cHtmlLine* line, int32_t width, int32_t top, std::vector<cHtmlRow>& out) {
    wrapLine(line, width, true, [&](int32_t first, int32_t count, int32_t rowWidth, int32_t rowHeight) {
        cHtmlRow row;
        row.first = first;
        row.count = count;
        row.width = rowWidth;
        row.height = rowHeight;
        row.x = rowLeft(line->alignment, width, rowWidth);
        row.top = top;
        top += rowHeight;
        out.push_back(row);
    });
}

int32_t measuredHeight(cHtmlLine* line, int32_t width) {
    int32_t height = 0;
    wrapLine(line, width, false, [&](int32_t, int32_t, int32_t, int32_t rowHeight) { height += rowHeight; });
    return height;
}

int32_t rowsHeight(const std::vector<cHtmlRow>& rows) {
    int32_t height = 0;
    for (const cHtmlRow& r : rows) height += r.height;
    return height;
}

// The link of the element of row that covers (px, yd), both in document
// coordinates; found says whether any element did.
bool hitRow(cHtmlLine* line, const cHtmlRow& row, int32_t px, int32_t yd, cHtmlLink*& link) {
    int32_t ex = row.x;
    for (int32_t k = 0; k < row.count; ++k) {
        cHtmlElement* e = line->elements->at<cHtmlElement>(row.first + k);
        const int32_t bottom = row.top + row.height - 1;
        const int32_t top = row.top + row.height - e->height;
        if (px >= ex && px <= ex + e->width - 1 && yd >= top && yd <= bottom) {
            link = e->link;
            return true;
        }
        ex += e->width;
    }
    return false;
}

// Whether two elements' links lead to the same place.
bool sameTarget(const cHtmlLink* a, const cHtmlLink* b) {
    if (!a->href || !b->href) return a->href == b->href;
    return std::strcmp(a->href, b->href) == 0;
}

int32_t clampToInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Whether a visible view in front of view, in any of its owners, holds the
// screen point.
bool coveredAt(const cView* view, cPoint point) {
    for (const cView* v = view; v->owner; v = v->owner)
        for (const cView* s = v->owner->first; s && s != v; s = s->next)
            if ((s->state & sfVisible) && s->containsPoint(point)) return true;
    return false;
}

}  // namespace

// The text font is looked up before the page is parsed: the parser reads it.
cHtmlView::cHtmlView(cRect bounds, const char* path, cScrollBar* aScrollBar)
    : cHtmlView(bounds, (findHtmlFont(), new cHtmlDocument(path)), aScrollBar) {}

cHtmlView::cHtmlView(cRect bounds, cHtmlDocument* aDocument, cScrollBar* aScrollBar)
    : cView(bounds.left, bounds.top, bounds.right, bounds.bottom) {
    findHtmlFont();
    // Without the text font (only in tools and tests) rows are measured in 16s.
    const int32_t fh = htmlFont && htmlFont->height > 0 ? htmlFont->height : htmlFontHeight;
    document = aDocument;
    scrollBar = aScrollBar;
    if (scrollBar) {
        const int32_t t = documentHeight();
        const int32_t h = extentY + 1;
        // A view lower than one row would get a negative page step, which
        // would move the page the wrong way: it gets none instead.
        const int32_t page = std::max(0, (h / fh - 1) * fh);
        if (h > t)
            scrollBar->setParams(fh, page, 0, 0, 0);
        else
            scrollBar->setParams(fh, page, 0, t - (h - fh), 0);
    }
    scrollY = 0;
    hoverLink = nullptr;
    fillBackground = 1;
}

cHtmlView::~cHtmlView() {
    // A view that set the hand gives it back even when the mouse has already
    // left it: nothing else would, until the pointer next crossed a link.
    const bool handSet = hoverLink != nullptr;
    destroy(document);
    document = nullptr;
    hoverLink = nullptr;
    int32_t mx = 0;
    int32_t my = 0;
    getMousePosition(mx, my);
    const cPoint p = makeLocal(cPoint{mx, my});
    if (handSet || getExtent().contains(p.x, p.y)) setCursor("Normal");
}

int32_t cHtmlView::lineCount() const { return document && document->lines ? document->lines->count : 0; }

cHtmlLine* cHtmlView::lineAt(int32_t index) const { return document->lines->at<cHtmlLine>(index); }

const cHtmlView::tLayout& cHtmlView::cachedLayout() {
    const int32_t width = extentX + 1;
    if (layout.width == width) return layout;
    layout = tLayout();
    layout.width = width;
    const int32_t n = lineCount();
    layout.measureEnd.reserve(n);
    layout.drawTop.reserve(n);
    layout.rowStart.reserve(n + 1);
    // Every line gives at least one row.
    layout.rows.reserve(n);
    int32_t measured = 0;
    int32_t drawn = 0;
    for (int32_t i = 0; i < n; ++i) {
        cHtmlLine* line = lineAt(i);
        measured += measuredHeight(line, width);
        layout.measureEnd.push_back(measured);
        layout.rowStart.push_back(static_cast<int32_t>(layout.rows.size()));
        layout.drawTop.push_back(drawn);
        drawingRows(line, width, drawn, layout.rows);
        const int32_t height = layout.rows.empty() ? 0 : layout.rows.back().top + layout.rows.back().height - drawn;
        drawn += height;
    }
    layout.rowStart.push_back(static_cast<int32_t>(layout.rows.size()));
    return layout;
}

int32_t cHtmlView::documentHeight() {
    if (cacheLayout) {
        const tLayout& l = cachedLayout();
        return l.measureEnd.empty() ? 0 : l.measureEnd.back();
    }
    int32_t height = 0;
    for (int32_t i = 0; i < lineCount(); ++i) height += measuredHeight(lineAt(i), extentX + 1);
    return height;
}

void cHtmlView::findLine(int32_t offset, int32_t& line, int32_t& top) {
    line = -1;
    top = -1;
    if (cacheLayout) {
        // The lower ends only grow, so the first one below offset is found by halving.
        const tLayout& l = cachedLayout();
        auto it = std::upper_bound(l.measureEnd.begin(), l.measureEnd.end(), offset);
        if (it == l.measureEnd.end()) return;
        line = static_cast<int32_t>(it - l.measureEnd.begin());
        top = line == 0 ? 0 : l.measureEnd[line - 1];
        return;
    }
    int32_t y = 0;
    for (int32_t i = 0; i < lineCount(); ++i) {
        const int32_t h = measuredHeight(lineAt(i), extentX + 1);
        if (y + h > offset) {
            line = i;
            top = y;
            return;
        }
        y += h;
    }
}

std::vector<cHtmlRow> cHtmlView::lineRows(int32_t line) {
    std::vector<cHtmlRow> rows;
    if (line < 0 || line >= lineCount()) return rows;
    if (cacheLayout) {
        const tLayout& l = cachedLayout();
        rows.assign(l.rows.begin() + l.rowStart[line], l.rows.begin() + l.rowStart[line + 1]);
        return rows;
    }
    int32_t top = 0;
    for (int32_t i = 0; i < line; ++i) {
        rows.clear();
        drawingRows(lineAt(i), extentX + 1, top, rows);
        top += rowsHeight(rows);
    }
    rows.clear();
    drawingRows(lineAt(line), extentX + 1, top, rows);
    return rows;
}

int32_t cHtmlView::drawLine(cHtmlLine* line, const cHtmlRow* rows, int32_t rowCount, int32_t y) {
    const int32_t width = extentX + 1;
    const bool band = line->background != document->background;
    int32_t rowTop = y;
    for (int32_t r = 0; r < rowCount; ++r) {
        const cHtmlRow& row = rows[r];
        // Rows wholly outside the view would leave no pixel: they are passed by.
        if (rowTop > extentY) {
            for (; r < rowCount; ++r) rowTop += rows[r].height;
            break;
        }
        if (rowTop + row.height - 1 >= 0) {
            if (band) fillRect(0, rowTop, width - 1, rowTop + row.height - 1, line->background);
            int32_t x = row.x;
            for (int32_t k = 0; k < row.count; ++k) {
                cHtmlElement* e = line->elements->at<cHtmlElement>(row.first + k);
                e->draw(x, rowTop + row.height - e->height, this);
                x += e->width;
            }
        }
        rowTop += row.height;
    }
    return rowTop - y;
}

void cHtmlView::draw() {
    int32_t first = -1;
    int32_t top = -1;
    findLine(scrollY, first, top);
    int32_t y = top - scrollY;
    if (fillBackground) {
        const cRect e = getExtent();
        fillRect(e.left, e.top, e.right, e.bottom, document->background);
    }
    if (first >= 0) {
        std::vector<cHtmlRow> rows;
        for (int32_t i = first; i < lineCount() && y <= extentY; ++i) {
            cHtmlLine* line = lineAt(i);
            if (cacheLayout) {
                const tLayout& l = cachedLayout();
                y += drawLine(line, l.rows.data() + l.rowStart[i], l.rowStart[i + 1] - l.rowStart[i], y);
            } else {
                rows.clear();
                drawingRows(line, extentX + 1, 0, rows);
                y += drawLine(line, rows.data(), static_cast<int32_t>(rows.size()), y);
            }
        }
    }
    // The keyboard's link: a frame around its words, over the page.
    for (const cRect& f : focusFrames(scrollY)) {
        fillRect(f.left, f.top, f.right, f.top, linkColour);
        fillRect(f.left, f.bottom, f.right, f.bottom, linkColour);
        fillRect(f.left, f.top, f.left, f.bottom, linkColour);
        fillRect(f.right, f.top, f.right, f.bottom, linkColour);
    }
    // The hover link and the pointer follow what now stands under the mouse,
    // unless a view in front (a dialog over the page) covers it there: the
    // page is only being repainted behind it.
    cEvent move;
    move.what = evMouseMove;
    getMousePosition(move.x, move.y);
    if (!coveredAt(this, cPoint{move.x, move.y})) handleEvent(move);
}

const std::vector<cHtmlLinkRun>& cHtmlView::links() {
    if (linksFound) return linkRuns;
    linksFound = true;
    for (int32_t i = 0; i < lineCount(); ++i) {
        cCollection* elements = lineAt(i)->elements;
        const int32_t n = elements ? elements->count : 0;
        int32_t k = 0;
        while (k < n) {
            const cHtmlElement* e = elements->at<cHtmlElement>(k);
            if (!e->link) {
                ++k;
                continue;
            }
            // Every element of an anchor has its own copy of the link: a run
            // goes on while the target stays the same.
            bool word = !isSpaceElement(e);
            int32_t end = k + 1;
            for (; end < n; ++end) {
                const cHtmlElement* f = elements->at<cHtmlElement>(end);
                if (!f->link || !sameTarget(f->link, e->link)) break;
                word = word || !isSpaceElement(f);
            }
            if (word) linkRuns.push_back(cHtmlLinkRun{i, k, end - k});
            k = end;
        }
    }
    return linkRuns;
}

cHtmlLink* cHtmlView::focusedLink() {
    if (focus < 0 || focus >= static_cast<int32_t>(links().size())) return nullptr;
    const cHtmlLinkRun& run = linkRuns[focus];
    return lineAt(run.line)->elements->at<cHtmlElement>(run.first)->link;
}

bool cHtmlView::lineTopAt(int32_t scroll, int32_t line, int64_t& y) {
    int32_t first = -1;
    int32_t top = -1;
    findLine(scroll, first, top);
    if (first < 0 || line < first || line >= lineCount()) return false;
    // As draw does: the first line at its measured top, the others right
    // below the one before by the drawing rule.
    y = static_cast<int64_t>(top) - scroll;
    if (cacheLayout) {
        const tLayout& l = cachedLayout();
        y += static_cast<int64_t>(l.drawTop[line]) - l.drawTop[first];
        return true;
    }
    std::vector<cHtmlRow> rows;
    for (int32_t i = first; i < line; ++i) {
        rows.clear();
        drawingRows(lineAt(i), extentX + 1, 0, rows);
        y += rowsHeight(rows);
    }
    return true;
}

std::vector<cRect> cHtmlView::linkFrames(int32_t index, int32_t scroll) {
    std::vector<cRect> frames;
    if (index < 0 || index >= static_cast<int32_t>(links().size())) return frames;
    const cHtmlLinkRun run = linkRuns[index];
    int64_t lineTop = 0;
    if (!lineTopAt(scroll, run.line, lineTop)) return frames;
    cHtmlLine* line = lineAt(run.line);
    const std::vector<cHtmlRow> rows = lineRows(run.line);
    const int64_t base = rows.empty() ? 0 : rows.front().top;
    for (const cHtmlRow& row : rows) {
        // The row's elements of the link: what its underline spans.
        int64_t left = 0, right = -1;
        int32_t height = 0;
        bool any = false;
        int64_t x = row.x;
        for (int32_t k = row.first; k < row.first + row.count; ++k) {
            const cHtmlElement* e = line->elements->at<cHtmlElement>(k);
            if (k >= run.first && k < run.first + run.count) {
                if (!any) left = x;
                right = x + e->width - 1;
                height = std::max(height, e->height);
                any = true;
            }
            x += e->width;
        }
        if (!any) continue;
        // Text cells keep their blank row at the top and the underline in
        // their last row: the frame takes the top row and the row below the
        // cells, and a column either side, kept inside the view's width.
        const int64_t bottom = lineTop + (row.top - base) + row.height - 1;
        const int64_t top = bottom - height + 1;
        frames.push_back(cRect(clampToInt(std::max<int64_t>(left - 1, 0)), clampToInt(top),
                               clampToInt(std::min<int64_t>(right + 1, extentX)), clampToInt(bottom + 1)));
    }
    return frames;
}

bool cHtmlView::linkShown(int32_t index) {
    for (const cRect& f : linkFrames(index, scrollY))
        if (f.top >= 0 && f.bottom <= extentY) return true;
    return false;
}

int32_t cHtmlView::scrollForFocus() {
    const int32_t lo = scrollBar->minValue;
    const int32_t hi = scrollBar->maxValue;
    const int32_t now = std::clamp(scrollY, lo, hi);
    // The frames are whole in view just when the words inside them are.
    const auto topIn = [](const std::vector<cRect>& f) { return !f.empty() && f.front().top >= 0; };
    const auto bottomIn = [this](const std::vector<cRect>& f) { return !f.empty() && f.back().bottom <= extentY; };
    std::vector<cRect> f = focusFrames(now);
    if (topIn(f) && bottomIn(f)) return now;
    // Otherwise the offset moves a pixel row at a time, the way the link
    // lies, until its frames are whole in view, or their top reaches the top
    // of the view when they are taller than it. Rows stand where draw puts
    // them, which follows the offset by no simple formula, so they are looked at.
    if (!topIn(f)) {
        for (int32_t s = now; s > lo;) {
            --s;
            if (topIn(focusFrames(s))) return s;
        }
        return lo;
    }
    for (int32_t s = now; s < hi;) {
        ++s;
        f = focusFrames(s);
        if (f.empty()) return s - 1;
        if (bottomIn(f) || f.front().top <= 0) return s;
    }
    return hi;
}

void cHtmlView::setFocusIndex(int32_t index) {
    const int32_t next = index >= 0 && index < static_cast<int32_t>(links().size()) ? index : -1;
    if (next < 0 && focus < 0) return;
    focus = next;
    if (focus >= 0 && scrollBar) {
        const int32_t s = scrollForFocus();
        if (s != scrollY) {
            // The bar tells the view, which then draws itself at the new offset.
            scrollBar->setValue(s);
            if (scrollY == s) return;
        }
    }
    drawView();
}

cHtmlLink* cHtmlView::hitTest(int32_t px, int32_t py) {
    // Rows are looked for where draw puts them: from the line that findLine
    // gives for scrollY, at its measured top, each line right below the one
    // before, down to the bottom of the visible part.
    int32_t first = -1;
    int32_t top = -1;
    findLine(scrollY, first, top);
    if (first < 0) return nullptr;
    const int64_t yd = static_cast<int64_t>(py) + scrollY;
    const int64_t visibleBottom = static_cast<int64_t>(scrollY) + extentY;
    cHtmlLink* link = nullptr;
    if (cacheLayout) {
        // The kept rows count from the top of the page by the drawing rule;
        // line first stands at drawTop[first] there, so the point moves by as much.
        const tLayout& l = cachedLayout();
        const int64_t shift = static_cast<int64_t>(l.drawTop[first]) - top;
        const int64_t at = yd + shift;
        if (at < l.drawTop[first] || at > INT32_MAX) return nullptr;
        const int32_t ydd = static_cast<int32_t>(at);
        // Lines and rows follow each other without gaps, so only the line and
        // row that span the point can hold the element.
        auto it = std::upper_bound(l.drawTop.begin() + first, l.drawTop.end(), ydd);
        const int32_t line = static_cast<int32_t>(it - l.drawTop.begin()) - 1;
        if (l.drawTop[line] - shift > visibleBottom) return nullptr;
        auto rowsBegin = l.rows.begin() + l.rowStart[line];
        auto rowsEnd = l.rows.begin() + l.rowStart[line + 1];
        auto r = std::upper_bound(rowsBegin, rowsEnd, ydd, [](int32_t v, const cHtmlRow& row) { return v < row.top; });
        if (r == rowsBegin) return nullptr;
        --r;
        if (ydd < r->top + r->height && hitRow(lineAt(line), *r, px, ydd, link)) return link;
        return nullptr;
    }
    if (yd < INT32_MIN || yd > INT32_MAX) return nullptr;
    std::vector<cHtmlRow> rows;
    int32_t lineTop = top;
    for (int32_t i = first; i < lineCount() && lineTop <= visibleBottom; ++i) {
        cHtmlLine* line = lineAt(i);
        rows.clear();
        drawingRows(line, extentX + 1, lineTop, rows);
        for (const cHtmlRow& row : rows)
            if (hitRow(line, row, px, static_cast<int32_t>(yd), link)) return link;
        lineTop += rowsHeight(rows);
    }
    return nullptr;
}

void cHtmlView::handleEvent(cEvent& event) {
    cView::handleEvent(event);
    if (event.what == evBroadcast && event.command == cmValueChanged && scrollBar &&
        event.info() == static_cast<void*>(scrollBar)) {
        scrollY = scrollBar->value;
        drawView();
        clearEvent(event);
        return;
    }
    if (event.what & evMouse) {
        const cPoint p = makeLocal(cPoint{event.x, event.y});
        if (p.x >= 0 && p.x <= extentX && p.y >= 0 && p.y <= extentY) {
            cHtmlLink* l = hitTest(p.x, p.y);
            if (!hoverLink && l)
                setCursor("Hand");
            else if (hoverLink && !l)
                setCursor("Normal");
            hoverLink = l;
        } else if (hoverLink) {
            hoverLink = nullptr;
            setCursor("Normal");
        }
        if (event.what == evMouseUp && hoverLink) {
            // The view may be gone after this call: nothing below touches it.
            followLink(hoverLink);
            clearEvent(event);
        }
    }
}

void cHtmlView::followLink(cHtmlLink* link) {
    if (link) openPage(link->href);
}

void cHtmlView::openPage(const char* path) {
    cGroup* group = owner;
    if (!group) return;
    hide();
    const cRect bounds = getBounds();
    // path lies in this view's document: the new view is made first. This
    // view is gone before the new one is inserted, because inserting draws
    // it, and its draw sets the pointer for what now lies under the mouse;
    // destroying this view afterwards would set "Normal" over a link.
    cHtmlView* view = new cHtmlView(bounds, path, scrollBar);
    destroy(this);
    group->insert(view);
}
