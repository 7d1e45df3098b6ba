// cGroup: stacking order, back-to-front drawing, front-to-back dispatch that
// stops at a cleared event, centring, selection and focus travel, findNext.
#include <gtest/gtest.h>

#include <ostream>

#include "ui/desktop.h"
#include "ui/group.h"
#include "ui_support.h"

using namespace uitest;

namespace {

using Group = tDesktopTest;

// insert() puts a child at the front: first is the frontmost view, next leads toward the back and
// prev toward the front. Drawing walks from last to first, so that a nearer child paints over a
// farther one, while events go from first to last. A change to either walk must keep these
// directions opposite.
TEST_F(Group, InsertedLastIsFrontmostDrawnLastAndOfferedFirst) {
    auto* g = new cGroup(0, 0, 299, 99);
    desktop->insert(g);
    auto* a = new tProbe(0, 0, 99, 99, "A", &log, 0x1111);
    auto* b = new tProbe(50, 0, 149, 99, "B", &log, 0x2222);
    auto* c = new tProbe(100, 0, 199, 99, "C", &log, 0x3333);
    g->insert(a);
    g->insert(b);
    g->insert(c);
    EXPECT_EQ(g->first, c);
    EXPECT_EQ(g->last, a);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(a->prev, b);
    EXPECT_EQ(c->prev, nullptr);
    EXPECT_EQ(a->next, nullptr);

    // Inserting into a group in the tree paints as well, so the log is emptied before the call
    // under test.
    log.clear();
    g->drawView();
    EXPECT_EQ(log, (std::vector<std::string>{"draw A", "draw B", "draw C"}));
    // Later children cover earlier ones where they overlap.
    EXPECT_EQ(bufferAt(60, 10), 0x2222);
    // Rectangles include their right and bottom edges. x = 120 lies in B (50 to 149) and in C (100
    // to 199), and C, in front, wins.
    EXPECT_EQ(bufferAt(120, 10), 0x3333);

    log.clear();
    // The point lies outside A, which ends at x = 99, and A still gets the event: the group does
    // not choose receivers by position.
    cEvent e = mouseEvent(evMouseMove, 120, 10);
    g->handleEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"event C", "event B", "event A"}));
}

// clearer names the probe that clears the event. "none" matches no label, so in that case the
// event runs through to the back.
struct tClearCase {
    const char* clearer;
    std::vector<std::string> seen;
};
std::ostream& operator<<(std::ostream& os, const tClearCase& c) { return os << "cleared by " << c.clearer; }

class GroupClear : public Group, public testing::WithParamInterface<tClearCase> {};

