// The page view on the headless screen, in a group on the desktop: its
// pixels (bands, alignment, the bottom edge of rows, the view's bottom, the
// background), the pointer and following links as event tables, and the kept
// layout against the rows worked out on every call.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/display.h"
#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"
#include "html/htmllink.h"
#include "html/htmlview.h"
#include "support/fixtures.h"
#include "ui/cursor.h"
#include "ui/desktop.h"
#include "ui/event.h"
#include "ui/group.h"
#include "ui/scrollbar.h"
#include "ui/ui_support.h"

using namespace uitest;

namespace {

constexpr uint16_t paper = 0x0841;
constexpr uint16_t white = 0xFFFF;  // the page background
constexpr uint16_t ink = 0x0000;    // plain text
constexpr uint16_t linkInk = 0x001F;
const uint16_t grey = packColour(9, 9, 9);

// The view stands at (10, 20) in a group at screen (50, 60): view (0, 0) is
// screen (60, 80). The text font's characters, space included, are 12 wide
// and 16 high, the letter in rows 1 to 14.
constexpr int vx = 60, vy = 80;
constexpr int cw = 12;

std::string str(cRect r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string cursorFile(const char* name, uint16_t colour) {
    return fixture::cur("Default", name, 0, 0, 2, 2, {colour, colour, colour, colour});
}

class HtmlViewScreen : public testing::Test {
protected:
    tScreen screen;
    std::unique_ptr<fixture::tArchive> pages;
    cDesktop* desktop = nullptr;
    cGroup* owner = nullptr;
    bool cursors = false;

    void SetUp() override {
        desktop = new cDesktop;
        owner = new cGroup(50, 60, 449, 359);
        owner->options &= ~ofSelectable;
        desktop->insert(owner);
    }
    void TearDown() override {
        if (cursors) doneCursors();
        destroy(desktop);
        pages.reset();
        htmlFont = nullptr;
    }

    // An archive of the given pages (under ARTICLES\), a picture of 8 x 40
    // and 3 x 30 in one grey, and three cursors.
    void archive(const std::vector<std::pair<std::string, std::string>>& list) {
        std::vector<fixture::tMember> members = {
            {"IMAGES\\p40.bmp", fixture::bmp8(8, 40, {{9, 9, 9}}, std::vector<std::vector<uint8_t>>(40, {0, 0, 0, 0, 0, 0, 0, 0}))},
            {"IMAGES\\p30.bmp", fixture::bmp8(3, 30, {{9, 9, 9}}, std::vector<std::vector<uint8_t>>(30, {0, 0, 0}))},
            {"CURSORS\\defhand.cur", cursorFile("Hand", 0x1111)},
            {"CURSORS\\defnorm.cur", cursorFile("Normal", 0x2222)},
            {"CURSORS\\probe.cur", cursorFile("Probe", 0x3333)},
        };
        for (const auto& [name, page] : list) members.push_back({"ARTICLES\\" + name, page});
        pages = std::make_unique<fixture::tArchive>(members);
    }
    void withCursors() {
        initCursors();
        loadCursor("CURSORS\\probe.cur");
        cursors = true;
    }
    template <class View = cHtmlView>
    View* open(const char* name, int width = 200, int height = 100, cScrollBar* bar = nullptr) {
        auto* v = new View(cRect(10, 20, 10 + width - 1, 20 + height - 1), (std::string("ARTICLES\\") + name).c_str(), bar);
        owner->insert(v);
        return v;
    }
    static const cFont* font() { return findFont("System", 16, 0); }
    // Pixels of the view's rectangle (view coordinates) that are not one of the colours.
    static int others(cRect r, std::initializer_list<uint16_t> colours) {
        int n = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) {
                bool known = false;
                for (uint16_t c : colours) known |= bufferAt(vx + x, vy + y) == c;
                n += !known;
            }
        return n;
    }
    static int count(cRect r, uint16_t colour) {
        return countColour(cRect(vx + r.left, vy + r.top, vx + r.right, vy + r.bottom), colour);
    }
    static std::string text(int x, int y, int n) { return readText(vx + x, vy + y, font(), n, ink); }
};

TEST_F(HtmlViewScreen, BandIsAsWideAsTheViewBehindEveryRowOfItsLine) {
    archive({{"band.htm", "aa<p style=\"background-color: rgb(0,0,255)\">bb cc dd ee ff gg hh ii jj</p>kk"}});
    cHtmlView* v = open("band.htm");
    clearBuffer(paper);
    v->draw();
    // The band's line wraps into two rows (16 to 47): blue or ink from edge to edge.
    EXPECT_EQ(others(cRect(0, 16, 199, 47), {blue, ink}), 0);
    EXPECT_EQ(count(cRect(199, 16, 199, 47), blue), 32);
    EXPECT_EQ(count(cRect(170, 16, 170, 47), blue), 32);
    // The lines in the page's background get none.
    EXPECT_EQ(others(cRect(0, 0, 199, 15), {white, ink}), 0);
    EXPECT_EQ(others(cRect(0, 48, 199, 99), {white, ink}), 0);
    EXPECT_EQ(text(0, 0, 2), "AA");
    EXPECT_EQ(text(0, 16, 14), "BB CC DD EE FF");
    EXPECT_EQ(text(0, 32, 8), "GG HH II");
    EXPECT_EQ(text(0, 48, 2), "KK");
    // Nothing outside the view.
    EXPECT_EQ(str(boundsNot(paper)), str(cRect(vx, vy, vx + 199, vy + 99)));
}

TEST_F(HtmlViewScreen, RowsAreAlignedLeftRightAndCentred) {
    archive({{"align.htm", "ab<p align=right>cd<p align=center>ef<p align=center>abcdefghijklmnopq</p>"}});
    cHtmlView* v = open("align.htm");
    clearBuffer(paper);
    v->draw();
    EXPECT_EQ(text(0, 0, 2), "AB");
    EXPECT_EQ(text(200 - 2 * cw, 16, 2), "CD");
    EXPECT_EQ(text((200 - 2 * cw) / 2, 32, 2), "EF");
    EXPECT_EQ(count(cRect(0, 32, (200 - 2 * cw) / 2 - 1, 47), ink), 0);
    // 17 characters (204 pixels) centred in 200: the row starts at the left edge.
    EXPECT_EQ(text(0, 48, 16), "ABCDEFGHIJKLMNOP");
}

TEST_F(HtmlViewScreen, ElementsStandOnTheRowsBottomEdge) {
    archive({{"edge.htm", "ab<img src=\"../images/p40.bmp\"><br>cd"}});
    cHtmlView* v = open("edge.htm");
    clearBuffer(paper);
    v->draw();
    // The row is the picture's 40 high; the words stand 24 lower than its top.
    EXPECT_EQ(text(0, 24, 2), "AB");
    EXPECT_EQ(count(cRect(0, 0, 23, 23), ink), 0);
    EXPECT_EQ(count(cRect(24, 0, 31, 39), grey), 8 * 40);
    EXPECT_EQ(text(0, 40, 2), "CD");
}

TEST_F(HtmlViewScreen, TheViewsBottomCutsPicturesAndDropsCharactersThatDoNotFit) {
    archive({{"text.htm", "ab<br>cd"}, {"pic.htm", "ab<br><img src=\"../images/p40.bmp\">"}});
    cHtmlView* words = open("text.htm", 200, 20);
    clearBuffer(paper);
    words->draw();
    EXPECT_EQ(text(0, 0, 2), "AB");
    // The second row's cells (16 to 31) do not fit a view of 20 rows.
    EXPECT_EQ(count(cRect(0, 16, 199, 19), ink), 0);
    EXPECT_EQ(count(cRect(0, 16, 199, 19), white), 200 * 4);
    EXPECT_EQ(str(boundsNot(paper)), str(cRect(vx, vy, vx + 199, vy + 19)));
    destroy(words);

    cHtmlView* picture = open("pic.htm", 200, 20);
    clearBuffer(paper);
    picture->draw();
    EXPECT_EQ(count(cRect(0, 16, 7, 19), grey), 8 * 4);
    EXPECT_EQ(str(boundsNot(paper)), str(cRect(vx, vy, vx + 199, vy + 19)));
}

TEST_F(HtmlViewScreen, WithoutFillBackgroundOnlyRowsArePainted) {
    archive({{"band.htm", "aa<p style=\"background-color: rgb(0,0,255)\">bb</p>"}, {"empty.htm", ""}});
    cHtmlView* v = open("band.htm");
    v->fillBackground = 0;
    clearBuffer(paper);
    v->draw();
    EXPECT_EQ(count(cRect(0, 0, 199, 99), white), 0);
    EXPECT_EQ(text(0, 0, 2), "AA");
    EXPECT_EQ(others(cRect(0, 0, 199, 15), {paper, ink}), 0);
    EXPECT_EQ(others(cRect(0, 16, 199, 31), {blue, ink}), 0);
    EXPECT_EQ(count(cRect(0, 32, 199, 99), paper), 200 * 68);
    destroy(v);

    // A page without lines: its background, or nothing at all.
    cHtmlView* e = open("empty.htm");
    clearBuffer(paper);
    e->draw();
    EXPECT_EQ(count(cRect(0, 0, 199, 99), white), 200 * 100);
    e->fillBackground = 0;
    clearBuffer(paper);
    e->draw();
    EXPECT_EQ(str(boundsNot(paper)), str(cRect(screenWidth(), screenHeight(), -1, -1)));
}

TEST_F(HtmlViewScreen, DrawingStartsAtTheScrollOffset) {
    archive({{"long.htm", "aa<br>bb<br>cc<br>dd<br>ee"}});
    // 41 rows: a cell may end on the row before the last (a view's last row never gets text).
    cHtmlView* v = open("long.htm", 200, 41);
    v->scrollY = 24;  // bb's row, which begins 8 rows above the view
    clearBuffer(paper);
    v->draw();
    // bb's cell does not fit at -8; cc at 8 and dd at 24 do, ee at 40 does not.
    EXPECT_EQ(count(cRect(0, 0, 199, 7), ink), 0);
    EXPECT_EQ(text(0, 8, 2), "CC");
    EXPECT_EQ(text(0, 24, 2), "DD");
    EXPECT_EQ(count(cRect(0, 40, 199, 40), ink), 0);
}

// ---- the pointer and following links ----

// Records the links it is asked to follow instead of opening them.
class tRecorder : public cHtmlView {
public:
    using cHtmlView::cHtmlView;
    std::vector<std::string> followed;
    void followLink(cHtmlLink* link) override { followed.push_back(link ? link->href : "none"); }
};

struct tStep {
    const char* what;
    uint16_t event;
    int x, y;  // view coordinates
    uint8_t button;
    const char* cursor;  // the cursor the view set, "-" for none
    const char* follows;  // the link followed, "" for none
    bool hover;           // a link is under the mouse afterwards
};
std::ostream& operator<<(std::ostream& os, const tStep& s) { return os << s.what; }

// aa (0..23) links one.htm, bb (36..59) is plain, cc (72..95) and dd
// (96..119) are two links side by side; the row is 0 to 15.
const char* const linkPage =
    "<a href=\"one.htm\">aa</a> bb <a href=\"two.htm\">cc</a><a href=\"three.htm\">dd</a>";

const std::vector<tStep> pointerSteps = {
    {"onto a link: Hand", evMouseMove, 5, 5, 0, "Hand", "", true},
    {"along the link: nothing", evMouseMove, 20, 14, 0, "-", "", true},
    {"onto plain text: Normal", evMouseMove, 40, 5, 0, "Normal", "", false},
    {"along plain text: nothing", evMouseMove, 50, 5, 0, "-", "", false},
    {"onto the space between: nothing", evMouseMove, 65, 5, 0, "-", "", false},
    {"onto the next link: Hand", evMouseMove, 72, 0, 0, "Hand", "", true},
    {"link to link: nothing", evMouseMove, 96, 15, 0, "-", "", true},
    {"out of the view from a link: Normal", evMouseMove, 200, 5, 0, "Normal", "", false},
    {"outside again: nothing", evMouseMove, -1, -1, 0, "-", "", false},
    {"back inside below the rows: nothing", evMouseMove, 100, 50, 0, "-", "", false},
    {"just below the row: nothing", evMouseMove, 80, 16, 0, "-", "", false},
    {"press over a link: Hand but no following", evMouseDown, 80, 15, 1, "Hand", "", true},
    {"release over it follows", evMouseUp, 80, 15, 1, "-", "ARTICLES\\two.htm", true},
    {"the right button's release follows too", evMouseUp, 119, 0, 2, "-", "ARTICLES\\three.htm", true},
    {"press over a link, release over plain text: nothing", evMouseDown, 0, 0, 1, "-", "", true},
    {"", evMouseUp, 36, 0, 1, "Normal", "", false},
    {"press over plain text, release over a link: follows", evMouseDown, 59, 15, 1, "-", "", false},
    {"", evMouseUp, 23, 15, 1, "Hand", "ARTICLES\\one.htm", true},
    {"release outside the view: nothing", evMouseUp, 5, 100, 1, "Normal", "", false},
};

TEST_F(HtmlViewScreen, PointerAndFollowingStepByStep) {
    archive({{"links.htm", linkPage}});
    withCursors();
    auto* v = open<tRecorder>("links.htm");
    size_t followedBefore = 0;
    for (const tStep& step : pointerSteps) {
        SCOPED_TRACE(step.what);
        setCursor("Probe");
        cEvent e = mouseEvent(step.event, vx + step.x, vy + step.y, step.button);
        mouseX = e.x;
        mouseY = e.y;
        owner->handleEvent(e);
        ASSERT_NE(currentCursorShown(), nullptr);
        const std::string shown = currentCursorShown()->cursorName;
        EXPECT_EQ(shown == "Probe" ? "-" : shown, step.cursor);
        std::string followed = v->followed.size() > followedBefore ? v->followed.back() : "";
        EXPECT_EQ(followed, step.follows);
        EXPECT_LE(v->followed.size(), followedBefore + 1);
        followedBefore = v->followed.size();
        EXPECT_EQ(v->hoverLink != nullptr, step.hover);
        // A followed link's event is used up; the others go on.
        EXPECT_EQ(e.what == evNothing, *step.follows != 0);
    }
}

TEST_F(HtmlViewScreen, DrawingSetsThePointerForWhatComesUnderTheMouse) {
    archive({{"links.htm", linkPage}});
    withCursors();
    auto* v = open<tRecorder>("links.htm");
    mouseX = vx + 5;
    mouseY = vy + 5;
    setCursor("Probe");
    v->draw();
    EXPECT_STREQ(currentCursorShown()->cursorName, "Hand");
    EXPECT_NE(v->hoverLink, nullptr);
    // Scrolled away, the same mouse position is off the link.
    v->scrollY = 16;
    v->draw();
    EXPECT_STREQ(currentCursorShown()->cursorName, "Normal");
    EXPECT_EQ(v->hoverLink, nullptr);
    EXPECT_TRUE(v->followed.empty());
}

// A view in front of the page (a dialog) covers the mouse: repainting the page
// behind it leaves the pointer and the hover link alone.
TEST_F(HtmlViewScreen, DrawingBehindAViewInFrontLeavesThePointerAlone) {
    archive({{"links.htm", linkPage}});
    withCursors();
    mouseX = vx + 5;
    mouseY = vy + 5;
    cHtmlView* v = open("links.htm");
    ASSERT_NE(v->hoverLink, nullptr);
    ASSERT_STREQ(currentCursorShown()->cursorName, "Hand");
    cEvent away = mouseEvent(evMouseMove, vx + 300, vy + 5, 0);
    v->handleEvent(away);
    ASSERT_EQ(v->hoverLink, nullptr);
    auto* cover = new cView(0, 0, 399, 299);
    owner->insert(cover);
    setCursor("Probe");
    v->draw();
    EXPECT_STREQ(currentCursorShown()->cursorName, "Probe");
    EXPECT_EQ(v->hoverLink, nullptr);
    destroy(cover);
    v->draw();
    EXPECT_STREQ(currentCursorShown()->cursorName, "Hand");
    EXPECT_NE(v->hoverLink, nullptr);
}

TEST_F(HtmlViewScreen, ScrolledMoreThanAViewHeightLinksAreClickableWhereTheyAreDrawn) {
    std::string page;
    for (int i = 0; i < 20; ++i) page += "line<br>";
    page += "<a href=\"far.htm\">far</a> away";
    for (int i = 0; i < 10; ++i) page += "<br>more";
    archive({{"far.htm", page}});
    withCursors();
    auto* bar = new cScrollBar(220, 20, 224, 119);
    owner->insert(bar);
    auto* v = open<tRecorder>("far.htm", 200, 100, bar);
    ASSERT_EQ(bar->maxValue, 31 * 16 - (100 - 16));
    bar->setValue(20 * 16);  // the bar tells the view: more than three view heights
    EXPECT_EQ(v->scrollY, 320);
    // The link's row is now the view's first: drawn there, and clickable there.
    EXPECT_GT(count(cRect(0, 0, 3 * cw - 1, 15), linkInk), 0);
    EXPECT_EQ(text(4 * cw, 0, 4), "AWAY");
    cEvent up = mouseEvent(evMouseUp, vx + 10, vy + 10, 1);
    mouseX = up.x;
    mouseY = up.y;
    owner->handleEvent(up);
    ASSERT_EQ(v->followed.size(), 1u);
    EXPECT_EQ(v->followed[0], "ARTICLES\\far.htm");
    EXPECT_EQ(v->hitTest(10, 10), v->hoverLink);
    EXPECT_EQ(v->hitTest(10, 16), nullptr);
}

// A space that opens a row counts when the page is measured but is left out
// when it is drawn, so the first line below measures 48 rows and draws 32.
// Scrolled past it, the mouse finds each link where draw has put it.
TEST_F(HtmlViewScreen, PastALineMeasuredTallerThanDrawnLinksAreFoundWhereTheyAreDrawn) {
    const std::string wide(16, 'a');
    archive({{"tall.htm", wide + " " + std::string(16, 'b') +
                              "<br><a href=\"near.htm\">near</a><br><a href=\"far.htm\">far</a><br>end"}});
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept layout" : "worked out on every call");
        auto* v = open("tall.htm");
        v->cacheLayout = kept;
        v->scrollY = 48;  // the measured top of the second line
        v->draw();
        // "near" is drawn in the view's first row, "far" in the second.
        EXPECT_GT(count(cRect(0, 0, 4 * cw - 1, 15), linkInk), 0);
        EXPECT_GT(count(cRect(0, 16, 3 * cw - 1, 31), linkInk), 0);
        cHtmlLink* first = v->hitTest(5, 5);
        cHtmlLink* second = v->hitTest(5, 20);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_STREQ(first->href, "ARTICLES\\near.htm");
        EXPECT_STREQ(second->href, "ARTICLES\\far.htm");
        destroy(v);
    }
}

