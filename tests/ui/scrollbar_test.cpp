// cScroller and cScrollBar: setParams with its clamping and page rule, the
// change report to the owner, the four keys and the strip's fill.
#include <gtest/gtest.h>

#include <ostream>

#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/scrollbar.h"
#include "ui_support.h"

using namespace uitest;

namespace {

// An owner that counts the value-changed broadcasts of its bar.
class tBarOwner : public cGroup {
public:
    // Goes up by one per cmValueChanged broadcast. Tests that set the bar up first put it back to
    // 0 before the step they measure.
    int changes = 0;
    // The view the last broadcast carried in its info, compared with the bar to show who reported.
    cView* lastInfo = nullptr;
    // The owner's corner is at screen (100, 100), so a bar at its column 10 appears at screen
    // column 110 and row 100. The screen positions in the tests below rest on this.
    tBarOwner() : cGroup(100, 100, 299, 499) {}
    void handleEvent(cEvent& event) override {
        if (event.what == evBroadcast && event.command == cmValueChanged) {
            ++changes;
            lastInfo = static_cast<cView*>(event.info());
        }
        // The base class still gets every event, counted or not. This is the way keys and mouse
        // events given to the desktop go on to the bar inside this group.
        cGroup::handleEvent(event);
    }
};

class ScrollBar : public testing::Test {
protected:
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    tBarOwner* owner = nullptr;
    void SetUp() override {
        desktop = new tTestDesktop;
        owner = new tBarOwner;
        owner->options &= ~ofSelectable;
        desktop->insert(owner);
    }
    // The tests never destroy the owner or a bar themselves; the desktop they were inserted into
    // is the one thing destroyed here.
    void TearDown() override { destroy(desktop); }
    // Bounds include both ends, hence the - 1: width 8 gives columns 10 to 17. extentY is the last
    // row, so 199 makes a bar 200 rows high.
    cScrollBar* bar(int32_t extentY, int32_t width = 8) {
        auto* b = new cScrollBar(10, 0, 10 + width - 1, extentY);
        owner->insert(b);
        return b;
    }
};

// The height in the page rule is extentY, the rows less one: 199 - 15 = 184. Building and
// inserting a bar must not broadcast a change.
TEST_F(ScrollBar, BuiltWithAStepOf15AndAPageOfTheHeightLess15) {
    cScrollBar* b = bar(199);
    EXPECT_EQ(b->step, 15);
    EXPECT_EQ(b->page, 184);
    EXPECT_EQ(b->minValue, 0);
    EXPECT_EQ(b->maxValue, 0);
    EXPECT_EQ(b->value, 0);
    EXPECT_EQ(b->eventMask, 0xFFFFu);
    EXPECT_EQ(owner->changes, 0);
}

// The inputs of one setParams call on a fresh bar and the values it must store. There is no wanted
// step, because the step is expected to be stored as given.
struct tParamsCase {
    const char* name;
    int32_t extentY;
    int32_t step, page, min, max, value;
    int32_t wantPage, wantMin, wantMax, wantValue;
    bool reported;
};
std::ostream& operator<<(std::ostream& os, const tParamsCase& c) { return os << c.name; }

class ScrollBarParams : public ScrollBar, public testing::WithParamInterface<tParamsCase> {};

TEST_P(ScrollBarParams, ClampedStoredAndReported) {
    const tParamsCase& c = GetParam();
    cScrollBar* b = bar(c.extentY);
    b->setParams(c.step, c.page, c.min, c.max, c.value);
    EXPECT_EQ(b->step, c.step);
    EXPECT_EQ(b->page, c.wantPage);
    EXPECT_EQ(b->minValue, c.wantMin);
    EXPECT_EQ(b->maxValue, c.wantMax);
    EXPECT_EQ(b->value, c.wantValue);
    // A fresh bar has range and value 0, so a report is due when the call moves one of these away
    // from 0, and it comes once however many of them change.
    EXPECT_EQ(owner->changes, c.reported ? 1 : 0);
    if (c.reported) {
        EXPECT_EQ(owner->lastInfo, b);
    }
}

// In the first row the range 10 to 0 is turned round to 0 to 10 and the value 20 comes down to 10.
// A page of 300 with step 15 on extentY 199 is cut to 199 - 15 = 184. That row is reported
// although its value stays 0, since the maximum went from 0 to 100; a new step and page with the
// range left at 0 are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBarParams,
    testing::Values(tParamsCase{"swapped range, value above", 99, 1, 5, 10, 0, 20, 5, 0, 10, 10, true},
                    tParamsCase{"value below the range", 99, 15, 50, 5, 30, -4, 50, 5, 30, 5, true},
                    tParamsCase{"page cut to the height less the step", 199, 15, 300, 0, 100, 0, 184, 0, 100, 0, true},
                    tParamsCase{"step plus page equal to the height is kept", 199, 15, 184, 0, 100, 0, 184, 0, 100, 0,
                                true},
                    tParamsCase{"step and page alone are not reported", 199, 3, 30, 0, 0, 0, 30, 0, 0, 0, false},
                    tParamsCase{"a negative range", 99, 15, 50, -20, -10, 0, 50, -20, -10, -10, true}));

