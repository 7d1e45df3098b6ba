// cClock and cTimer through the headless machine's virtual clocks: the texts
// in brackets, the 500 ms tick, the idle list; zeroPad.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "graphics/font.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ui/clock.h"
#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/timer.h"
#include "ui_support.h"

using namespace uitest;

namespace {

// One call of zeroPad and the text it must give. The text is a plain C string; EXPECT_EQ can
// compare its contents only because zeroPad's result is a string object and not a pointer.
struct tPadCase {
    int32_t number, width;
    const char* text;
};
// Googletest prints the parameter with this operator when a case fails, as "123 to 2"; without it
// the report would show the raw bytes of the struct. It has to stay in the namespace of tPadCase
// to be found.
std::ostream& operator<<(std::ostream& os, const tPadCase& c) { return os << c.number << " to " << c.width; }

class ZeroPad : public testing::TestWithParam<tPadCase> {};

TEST_P(ZeroPad, DecimalWithLeadingZeros) { EXPECT_EQ(zeroPad(GetParam().number, GetParam().width), GetParam().text); }

// The width is a minimum, never a cut: 123 in width 2 keeps its three digits, and width 0 adds
// nothing to "5". For -5 in width 3 the text "-5" counts as two characters, so one zero is added,
// giving "0-5". INT32_MIN has no positive counterpart in 32 bits, so negating it before conversion
// would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, ZeroPad,
                         testing::Values(tPadCase{7, 2, "07"}, tPadCase{123, 2, "123"}, tPadCase{0, 2, "00"},
                                         tPadCase{59, 2, "59"}, tPadCase{5, 0, "5"}, tPadCase{0, 1, "0"},
                                         tPadCase{42, 5, "00042"},
                                         // The zeros go in front of the sign too.
                                         tPadCase{-5, 2, "-5"}, tPadCase{-5, 3, "0-5"},
                                         tPadCase{INT32_MIN, 2, "-2147483648"}));

// Puts a counter in front of the draw of any view class. The constructors are inherited, so a
// counted view takes the same arguments as the plain one and still paints as usual.
template <class T>
class tCounting : public T {
public:
    int draws = 0;
    using T::T;
    void draw() override {
        ++draws;
        T::draw();
    }
};

