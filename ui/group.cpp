// cGroup: insertion with centring, removal, the selectable-child walk, drawing
// and the event dispatch that stops at a cleared event.
#include "ui/group.h"

#include <algorithm>
#include <vector>

#include "ui/desktop.h"

namespace {
// Every group alive, so that a destroyed view can be taken out of their `current`.
std::vector<cGroup*>& liveGroups() {
    // Never freed: groups may outlive the end of main in a host's statics.
    static auto* groups = new std::vector<cGroup*>;
    return *groups;
}
}  // namespace

cGroup::cGroup(int32_t left, int32_t top, int32_t right, int32_t bottom) : cView(left, top, right, bottom) {
    options |= ofSelectable;
    eventMask = 0xFFFF;
    liveGroups().push_back(this);
}

cGroup::~cGroup() {
    destroyChildren();
    auto& groups = liveGroups();
    groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
}

void cGroup::destroyChildren() {
    hide();
    // Each child's destructor unlinks it, so the front moves on by itself.
    while (first) destroy(first);
}

void cGroup::forgetCurrent(const cView* view) {
    for (cGroup* g : liveGroups())
        if (g->current == view) g->current = nullptr;
}

void cGroup::insert(cView* child) {
    if (!child) return;
    if (child->options & ofCentreX) child->originX = (extentX - child->extentX) / 2;
    if (child->options & ofCentreY) child->originY = (extentY - child->extentY) / 2;
    child->owner = this;
    if (!first) {
        first = last = child;
    } else {
        first->prev = child;
        child->next = first;
        first = child;
    }
    // A group still being built outside the tree neither paints nor selects.
    if (owner || this == static_cast<cView*>(theDesktop())) {
        if (child->options & ofSelectable)
            child->setState(sfSelected, true);
        else
            drawView();
    }
}

void cGroup::remove(cView* child) {
    if (!child || child->owner != this) return;
    child->owner = nullptr;
    if (child != first && child != last) {
        if (child->prev) child->prev->next = child->next;
        if (child->next) child->next->prev = child->prev;
    }
    if (child == first) {
        first = child->next;
        if (first)
            first->prev = nullptr;
        else
            last = nullptr;
    }
    if (child == last) {
        last = child->prev;
        if (last)
            last->next = nullptr;
        else
            first = nullptr;
    }
    child->prev = nullptr;
    child->next = nullptr;
    if (current == child) current = nullptr;
}

cView* cGroup::findNext(cView* from, bool towardBack) {
    if (!from) return nullptr;
    cView* n = towardBack ? from->next : from->prev;
    // `from` may be a view this group adopted without holding it: then the walk
    // never meets it again, and a second wrap ends it instead of going round forever.
    int wraps = 0;
    while (n != from) {
        if (!n) {
            if (++wraps > 1) return from;
            n = towardBack ? first : last;
            if (!n) return nullptr;
            if (n == from) return from;
        }
        if (n->options & ofSelectable) return n;
        n = towardBack ? n->next : n->prev;
    }
    return from;
}

void cGroup::draw() {
    for (cView* v = last; v; v = v->prev)
        if (v->state & sfVisible) v->draw();
}

void cGroup::handleEvent(cEvent& event) {
    if (event.what == evBroadcast) {
        if (event.command == cmUnfocused && current && event.info() == current) {
            cView* old = current;
            cView* n = findNext(old, true);
            current = n == old ? nullptr : n;
            if (current) current->setState(sfSelected, true);
            clearEvent(event);
        } else if (event.command == cmFocused && event.info() != current) {
            // Adopted whether or not the view is a child of this group.
            if (current) current->setState(sfSelected, false);
            current = static_cast<cView*>(event.info());
            clearEvent(event);
        }
    }
    // A handler that cleared the event may have destroyed its view (and this
    // group with it): nothing is touched after it, not even its `next`.
    for (cView* v = first; v && event.what != evNothing;) {
        if ((v->eventMask & event.what) && (v->state & sfVisible)) {
            v->handleEvent(event);
            if (event.what == evNothing) return;
        }
        v = v->next;
    }
}
