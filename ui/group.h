// cGroup: a view that owns its children through their links, draws them back
// to front, offers events to them front to back and keeps the selected one.
#pragma once
#include <cstdint>

#include "ui/view.h"

class cGroup : public cView {
public:
    cView* first = nullptr;    // frontmost, inserted last
    cView* last = nullptr;     // backmost, inserted first
    cView* current = nullptr;  // the selected child, or none

    cGroup(int32_t left, int32_t top, int32_t right, int32_t bottom);
    ~cGroup() override;

    void draw() override;
    void handleEvent(cEvent& event) override;

    void insert(cView* child);
    void remove(cView* child);
    cView* findNext(cView* from, bool towardBack);

    // A destroyed view stops being the current view of every group, also of
    // groups that adopted it through a focus broadcast without holding it.
    static void forgetCurrent(const cView* view);

protected:
    // The group's share of destruction: hidden, then every child destroyed.
    void destroyChildren();
};