// The keyboard's links: a run of elements of one line with one target is one
// link (the anchors' own copies of it notwithstanding), a link of nothing but
// spaces is none, a picture is one; in reading order.
TEST_F(HtmlViewScreen, KeyboardLinksAreRunsOfOneTargetInReadingOrder) {
    archive({{"runs.htm", "aa <a href=\"one.htm\">one one</a> <a href=\"two.htm\">two</a>"
                          "<a href=\"three.htm\">three</a><br><a href=\"blank.htm\"> </a>x<br><a href=\"pic.htm\"><img src=\"../images/p30.bmp\"></a> "
                          "<a href=\"one.htm\">one</a><a href=\"one.htm\">again</a>"}});
    auto* v = open("runs.htm", 400, 100);
    struct tRun {
        const char* href;
        int32_t line, first, count;
    };
    const tRun want[] = {{"one.htm", 0, 2, 3}, {"two.htm", 0, 6, 1}, {"three.htm", 0, 7, 1}, {"pic.htm", 2, 0, 1},
                         {"one.htm", 2, 2, 2}};
    ASSERT_EQ(v->links().size(), std::size(want));
    for (size_t k = 0; k < std::size(want); ++k) {
        SCOPED_TRACE(k);
        const cHtmlLinkRun r = v->links()[k];
        EXPECT_EQ(r.line, want[k].line);
        EXPECT_EQ(r.first, want[k].first);
        EXPECT_EQ(r.count, want[k].count);
        v->setFocusIndex(static_cast<int32_t>(k));
        ASSERT_NE(v->focusedLink(), nullptr);
        EXPECT_EQ(std::string(v->focusedLink()->href), std::string("ARTICLES\\") + want[k].href);
    }
    // "one one": the frame takes the cells' top row and the row below them,
    // and a column either side of the three elements.
    v->setFocusIndex(0);
    const auto frames = v->focusFrames(0);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(str(frames[0]), str(cRect(3 * cw - 1, 0, 10 * cw, 16)));
    // The picture's row is as high as the picture, its words at its foot.
    v->setFocusIndex(3);
    EXPECT_EQ(str(v->focusFrames(0).at(0)), str(cRect(0, 32, 3, 32 + 30)));
    // Outside the list, or -1: no focus.
    for (int32_t index : {-1, 5, 99}) {
        v->setFocusIndex(index);
        EXPECT_EQ(v->focusIndex(), -1);
        EXPECT_EQ(v->focusedLink(), nullptr);
        EXPECT_TRUE(v->focusFrames(0).empty());
    }
}

