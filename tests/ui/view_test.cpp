// cView: geometry, painting and presenting with the redraw lock, state travel,
// the modal loop and the destructor, on real view trees.
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "ui/desktop.h"
#include "ui/group.h"
#include "ui_support.h"

using namespace uitest;

namespace {

using View = tDesktopTest;

// A view that ends its modal loop with the numbers it is given, one per pass.
class tEnder : public cView {
public:
    // A 0 here stands for a pass that must not end the loop.
    std::vector<uint16_t> results;
    // Counts the calls of handleEvent and is also the index into results. Once the results are
    // used up, endModal is no longer called.
    size_t pass = 0;
    int nothingSeen = 0;
    tEnder() : cView(0, 0, 9, 9) {}
    void handleEvent(cEvent& event) override {
        if (event.what == evNothing) ++nothingSeen;
        if (pass < results.size()) endModal(results[pass]);
        ++pass;
    }
};

TEST(ViewGeometry, FieldsFromTheRectangle) {
    // Stands alone, without a desktop or a display, so this checks what the constructor itself
    // sets.
    cView v(10, 20, 109, 69);
    EXPECT_EQ(v.originX, 10);
    EXPECT_EQ(v.originY, 20);
    // Extents are the last local coordinate, one less than the size: 109 - 10 = 99 for a view 100
    // wide.
    EXPECT_EQ(v.extentX, 99);
    EXPECT_EQ(v.extentY, 49);
    EXPECT_EQ(v.options, 0u);
    EXPECT_EQ(v.eventMask, 0xFF0Fu);
    EXPECT_EQ(v.state, static_cast<uint32_t>(sfVisible));
    EXPECT_EQ(v.owner, nullptr);
    cRect b = v.getBounds();
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 20);
    EXPECT_EQ(b.right, 109);
    EXPECT_EQ(b.bottom, 69);
    cRect e = v.getExtent();
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.right, 99);
    EXPECT_EQ(e.bottom, 49);
}