// The first call reports, while the same parameters again and setValue(40) find nothing new and
// stay silent. Only 41 brings the count to 2.
TEST_F(ScrollBar, SettingTheSameValuesTwiceReportsOnce) {
    cScrollBar* b = bar(99);
    b->setParams(15, 50, 0, 100, 40);
    b->setParams(15, 50, 0, 100, 40);
    b->setValue(40);
    EXPECT_EQ(owner->changes, 1);
    b->setValue(41);
    EXPECT_EQ(owner->changes, 2);
    EXPECT_EQ(b->value, 41);
}

// cleared and reported are separate because a key can be taken without moving the value: at the
// end of the range the event is cleared but no change is broadcast.
struct tKeyCase {
    const char* name;
    uint16_t keyCode;
    int32_t before, after;
    bool cleared, reported;
};
std::ostream& operator<<(std::ostream& os, const tKeyCase& c) { return os << c.name; }

class ScrollBarKeys : public ScrollBar, public testing::WithParamInterface<tKeyCase> {};

TEST_P(ScrollBarKeys, MoveTheValue) {
    const tKeyCase& c = GetParam();
    cScrollBar* b = bar(199);
    b->setParams(10, 60, 0, 500, c.before);  // step 10, page 60
    // The setParams call above has already reported, so the count starts afresh for the key alone.
    owner->changes = 0;
    cEvent e = keyEvent(c.keyCode);
    desktop->handleEvent(e);
    EXPECT_EQ(b->value, c.after);
    EXPECT_EQ(e.what == evNothing, c.cleared);
    EXPECT_EQ(owner->changes, c.reported ? 1 : 0);
}

// Arrows move by the step and PgUp and PgDn by the page: from 100, PgUp gives 100 - 60 = 40. From
// 30 it would give -30 and stops at the minimum 0. Keys the bar does not use keep their event, so
// others can still have them.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarKeys,
                         testing::Values(tKeyCase{"Up", kbUp, 100, 90, true, true},
                                         tKeyCase{"Down", kbDown, 100, 110, true, true},
                                         tKeyCase{"PgUp", kbPgUp, 100, 40, true, true},
                                         tKeyCase{"PgDn", kbPgDn, 100, 160, true, true},
                                         tKeyCase{"PgUp clamps at the minimum", kbPgUp, 30, 0, true, true},
                                         tKeyCase{"PgDn at the maximum changes nothing", kbPgDn, 500, 500, true, false},
                                         tKeyCase{"Up at the minimum changes nothing", kbUp, 0, 0, true, false},
                                         tKeyCase{"other keys pass", 'j', 100, 100, false, false},
                                         tKeyCase{"Left passes", 0x4B00, 100, 100, false, false}));

// The value 50 of 0 to 100 fills half of the 200 rows, screen rows 100 to 199. The bar is built 12
// wide, yet columns 115 to 121 must show neither of its colours.
TEST_F(ScrollBar, FillFromTheTopInProportionToTheValue) {
    cScrollBar* b = bar(199, 12);  // screen columns 110 to 121, rows 100 to 299
    b->setParams(15, 50, 0, 100, 50);
    // Rows 0 to 99 filled, the rest track; five pixels wide whatever the width.
    EXPECT_EQ(countColour(cRect(110, 100, 114, 199), accentColour), 5 * 100);
    EXPECT_EQ(countColour(cRect(110, 200, 114, 299), buttonColour), 5 * 100);
    EXPECT_EQ(countColour(cRect(115, 100, 121, 299), accentColour), 0);
    EXPECT_EQ(countColour(cRect(115, 100, 121, 299), buttonColour), 0);
    // No drawView() is called in this test, so finding the colours on the monitor shows that
    // setParams both paints and presents the bar.
    EXPECT_EQ(monitorAt(110, 199), accentColour);
    EXPECT_EQ(monitorAt(110, 200), buttonColour);
}