// A focused link outside the view is brought into it through the scroll bar,
// just far enough; the frame is drawn around it and gone with the focus.
TEST_F(HtmlViewScreen, FocusingALinkScrollsItIntoViewThroughTheBarAndFramesIt) {
    std::string page = "<a href=\"near.htm\">near</a><br>";
    for (int i = 0; i < 20; ++i) page += "line<br>";
    page += "and <a href=\"far.htm\">far</a> away";
    for (int i = 0; i < 10; ++i) page += "<br>more";
    archive({{"far.htm", page}});
    auto* bar = new cScrollBar(220, 20, 224, 119);
    owner->insert(bar);
    auto* v = open("far.htm", 200, 100, bar);
    ASSERT_EQ(v->links().size(), 2u);
    clearBuffer(paper);
    v->setFocusIndex(1);
    // The link's row (document rows 336 to 351) ends on the view's last row
    // but one, the frame's lower edge on the last.
    EXPECT_EQ(bar->value, 336 + 16 - 99);
    EXPECT_EQ(v->scrollY, bar->value);
    const auto frames = v->focusFrames(v->scrollY);
    ASSERT_EQ(frames.size(), 1u);
    const cRect f = frames[0];
    EXPECT_EQ(str(f), str(cRect(4 * cw - 1, 99 - 16, 7 * cw, 99)));
    // Drawn: its four edges whole in the link colour, which no letter gives.
    auto edgesWhole = [&] {
        return count(cRect(f.left, f.top, f.right, f.top), linkInk) == f.right - f.left + 1 &&
               count(cRect(f.left, f.bottom, f.right, f.bottom), linkInk) == f.right - f.left + 1 &&
               count(cRect(f.left, f.top, f.left, f.bottom), linkInk) == f.bottom - f.top + 1 &&
               count(cRect(f.right, f.top, f.right, f.bottom), linkInk) == f.bottom - f.top + 1;
    };
    EXPECT_TRUE(edgesWhole());
    // Back to the first link: the page goes back to its top.
    v->setFocusIndex(0);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(v->scrollY, 0);
    // Already in view: nothing moves.
    bar->setValue(260);
    v->setFocusIndex(1);
    EXPECT_EQ(bar->value, 260);
    // Gone with the focus, the page where it was.
    const int32_t at = bar->value;
    clearBuffer(paper);
    v->setFocusIndex(-1);
    EXPECT_EQ(bar->value, at);
    EXPECT_FALSE(edgesWhole());
}