TEST_F(View, MakeLocalAndContainsPointThroughTwoOwners) {
    auto* g = new cGroup(100, 50, 399, 249);
    desktop->insert(g);
    auto* v = new tProbe(10, 20, 109, 69, "v");
    g->insert(v);
    // Each owner's origin is taken off in turn: 115 - 100 - 10 = 5 and 75 - 50 - 20 = 5.
    cPoint p = v->makeLocal(cPoint{115, 75});
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    struct tCase {
        int x, y;
        bool inside;
    };
    // The view covers screen (110, 70) to (209, 119), edges included.
    for (tCase c : {tCase{110, 70, true}, tCase{209, 119, true}, tCase{210, 119, false}, tCase{209, 120, false},
                    tCase{109, 70, false}, tCase{110, 69, false}}) {
        EXPECT_EQ(v->containsPoint(cPoint{c.x, c.y}), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(View, ContainsPointIsNotClippedByTheOwner) {
    auto* g = new cGroup(100, 100, 149, 149);
    desktop->insert(g);
    auto* v = new tProbe(40, 0, 99, 9, "v");  // sticks out to the right of g
    g->insert(v);
    // v covers screen x 140 to 199 while g ends at 149, so x = 190 is in v but outside its owner.
    // A true result alone does not mean that the view can be seen at that point.
    EXPECT_TRUE(v->containsPoint(cPoint{190, 105}));
}

TEST_F(View, ExtentToScreenIsCutAtEveryOwner) {
    auto* g = new cGroup(100, 100, 149, 149);
    desktop->insert(g);
    auto* v = new tProbe(40, -10, 99, 29, "v");
    g->insert(v);
    cRect r = v->extentToScreen(v->getExtent());
    // Local (0, 0, 59, 39) -> in g (40, -10, 99, 29) -> cut to g (40, 0, 49, 29) -> screen.
    EXPECT_EQ(r.left, 140);
    // The ten rows of v above g are cut off, so the top is g's own edge, 100 + 0.
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 149);
    EXPECT_EQ(r.bottom, 129);
}

TEST_F(View, DrawViewPaintsAndPresentsOnlyItsRectangle) {
    auto* v = new tProbe(10, 20, 109, 69, "v", nullptr, 0x1234);
    desktop->insert(v);
    // A third colour, put in after the insertion has presented the desktop. If drawView presented
    // more than its own rectangle, this colour would turn up in the checks outside the view.
    clearBuffer(0x5555);  // painted but not presented
    v->drawView();
    EXPECT_EQ(countColour(cRect(10, 20, 109, 69), 0x1234), 100 * 50);
    EXPECT_EQ(monitorAt(10, 20), 0x1234);
    EXPECT_EQ(monitorAt(109, 69), 0x1234);
    // Outside the view the frame still shows the last presented picture.
    EXPECT_EQ(monitorAt(110, 69), backgroundColour);
    EXPECT_EQ(monitorAt(9, 20), backgroundColour);
}

TEST_F(View, RedrawLockBatchesIntoOneDraw) {
    auto* v = new tProbe(10, 10, 19, 19, "v");
    desktop->insert(v);
    const int before = v->draws;
    // Locks nest, so two are taken to show that the first unlock draws nothing.
    lockRedraw();
    lockRedraw();
    v->drawView();
    v->drawView();
    EXPECT_EQ(v->draws, before);
    unlockRedraw(v);
    EXPECT_EQ(v->draws, before);
    // The count reaches 0 here, and the view passed in is drawn once, however many drawView calls
    // were held back.
    unlockRedraw(v);
    EXPECT_EQ(v->draws, before + 1);
    EXPECT_EQ(redrawLock, 0);
}

TEST_F(View, TransparentAndHiddenViewsRepaintTheirOwner) {
    auto* v = new tProbe(10, 10, 19, 19, "v");
    desktop->insert(v);
    // The desktop's draw count tells whether the owner was repainted; each of the three steps
    // below must add exactly one.
    int desktopDraws = desktop->draws;
    v->options |= ofTransparent;
    v->drawView();
    EXPECT_EQ(desktop->draws, desktopDraws + 1);
    v->options &= ~ofTransparent;
    v->hide();  // repaints the owner, without the hidden view
    EXPECT_EQ(desktop->draws, desktopDraws + 2);
    EXPECT_EQ(bufferAt(10, 10), backgroundColour);
    const int vDraws = v->draws;
    // A hidden view passes the request on to its owner, which paints without it: the desktop's
    // count goes up and the view's own does not.
    v->drawView();
    EXPECT_EQ(v->draws, vDraws);
    EXPECT_EQ(desktop->draws, desktopDraws + 3);
}

TEST_F(View, AHiddenViewInsideAHiddenOwnerPaintsNothing) {
    auto* g = new cGroup(0, 0, 99, 99);
    desktop->insert(g);
    auto* v = new tProbe(10, 10, 19, 19, "v");
    g->insert(v);
    g->hide();
    v->hide();
    // Taken after both hides, because hiding g repaints the desktop itself.
    const int desktopDraws = desktop->draws;
    v->drawView();
    EXPECT_EQ(desktop->draws, desktopDraws);
}

TEST_F(View, SetStateOfABitAlreadySetDoesNothing) {
    auto* v = new tProbe(10, 10, 19, 19, "v");
    desktop->insert(v);
    const int draws = v->draws;
    // The view is visible from its constructor, and it is not selected because it lacks
    // ofSelectable, so both calls ask for the state it already has.
    v->setState(sfVisible, true);
    EXPECT_EQ(v->draws, draws);
    v->setState(sfSelected, false);
    EXPECT_EQ(v->draws, draws);
}

TEST_F(View, ModalLoopEndsOnTheFirstNonZeroResult) {
    struct tCase {
        std::vector<uint16_t> results;
        uint16_t expected;
        size_t passes;
    };
    // The expected value is the first non-zero result and passes is its place in the list: with
    // {0, 7} the first pass goes on and the second ends with 7.
    for (const tCase& c : {tCase{{3}, 3, 1}, tCase{{0, 0, 3}, 3, 3}, tCase{{0, 7}, 7, 2}}) {
        auto* v = new tEnder;
        desktop->insert(v);
        v->results = c.results;
        // Every pass asks for an event: here evNothing each time.
        for (size_t i = 0; i < c.passes; ++i) desktop->queue.push_back(cEvent{});
        // The queue holds exactly one event for each expected pass, so a loop that ran once more
        // would empty the script and fail the test.
        EXPECT_EQ(v->execute(), c.expected);
        EXPECT_EQ(v->pass, c.passes);
        EXPECT_EQ(v->nothingSeen, static_cast<int>(c.passes)) << "handleEvent runs on empty passes too";
        EXPECT_FALSE(v->state & sfModal);
        destroy(v);
    }
}

TEST_F(View, DestructorHidesUnselectsAndLeavesTheOwner) {
    auto* g = new cGroup(0, 0, 199, 199);
    g->options &= ~ofSelectable;  // in the tree, but off the focused path
    desktop->insert(g);
    auto* a = new tProbe(0, 0, 9, 9, "a", &log);
    auto* b = new tProbe(20, 0, 29, 9, "b", &log);
    // Has to be set before the insertion, which is what makes b current; a stays unselectable.
    b->options |= ofSelectable;
    g->insert(a);
    g->insert(b);
    EXPECT_EQ(g->current, b);
    EXPECT_TRUE(b->state & sfSelected);
    EXPECT_FALSE(b->state & sfFocused);
    // Drops the draws logged while the tree was built, so that only the destruction is compared.
    log.clear();
    destroy(b);
    EXPECT_EQ(g->first, a);
    EXPECT_EQ(g->last, a);
    EXPECT_EQ(a->prev, nullptr);
    // With b gone only a is left, and it is not selectable, so there is nothing for current to
    // move to.
    EXPECT_EQ(g->current, nullptr);
    // The derived part goes first; hiding repaints the owner without b, and so
    // does losing the selection.
    EXPECT_EQ(log, (std::vector<std::string>{"~b", "draw a", "draw a"}));
}

TEST_F(View, LosingTheSelectionMovesTheOwnersCurrentToTheNextSelectable) {
    auto* g = new cGroup(0, 0, 199, 199);
    g->options &= ~ofSelectable;
    desktop->insert(g);
    auto* c = new tProbe(40, 0, 49, 9, "c");
    auto* b = new tProbe(20, 0, 29, 9, "b");
    b->options |= ofSelectable;
    g->insert(c);
    g->insert(b);
    // Set only once b is current, so that no insertion can select c.
    c->options |= ofSelectable;
    EXPECT_EQ(g->current, b);
    b->setState(sfSelected, false);
    // The owner's current moves on; the view it moves to is not selected by it.
    EXPECT_EQ(g->current, c);
    EXPECT_FALSE(c->state & sfSelected);
    EXPECT_FALSE(b->state & sfSelected);
}

TEST_F(View, GetEventAndPutEventClimbToTheDesktop) {
    auto* g = new cGroup(0, 0, 99, 99);
    desktop->insert(g);
    auto* v = new tProbe(0, 0, 9, 9, "v");
    g->insert(v);
    v->putEvent(keyEvent(0x1234));
    EXPECT_EQ(desktop->pendingEvent.what, evKeyDown);
    EXPECT_EQ(desktop->pendingEvent.keyCode, 0x1234);
    desktop->key(0x4321);
    cEvent e;
    // Climbs to tTestDesktop::getEvent, which takes the queued key 0x4321 and not the 0x1234 still
    // waiting in pendingEvent.
    v->getEvent(e);
    EXPECT_EQ(e.keyCode, 0x4321);
}

}  // namespace