TEST_P(GroupClear, AClearedEventReachesNoViewBehind) {
    auto* g = new cGroup(0, 0, 299, 99);
    desktop->insert(g);
    tProbe* probes[3];
    const char* labels[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        probes[i] = new tProbe(i * 10, 0, i * 10 + 9, 9, labels[i], &log);
        // Compared as std::string, because == on two const char* would compare addresses.
        probes[i]->clears = std::string(labels[i]) == GetParam().clearer;
        g->insert(probes[i]);
    }
    log.clear();
    // The point is over A alone, the rearmost probe, yet C is offered the event first. The order
    // comes from stacking, not from what lies under the mouse.
    cEvent e = mouseEvent(evMouseDown, 5, 5);
    g->handleEvent(e);
    EXPECT_EQ(log, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupClear,
                         testing::Values(tClearCase{"C", {"event C"}}, tClearCase{"B", {"event C", "event B"}},
                                         tClearCase{"none", {"event C", "event B", "event A"}}));

TEST_F(Group, OnlyVisibleChildrenWhoseMaskAcceptsTheClassGetIt) {
    auto* g = new cGroup(0, 0, 299, 99);
    desktop->insert(g);
    auto* a = new tProbe(0, 0, 9, 9, "A", &log);
    auto* b = new tProbe(0, 0, 9, 9, "B", &log);
    auto* c = new tProbe(0, 0, 9, 9, "C", &log);
    g->insert(a);
    g->insert(b);
    g->insert(c);
    // C is frontmost and would head both logs if hidden views were served.
    c->hide();
    a->eventMask = 0xFFFF;  // b keeps the default mask, which lacks evKeyDown
    log.clear();
    cEvent key = keyEvent('k');
    g->handleEvent(key);
    EXPECT_EQ(log, (std::vector<std::string>{"event A"}));
    log.clear();
    // The default mask does accept a mouse press, so B now gets the event, and gets it before A
    // because it is in front.
    cEvent down = mouseEvent(evMouseDown, 1, 1);
    g->handleEvent(down);
    EXPECT_EQ(log, (std::vector<std::string>{"event B", "event A"}));
}

// Destroys itself, or its owner, while handling an event, and clears the event.
class tSelfDestroyer : public cView {
public:
    bool destroyOwner = false;
    tSelfDestroyer() : cView(0, 0, 9, 9) {}
    // The event belongs to the caller and outlives this view, so its cleared state is what tells
    // the callers to stop. Clearing comes first because the object may not be used once destroy()
    // has run, whether it was destroyed directly or along with its owner.
    void handleEvent(cEvent& event) override {
        clearEvent(event);
        if (destroyOwner)
            destroy(owner);
        else
            destroy(this);
    }
};

TEST_F(Group, NothingIsTouchedAfterAHandlerThatClearedAndDestroyed) {
    // Under the address sanitizer a touch of the freed child or group fails here.
    for (bool destroyOwner : {false, true}) {
        auto* g = new cGroup(0, 0, 99, 99);
        desktop->insert(g);
        auto* behind = new tProbe(0, 0, 9, 9, "behind", &log);
        g->insert(behind);
        auto* d = new tSelfDestroyer;
        d->destroyOwner = destroyOwner;
        g->insert(d);
        log.clear();
        // Sent through the desktop, so that two nested dispatch loops, the desktop's and g's, have
        // to stop. d was inserted last and therefore handles the event before "behind" can see it.
        cEvent e = mouseEvent(evMouseDown, 1, 1);
        desktop->handleEvent(e);
        EXPECT_EQ(e.what, evNothing);
        // Here g and both its children are gone, so the checks may read only the desktop and the
        // log. The log holds just "~behind", since d writes nothing to it.
        if (destroyOwner) {
            EXPECT_EQ(desktop->first, nullptr);
            EXPECT_EQ(log, (std::vector<std::string>{"~behind"}));
        } else {
            // Here g survives with one child left. It is destroyed by hand so that the second
            // round starts with an empty desktop, as its check of desktop->first requires.
            EXPECT_EQ(g->first, behind);
            EXPECT_EQ(behind->events, 0);
            destroy(g);
        }
    }
}

// An extent is right minus left, so a child from x = 3 to 102 has extentX 99. A centred origin is
// half the difference of the extents: (800 - 99) / 2 = 350. An axis without its option keeps the
// origin given, 3 or 4. For the wide child (800 - 901) / 2 gives -50, where rounding down would
// give -51.
struct tCentreCase {
    uint32_t options;
    int32_t childRight, childBottom;  // child built at (3, 4)
    int32_t originX, originY;
};
std::ostream& operator<<(std::ostream& os, const tCentreCase& c) {
    return os << "options " << c.options << " child to (" << c.childRight << ", " << c.childBottom << ")";
}

class GroupCentre : public Group, public testing::WithParamInterface<tCentreCase> {};

TEST_P(GroupCentre, CentringOnInsert) {
    // extentX 800 and extentY 400, as a group built over (0, 0, 800, 400).
    auto* g = new cGroup(0, 0, 800, 400);
    g->options &= ~ofSelectable;
    const tCentreCase& c = GetParam();
    auto* child = new tProbe(3, 4, c.childRight, c.childBottom, "child");
    // Set before insert(), which is where the centring is done. Assigned rather than or-ed in, so
    // that the child carries no option beyond those of the case.
    child->options = c.options;
    g->insert(child);
    EXPECT_EQ(child->originX, c.originX);
    EXPECT_EQ(child->originY, c.originY);
    destroy(g);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupCentre,
                         testing::Values(tCentreCase{ofCentreX, 102, 53, 350, 4},            // extentX 99
                                         tCentreCase{ofCentreY, 102, 53, 3, 175},            // extentY 49
                                         tCentreCase{ofCentreX | ofCentreY, 103, 54, 350, 175},  // 100 x 50: truncated
                                         tCentreCase{0, 102, 53, 3, 4},
                                         // Wider than the group: negative, truncated toward zero.
                                         tCentreCase{ofCentreX, 904, 53, -50, 4}));

// Linking and selecting are separate steps of insert(). The child gets its owner in any case, but
// painting and selection need a group that is part of the tree.
TEST_F(Group, AGroupOutsideTheTreeNeitherPaintsNorSelects) {
    auto* g = new cGroup(0, 0, 99, 99);
    auto* v = new tProbe(0, 0, 9, 9, "v", &log);
    v->options |= ofSelectable;
    g->insert(v);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(g->current, nullptr);
    EXPECT_FALSE(v->state & sfSelected);
    EXPECT_EQ(v->owner, g);
    destroy(g);
}

TEST_F(Group, ANonSelectableChildInTheTreeRepaintsTheGroup) {
    auto* g = new cGroup(0, 0, 99, 99);
    desktop->insert(g);
    auto* a = new tProbe(0, 0, 9, 9, "A", &log);
    g->insert(a);
    log.clear();
    auto* b = new tProbe(20, 0, 29, 9, "B", &log);
    g->insert(b);
    // A is painted again although B does not overlap it: the insertion redraws the whole group,
    // back to front, not just the newcomer.
    EXPECT_EQ(log, (std::vector<std::string>{"draw A", "draw B"}));
    EXPECT_EQ(g->current, nullptr);
}

// Inserting a selectable view into the focused desktop makes it current, selected and focused at
// once, and takes both states from the view that had them. The option has to be set before
// insert() for this to happen.
TEST_F(Group, SelectionAndFocusMoveWhenASelectableViewIsInsertedIntoTheDesktop) {
    EXPECT_EQ(desktop->state, 7u);
    auto* a = new tProbe(0, 0, 9, 9, "A");
    a->options |= ofSelectable;
    desktop->insert(a);
    EXPECT_EQ(desktop->current, a);
    EXPECT_TRUE(a->state & sfSelected);
    EXPECT_TRUE(a->state & sfFocused);

    auto* b = new tProbe(20, 0, 29, 9, "B");
    b->options |= ofSelectable;
    desktop->insert(b);
    EXPECT_EQ(desktop->current, b);
    EXPECT_TRUE(b->state & sfSelected);
    EXPECT_TRUE(b->state & sfFocused);
    EXPECT_FALSE(a->state & sfSelected);
    EXPECT_FALSE(a->state & sfFocused);

    // Losing the selection while focused hands it on through the unfocus broadcast.
    b->setState(sfSelected, false);
    // b is still a child of the desktop. It has lost its states but not its place, and a is the
    // one other selectable child to turn to.
    EXPECT_EQ(desktop->current, a);
    EXPECT_TRUE(a->state & sfSelected);
    EXPECT_TRUE(a->state & sfFocused);
    EXPECT_FALSE(b->state & sfFocused);
}

TEST_F(Group, DestroyingTheFocusedViewHandsTheFocusOn) {
    auto* a = new tProbe(0, 0, 9, 9, "A");
    auto* b = new tProbe(20, 0, 29, 9, "B");
    a->options |= ofSelectable;
    b->options |= ofSelectable;
    desktop->insert(a);
    desktop->insert(b);
    destroy(b);
    EXPECT_EQ(desktop->current, a);
    EXPECT_TRUE(a->state & sfFocused);
    destroy(a);
    // With no child left to take over, current must become null rather than keep pointing at the
    // destroyed view.
    EXPECT_EQ(desktop->current, nullptr);
    EXPECT_EQ(desktop->first, nullptr);
}

struct tFindCase {
    const char* name;
    std::vector<bool> selectable;  // children front to back
    int from;
    bool towardBack;
    int expected;  // index, or -1 for none
};
std::ostream& operator<<(std::ostream& os, const tFindCase& c) { return os << c.name; }

class GroupFindNext : public Group, public testing::WithParamInterface<tFindCase> {};

// findNext treats the children as a ring. It starts beside from, skips those that are not
// selectable, and comes back to from last. With {true, false, true} and from 0 toward the back, it
// passes 1 and returns 2; from 2 it wraps to 0. When nothing else qualifies it returns from
// itself, even if that is not selectable, so a caller cannot take the result as proof of
// ofSelectable.
TEST_P(GroupFindNext, NextSelectableChild) {
    const tFindCase& c = GetParam();
    auto* g = new cGroup(0, 0, 99, 99);
    std::vector<cView*> kids(c.selectable.size());
    // Inserted back to front, so that kids[0] is first.
    for (size_t i = c.selectable.size(); i-- > 0;) {
        kids[i] = new tProbe(0, 0, 9, 9, "k");
        if (c.selectable[i]) kids[i]->options |= ofSelectable;
        g->insert(kids[i]);
    }
    ASSERT_EQ(g->first, kids[0]);
    cView* got = g->findNext(kids[static_cast<size_t>(c.from)], c.towardBack);
    EXPECT_EQ(got, c.expected < 0 ? nullptr : kids[static_cast<size_t>(c.expected)]);
    destroy(g);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GroupFindNext,
    testing::Values(tFindCase{"only selectable child is from", {false, true, false}, 1, true, 1},
                    tFindCase{"only child", {true}, 0, true, 0},
                    tFindCase{"next behind", {true, false, true}, 0, true, 2},
                    tFindCase{"wraps to the front", {true, false, true}, 2, true, 0},
                    tFindCase{"toward the front wraps to the back", {true, false, true}, 0, false, 2},
                    tFindCase{"from need not be selectable", {false, false, true}, 0, true, 2},
                    tFindCase{"none selectable", {false, false}, 0, true, 0}));

TEST_F(Group, RemoveUnlinksFromEveryPlace) {
    struct tCase {
        int removed;  // index front to back of three
        std::vector<int> left;
    };
    for (const tCase& c : {tCase{0, {1, 2}}, tCase{1, {0, 2}}, tCase{2, {0, 1}}}) {
        auto* g = new cGroup(0, 0, 99, 99);
        cView* kids[3];
        for (int i = 2; i >= 0; --i) {
            kids[i] = new tProbe(0, 0, 9, 9, "k");
            g->insert(kids[i]);
        }
        cView* gone = kids[c.removed];
        // Set by hand: in a group outside the tree no insertion would have made a child current.
        // remove() must clear current when it points at the view being removed.
        g->current = gone;
        g->remove(gone);
        EXPECT_EQ(gone->owner, nullptr);
        EXPECT_EQ(gone->prev, nullptr);
        EXPECT_EQ(gone->next, nullptr);
        EXPECT_EQ(g->current, nullptr);
        // left names the survivors front to back. For removed = 1 they are kids[0] and kids[2],
        // which must now be linked to each other in both directions.
        EXPECT_EQ(g->first, kids[c.left[0]]);
        EXPECT_EQ(g->last, kids[c.left[1]]);
        EXPECT_EQ(g->first->next, g->last);
        EXPECT_EQ(g->last->prev, g->first);
        EXPECT_EQ(g->first->prev, nullptr);
        EXPECT_EQ(g->last->next, nullptr);
        // remove() only detaches. The view no longer has an owner to destroy it, so that falls to
        // the caller.
        destroy(gone);
        destroy(g);
    }
}

TEST_F(Group, DestroyingAGroupDestroysItsChildrenFrontFirst) {
    auto* g = new cGroup(0, 0, 99, 99);
    desktop->insert(g);
    g->insert(new tProbe(0, 0, 9, 9, "A", &log));
    g->insert(new tProbe(0, 0, 9, 9, "B", &log));
    log.clear();
    destroy(g);
    // B was inserted last and is therefore in front, so it goes first. The group also takes itself
    // out of the desktop's list.
    EXPECT_EQ(log, (std::vector<std::string>{"~B", "~A"}));
    EXPECT_EQ(desktop->first, nullptr);
}

TEST_F(Group, AFocusBroadcastIsAdoptedByTheFirstGroupThatSeesIt) {
    // S, V and W are selectable groups inserted in this order. When W takes the
    // focus, V hands the selection to S behind it, and S's focus broadcast is
    // forwarded to the desktop's children: W, frontmost, adopts S as its current.
    auto* s = new cGroup(0, 0, 9, 9);
    auto* v = new cGroup(20, 0, 29, 9);
    auto* w = new cGroup(40, 0, 89, 49);
    auto* button = new tProbe(0, 0, 9, 9, "button", &log);  // not selectable
    w->insert(button);
    desktop->insert(s);
    desktop->insert(v);
    desktop->insert(w);
    EXPECT_EQ(desktop->current, w);
    // current need not be a child: s is owned by the desktop, not by w. Code that follows current
    // must not assume that its owner is this group.
    EXPECT_EQ(w->current, s);
    EXPECT_TRUE(s->state & sfFocused);
    EXPECT_TRUE(w->state & sfFocused);
    EXPECT_FALSE(v->state & sfSelected);

    // W never holds S; destroying S must leave W with no current and must end
    // W's search for a selectable child among children that have none.
    destroy(s);
    EXPECT_EQ(w->current, nullptr);
    EXPECT_EQ(desktop->current, w);

    // Focus goes on travelling normally afterwards.
    auto* x = new tProbe(0, 60, 9, 69, "X");
    x->options |= ofSelectable;
    desktop->insert(x);
    EXPECT_EQ(desktop->current, x);
}

TEST_F(Group, AnAdoptedViewDestroyedWhileTheAdopterIsHiddenIsForgotten) {
    auto* s = new cGroup(0, 0, 9, 9);
    auto* v = new cGroup(20, 0, 29, 9);
    auto* w = new cGroup(40, 0, 89, 49);
    desktop->insert(s);
    desktop->insert(v);
    desktop->insert(w);
    ASSERT_EQ(w->current, s);
    w->hide();  // w sees no broadcast while hidden
    destroy(s);
    EXPECT_EQ(w->current, nullptr);
    // Handed straight to w, since the desktop would pass over a hidden view. If w still held s,
    // handling this broadcast would touch freed memory; with current null it simply adopts v.
    cEvent e = commandEvent(evBroadcast, cmFocused, v);
    w->handleEvent(e);  // would unselect its current
    EXPECT_EQ(w->current, v);
}

}  // namespace