TEST_F(HtmlViewScreen, ABroadcastOfAnotherBarIsLeftAlone) {
    archive({{"long.htm", "aa<br>bb<br>cc<br>dd<br>ee<br>ff<br>gg<br>hh<br>ii"}});
    auto* mine = new cScrollBar(220, 20, 224, 119);
    auto* other = new cScrollBar(230, 20, 234, 119);
    owner->insert(mine);
    owner->insert(other);
    auto* v = open("long.htm", 200, 50, mine);
    other->setParams(16, 16, 0, 500, 100);
    EXPECT_EQ(v->scrollY, 0);
    mine->setValue(32);
    EXPECT_EQ(v->scrollY, 32);
    EXPECT_EQ(text(0, 0, 2), "CC");
}

// The default followLink opens the page in a new view in the same place, and
// the old view destroys itself inside its own event handling; the group and
// the view's handler must not touch it afterwards (the sanitizer build
// catches any read of it).
TEST_F(HtmlViewScreen, FollowingReplacesTheViewWhichIsNeverTouchedAgain) {
    archive({{"first.htm", "<a href=\"second.htm\">go</a>"}, {"second.htm", "<a href=\"first.htm\">back</a> to it"}});
    withCursors();
    auto* bar = new cScrollBar(220, 20, 224, 119);
    owner->insert(bar);
    cHtmlView* v = open("first.htm", 200, 100, bar);
    const cRect bounds = v->getBounds();
    cEvent move = mouseEvent(evMouseMove, vx + 3, vy + 3);
    mouseX = move.x;
    mouseY = move.y;
    owner->handleEvent(move);
    ASSERT_STREQ(currentCursorShown()->cursorName, "Hand");
    cEvent up = mouseEvent(evMouseUp, vx + 3, vy + 3, 1);
    owner->handleEvent(up);
    EXPECT_EQ(up.what, evNothing);
    auto* replaced = dynamic_cast<cHtmlView*>(owner->first);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(owner->first->next, nullptr);
    EXPECT_EQ(owner->first->next, bar);  // the old view left the group
    EXPECT_EQ(owner->first->next->next, nullptr);
    EXPECT_EQ(str(replaced->getBounds()), str(bounds));
    EXPECT_EQ(replaced->scrollBar, bar);
    // The new page is drawn, and the mouse is on its link: the pointer says so.
    EXPECT_EQ(text(5 * cw, 0, 5), "TO IT");
    EXPECT_GT(count(cRect(0, 0, 4 * cw - 1, 15), linkInk), 0);
    EXPECT_STREQ(currentCursorShown()->cursorName, "Hand");
    EXPECT_NE(replaced->hoverLink, nullptr);
    // And it follows its own link in turn.
    cEvent again = mouseEvent(evMouseUp, vx + 3, vy + 3, 2);
    owner->handleEvent(again);
    auto* third = dynamic_cast<cHtmlView*>(owner->first);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(owner->first->next, bar);
    EXPECT_EQ(third->documentHeight(), 16);
}