TEST_F(ScrollBar, WithAMaximumOfZeroOnlyTheTrackIsDrawn) {
    cScrollBar* b = bar(199);
    // Drawn by hand because no parameters have been set yet. The range is still 0 to 0, which has
    // no proportion to work out, and the whole strip must come out as track.
    b->drawView();
    EXPECT_EQ(countColour(cRect(110, 100, 114, 299), buttonColour), 5 * 200);
    // At the top of the range nothing is filled either.
    b->setParams(15, 50, 0, 100, 0);
    EXPECT_EQ(countColour(cRect(110, 100, 114, 299), buttonColour), 5 * 200);
    b->setValue(100);
    EXPECT_EQ(countColour(cRect(110, 100, 114, 299), accentColour), 5 * 200);
}

// A scroller clamps, stores and reports like the bar, but has no look or keys of its own: the
// strip stays unpainted and the Down key comes back uncleared with the value still 50.
TEST_F(ScrollBar, TheScrollerDrawsNothingAndTakesNoKeys) {
    auto* s = new cScroller(10, 0, 17, 99);
    owner->insert(s);
    s->setParams(15, 50, 0, 100, 50);
    EXPECT_EQ(owner->changes, 1);
    EXPECT_EQ(countColour(cRect(110, 100, 117, 199), accentColour), 0);
    cEvent e = keyEvent(kbDown);
    s->handleEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(s->value, 50);
}

}  // namespace

namespace {

// The mouse on a bar at screen columns 110 to 114 and rows 100 to 299 (range
// 0 to 100): each step an event, then the value and whether the bar took it.
struct tBarMouseStep {
    uint16_t what;
    int32_t x, y;
    uint8_t button;
    int32_t value;  // after the step
    // True when the bar must clear the event to evNothing; otherwise the event has to come back
    // unconsumed.
    bool taken;
};
struct tBarMouseCase {
    const char* name;
    std::vector<tBarMouseStep> steps;
};
std::ostream& operator<<(std::ostream& os, const tBarMouseCase& c) { return os << c.name; }

// A case's steps run on one bar, so a press carries over to the moves after it, and a step's
// expected value depends on those before.
class ScrollBarMouse : public ScrollBar, public testing::WithParamInterface<tBarMouseCase> {};

TEST_P(ScrollBarMouse, PressAndDragMoveThePosition) {
    cScrollBar* b = bar(199, 5);
    // Starting at 30 lets a step that must be ignored show itself, as the pressed rows in the
    // table lead to other values.
    b->setParams(15, 50, 0, 100, 30);
    int step = 0;
    for (const tBarMouseStep& s : GetParam().steps) {
        cEvent e = mouseEvent(s.what, s.x, s.y, s.button);
        desktop->handleEvent(e);
        EXPECT_EQ(b->value, s.value) << "step " << step;
        EXPECT_EQ(e.what == evNothing, s.taken) << "step " << step;
        ++step;
    }
}

// The row sets the value: row 200 is 100 rows down the 200 and gives 50, row 150 gives 25, and the
// last row, 299, gives 100. Presses count across twelve columns, 110 to 121, though the strip is
// five wide. Once pressed, the bar follows the mouse at any column shown here, 300 included, and
// rows 20 and 900 clamp to 0 and 100. The release ends this, so the move after it is not taken and
// the value stays 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBarMouse,
    testing::Values(
        tBarMouseCase{"a press at the top", {{evMouseDown, 112, 100, 1, 0, true}, {evMouseUp, 112, 100, 1, 0, true}}},
        tBarMouseCase{"a press in the middle", {{evMouseDown, 110, 200, 1, 50, true}}},
        tBarMouseCase{"a press at the bottom", {{evMouseDown, 114, 299, 1, 100, true}}},
        tBarMouseCase{"a press in the gap right of the strip", {{evMouseDown, 121, 200, 1, 50, true}}},
        tBarMouseCase{"a press past the twelve columns", {{evMouseDown, 122, 200, 1, 30, false}}},
        tBarMouseCase{"a press left of the strip", {{evMouseDown, 109, 200, 1, 30, false}}},
        tBarMouseCase{"a press below the strip", {{evMouseDown, 112, 300, 1, 30, false}}},
        tBarMouseCase{"the right button", {{evMouseDown, 112, 200, 2, 30, false}}},
        tBarMouseCase{"a drag past both ends, then the release",
                      {{evMouseDown, 112, 200, 1, 50, true},
                       {evMouseMove, 300, 150, 1, 25, true},
                       {evMouseMove, 112, 20, 1, 0, true},
                       {evMouseMove, 112, 900, 1, 100, true},
                       {evMouseUp, 112, 900, 1, 100, true},
                       {evMouseMove, 112, 150, 0, 100, false}}},
        tBarMouseCase{"a move without a press", {{evMouseMove, 112, 150, 0, 30, false}}}));

}  // namespace