// Indicators at screen (10, 10), 200 x 20: the text's cell starts at y = 13.
class Indicator : public testing::Test {
protected:
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    const cFont* font = nullptr;
    void SetUp() override {
        platform::headless::advanceClock(1000);
        desktop = new tTestDesktop;
        font = findFont("System", 16, 0);
        ASSERT_NE(font, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the desktop goes while the screen it
    // draws on still exists.
    void TearDown() override { destroy(desktop); }
    // The bracketed text, read where the indicator centres it.
    std::string shown(int length) {
        // Ten characters of 12 pixels take 120 of the 200, so the text starts at 10 + 40 = 50.
        // Eleven characters take 132 and start at 44, which is why the caller has to pass the
        // length it expects.
        const int x = 10 + (200 - length * 12) / 2;
        return readText(x, 13, font, length, indicatorColour);
    }
};

TEST_F(Indicator, TheClockShowsTheTimeOfDay) {
    platform::headless::setTimeOfDay(9, 5, 3);
    auto* clock = new cClock(10, 10, 209, 29);
    desktop->insert(clock);
    EXPECT_STREQ(clock->name, "Clock");
    EXPECT_EQ(clock->idlePriority, 2);
    EXPECT_EQ(clock->font, font);
    EXPECT_EQ(shown(10), "[09:05:03]");
    EXPECT_EQ(bufferAt(10, 10), panelColour);
    EXPECT_EQ(bufferAt(209, 29), panelColour);
    EXPECT_EQ(monitorAt(10, 10), panelColour);
    platform::headless::setTimeOfDay(23, 59, 58);
    // No tick is needed here: the clock takes the time of day when it draws, unlike the timer
    // below, whose text changes only with idle().
    clock->drawView();
    EXPECT_EQ(shown(10), "[23:59:58]");
}

TEST_F(Indicator, TheTimerShowsTheTimeSinceItWasBuiltAsOfItsLastTick) {
    auto* timer = new cTimer(10, 10, 209, 29);
    desktop->insert(timer);
    EXPECT_STREQ(timer->name, "Timer");
    EXPECT_EQ(timer->idlePriority, 2);
    EXPECT_EQ(timer->startTime, platform::clockMs());
    EXPECT_EQ(shown(10), "[00:00:00]");
    // 3723000 ms are 3600 + 2 * 60 + 3 seconds, or 01:02:03.
    platform::headless::advanceClock(3723000);
    timer->drawView();
    EXPECT_EQ(shown(10), "[00:00:00]") << "no tick yet";
    timer->idle();
    EXPECT_EQ(shown(10), "[01:02:03]");
    // Brings the total since the timer was built to exactly 100 hours. The hours neither wrap nor
    // lose a digit, so the text grows to eleven characters.
    platform::headless::advanceClock(100u * 3600000u - 3723000u);
    timer->idle();
    EXPECT_EQ(shown(11), "[100:00:00]");
}

TEST_F(Indicator, FiveHundredMillisecondsDoNotRepaintFiveHundredAndOneDo) {
    auto* clock = new tCounting<cClock>(10, 10, 209, 29);
    auto* timer = new tCounting<cTimer>(10, 40, 209, 59);
    desktop->insert(clock);
    desktop->insert(timer);
    // Inserting the views may already have drawn them, so the test counts from here and not from
    // zero.
    const int clockDraws = clock->draws, timerDraws = timer->draws;
    platform::headless::advanceClock(500);
    clock->idle();
    timer->idle();
    EXPECT_EQ(clock->draws, clockDraws);
    EXPECT_EQ(timer->draws, timerDraws);
    // Makes 501 ms since the views were built. The tick needs more than 500 ms, not 500 exactly.
    platform::headless::advanceClock(1);
    clock->idle();
    timer->idle();
    EXPECT_EQ(clock->draws, clockDraws + 1);
    EXPECT_EQ(timer->draws, timerDraws + 1);
    EXPECT_EQ(clock->lastTick, platform::clockMs());
    // The next tick counts from this one.
    platform::headless::advanceClock(500);
    // 1001 ms after the start but only 500 after the last tick at 501. A tick tied to fixed
    // multiples of 500 would repaint here.
    clock->idle();
    EXPECT_EQ(clock->draws, clockDraws + 1);
}

TEST_F(Indicator, TheDesktopRunsThemFromTheIdleList) {
    auto* clock = new tCounting<cClock>(10, 10, 209, 29);
    auto* timer = new tCounting<cTimer>(10, 40, 209, 59);
    desktop->insert(clock);
    desktop->insert(timer);
    ASSERT_EQ(desktop->idleList->count, 2);
    EXPECT_EQ(desktop->idleList->at<cObject>(0), clock);
    EXPECT_EQ(desktop->idleList->at<cObject>(1), timer);
    desktop->scripted = false;
    const int clockDraws = clock->draws, timerDraws = timer->draws;
    platform::headless::advanceClock(501);
    cEvent e;
    // One read of the real event source also makes one idle pass, and with no input waiting both
    // indicators get their turn in it.
    desktop->getEvent(e);
    EXPECT_EQ(clock->draws, clockDraws + 1);
    EXPECT_EQ(timer->draws, timerDraws + 1);
}

TEST_F(Indicator, DestroyingAClockTakesItOffTheIdleList) {
    auto* clock = new cClock(10, 10, 209, 29);
    auto* timer = new tCounting<cTimer>(10, 40, 209, 59);
    desktop->insert(clock);
    desktop->insert(timer);
    destroy(clock);
    ASSERT_EQ(desktop->idleList->count, 1);
    EXPECT_EQ(desktop->idleList->at<cObject>(0), timer);
    // The loop never calls the destroyed clock (the address sanitizer would say so).
    desktop->scripted = false;
    const int draws = timer->draws;
    for (int i = 0; i < 3; ++i) {
        // 600 ms is past the 500 ms limit on every round, so each pass must draw the timer exactly
        // once.
        platform::headless::advanceClock(600);
        cEvent e;
        desktop->getEvent(e);
    }
    EXPECT_EQ(timer->draws, draws + 3);
    destroy(timer);
    EXPECT_EQ(desktop->idleList->count, 0);
}

TEST_F(Indicator, WithoutADesktopNothingIsRegistered) {
    destroy(desktop);
    desktop = nullptr;
    auto* clock = new cClock(0, 0, 99, 19);
    destroy(clock);  // nothing to take off, and nothing to fail
    // TearDown destroys whatever desktop the fixture holds, so the test leaves a new one in place.
    desktop = new tTestDesktop;
    EXPECT_EQ(desktop->idleList->count, 0);
}

}  // namespace