TEST_F(HtmlViewScreen, DestroyingTheViewUnderTheMouseSetsNormal) {
    archive({{"links.htm", linkPage}});
    withCursors();
    cHtmlView* inside = open("links.htm");
    mouseX = vx + 5;
    mouseY = vy + 5;
    setCursor("Probe");
    destroy(inside);
    EXPECT_STREQ(currentCursorShown()->cursorName, "Normal");
    mouseX = vx + 200;
    cHtmlView* away = open("links.htm");
    setCursor("Probe");
    destroy(away);
    EXPECT_STREQ(currentCursorShown()->cursorName, "Probe");
    // The mouse was over a link, and has left the view by the time it goes.
    cHtmlView* left = open("links.htm");
    mouseX = vx + 5;
    cEvent move = mouseEvent(evMouseMove, mouseX, mouseY, 0);
    left->handleEvent(move);
    ASSERT_NE(left->hoverLink, nullptr);
    ASSERT_STREQ(currentCursorShown()->cursorName, "Hand");
    mouseX = vx + 200;
    destroy(left);
    EXPECT_STREQ(currentCursorShown()->cursorName, "Normal");
}

// ---- the kept layout against rows worked out on every call ----

std::string longPage() {
    std::string page = "<title>Long</title><body link=\"#00FF00\">";
    const char* words[] = {"the", "reader", "of", "magazine", "x", "pages", "longerwordthanmost", "a", "it"};
    for (int p = 0; p < 120; ++p) {
        switch (p % 6) {
        case 0: page += "<p align=center>"; break;
        case 1: page += "<p align=right style=\"background-color: rgb(0,0,200)\">"; break;
        case 2: page += "<p>"; break;
        default: page += "<br>"; break;
        }
        for (int w = 0; w < 9 + p % 11; ++w) {
            const char* word = words[(p * 7 + w * 3) % 9];
            if ((p + w) % 13 == 0)
                page += std::string("<a href=\"p") + std::to_string(p) + ".htm\">" + word + " " + word + "</a> ";
            else if ((p + w) % 17 == 0)
                page += "<img src=\"../images/p40.bmp\"> ";
            else if ((p + w) % 19 == 0)
                page += "<a href=\"pic.htm\"><img src=\"../images/p30.bmp\"></a>";
            else if ((p + w) % 7 == 0)
                page += std::string("<font color=\"#FF0000\">") + word + "</font> ";
            else
                page += std::string(word) + " ";
        }
        if (p % 6 < 3) page += "</p>";
    }
    return page;
}

struct tSame {
    const char* page;
    int width, height;
};
std::ostream& operator<<(std::ostream& os, const tSame& c) { return os << c.page << " " << c.width; }

class HtmlViewKeptLayout : public HtmlViewScreen, public testing::WithParamInterface<tSame> {};

TEST_P(HtmlViewKeptLayout, GivesExactlyWhatWorkingItOutGives) {
    archive({{"short.htm", "aa bb <a href=\"x.htm\">cc dd</a><br><br><p align=center>ee</p>"},
             {"wrap.htm", "aaaaaaa bbb ccc ddd eee fff ggg hhh iii jjj <a href=\"w.htm\">kkk lll</a><img src=\"../images/p40.bmp\"> mmm"},
             {"empty.htm", ""},
             {"long.htm", longPage()}});
    const tSame& c = GetParam();
    auto* kept = open(c.page, c.width, c.height);
    auto* fresh = open(c.page, c.width, c.height);
    fresh->cacheLayout = false;
    ASSERT_EQ(kept->documentHeight(), fresh->documentHeight());
    const int32_t total = kept->documentHeight();
    for (int32_t offset = -3; offset <= total + 3; offset += (offset < 40 ? 1 : 7)) {
        int32_t l1 = 0, t1 = 0, l2 = 0, t2 = 0;
        kept->findLine(offset, l1, t1);
        fresh->findLine(offset, l2, t2);
        ASSERT_EQ(l1, l2) << offset;
        ASSERT_EQ(t1, t2) << offset;
    }
    const int32_t lines = kept->document->lines->count;
    for (int32_t i = -1; i <= lines; ++i) {
        const auto a = kept->lineRows(i);
        const auto b = fresh->lineRows(i);
        ASSERT_EQ(a.size(), b.size()) << i;
        for (size_t r = 0; r < a.size(); ++r)
            ASSERT_TRUE(a[r].first == b[r].first && a[r].count == b[r].count && a[r].x == b[r].x &&
                        a[r].width == b[r].width && a[r].height == b[r].height && a[r].top == b[r].top)
                << i << " row " << r;
    }
    int links = 0;
    std::vector<int32_t> scrolls = {0, 1, 15, 16, 17, c.height, total / 3, total / 2, total - c.height + 16, total};
    for (int32_t s : scrolls) {
        SCOPED_TRACE("scrollY " + std::to_string(s));
        kept->scrollY = fresh->scrollY = s;
        clearBuffer(paper);
        kept->draw();
        std::vector<uint16_t> a(screenBuffer, screenBuffer + screenWidth() * screenHeight());
        clearBuffer(paper);
        fresh->draw();
        ASSERT_TRUE(std::equal(a.begin(), a.end(), screenBuffer));
        for (int y = -2; y <= c.height + 1; y += 1)
            for (int x = -2; x <= c.width + 1; x += 3) {
                cHtmlLink* l1 = kept->hitTest(x, y);
                cHtmlLink* l2 = fresh->hitTest(x, y);
                ASSERT_EQ(l1 == nullptr, l2 == nullptr) << x << "," << y;
                if (l1) {
                    ++links;
                    ASSERT_STREQ(l1->href, l2->href) << x << "," << y;
                }
            }
    }
    // The grid found links wherever the page has any.
    EXPECT_EQ(links > 0, std::strcmp(c.page, "empty.htm") != 0);
    // The keyboard's links, their frames and the pixels with a frame drawn.
    ASSERT_EQ(kept->links().size(), fresh->links().size());
    EXPECT_EQ(kept->links().empty(), std::strcmp(c.page, "empty.htm") == 0);
    for (size_t k = 0; k < kept->links().size(); ++k) {
        SCOPED_TRACE("link " + std::to_string(k));
        const cHtmlLinkRun a = kept->links()[k], b = fresh->links()[k];
        ASSERT_TRUE(a.line == b.line && a.first == b.first && a.count == b.count);
        kept->setFocusIndex(static_cast<int32_t>(k));
        fresh->setFocusIndex(static_cast<int32_t>(k));
        for (int32_t s : scrolls) {
            const auto fa = kept->focusFrames(s), fb = fresh->focusFrames(s);
            ASSERT_EQ(fa.size(), fb.size()) << s;
            for (size_t i = 0; i < fa.size(); ++i) ASSERT_EQ(str(fa[i]), str(fb[i])) << s;
        }
        kept->scrollY = fresh->scrollY = scrolls[k % scrolls.size()];
        clearBuffer(paper);
        kept->draw();
        std::vector<uint16_t> a2(screenBuffer, screenBuffer + screenWidth() * screenHeight());
        clearBuffer(paper);
        fresh->draw();
        ASSERT_TRUE(std::equal(a2.begin(), a2.end(), screenBuffer));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, HtmlViewKeptLayout,
                         testing::Values(tSame{"short.htm", 200, 100}, tSame{"wrap.htm", 100, 60},
                                         tSame{"wrap.htm", 7, 30}, tSame{"empty.htm", 50, 50},
                                         tSame{"long.htm", 300, 250}, tSame{"long.htm", 111, 200}));

}  // namespace
