// cWindow and cDialog: the tinted glass, the title and rule in the accent or
// grey colour, and a dialog's modal loop driven by a scripted event queue.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/font.h"
#include "ui/button.h"
#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/dialog.h"
#include "ui/window.h"
#include "ui_support.h"

using namespace uitest;

namespace {

class Window : public testing::Test {
protected:
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    void SetUp() override { desktop = new tTestDesktop; }
    void TearDown() override { destroy(desktop); }
};

// The colour of the title text and the rule of a window at screen (wx, wy).
void expectTitleColour(int wx, int wy, uint16_t colour, const char* title) {
    EXPECT_EQ(readText(wx + 5, wy + 5, uiFont, static_cast<int>(std::strlen(title)), colour), title);
    EXPECT_EQ(bufferAt(wx, wy + 20), colour);
    EXPECT_EQ(bufferAt(wx + 50, wy + 20), colour);
}

TEST_F(Window, AFocusedWindowDrawsTitleAndRuleInTheAccentColour) {
    auto* w = new cWindow(100, 50, 399, 249, "Hello");
    EXPECT_TRUE(w->options & ofTransparent);
    EXPECT_TRUE(w->options & ofSelectable);
    desktop->insert(w);
    ASSERT_TRUE(w->state & sfFocused);
    expectTitleColour(100, 50, accentColour, "HELLO");
    // The rule stops one pixel short of the right edge, which shows the glass.
    EXPECT_EQ(bufferAt(398, 70), accentColour);
    EXPECT_NE(bufferAt(399, 70), accentColour);
}

TEST_F(Window, TheTitleTurnsGreyWhenAnotherSelectableViewTakesTheFocus) {
    auto* w = new cWindow(100, 50, 399, 249, "Hello");
    desktop->insert(w);
    auto* other = new tProbe(500, 50, 599, 99, "other");
    other->options |= ofSelectable;
    desktop->insert(other);
    EXPECT_FALSE(w->state & sfFocused);
    w->drawView();  // the next repaint
    expectTitleColour(100, 50, inactiveColour, "HELLO");
}

TEST_F(Window, TheInsideOverWhiteIsTheTintedWhite) {
    struct tWhiteDesktop : tTestDesktop {
        void draw() override {
            fillRect(0, 0, extentX, extentY, whiteColour);
            cGroup::draw();
        }
    };
    destroy(desktop);
    desktop = new tWhiteDesktop;
    auto* w = new cWindow(100, 50, 399, 249, "");
    desktop->insert(w);
    EXPECT_EQ(bufferAt(100, 50), 0xBE1B);
    EXPECT_EQ(bufferAt(399, 249), 0xBE1B);
    EXPECT_EQ(bufferAt(250, 150), 0xBE1B);
    EXPECT_EQ(bufferAt(99, 50), whiteColour);
    EXPECT_EQ(monitorAt(250, 150), 0xBE1B);
    // Repainting lays the glass over a fresh background, never over the old glass.
    w->drawView();
    w->drawView();
    EXPECT_EQ(bufferAt(250, 150), 0xBE1B);
}

TEST_F(Window, ChildrenArePaintedOverTheGlass) {
    auto* w = new cWindow(100, 50, 399, 249, "T");
    w->insert(new tProbe(10, 30, 19, 39, "child", nullptr, 0x1234));
    desktop->insert(w);
    EXPECT_EQ(bufferAt(110, 80), 0x1234);
}

// The credits-box pattern: built outside the tree, centred, inserted, executed, destroyed.
class Dialog : public Window {
protected:
    cDialog* dialog = nullptr;
    cButton* ok = nullptr;
    void build(uint16_t okCommand) {
        dialog = new cDialog(0, 0, 299, 149, "About");
        ok = new cButton(120, 110, 179, 129, "O&K", okCommand, 0);
        dialog->insert(ok);
        EXPECT_EQ(dialog->current, nullptr);  // outside the tree: nothing selected
        dialog->options |= ofCentreX | ofCentreY;
        desktop->insert(dialog);
        desktop->stopOnEmpty = dialog;
    }
    // The button's centre on the screen: the dialog is centred at (250, 225).
    static constexpr int okX = 250 + 150, okY = 225 + 120;
};

TEST_F(Dialog, ClosedByItsCommandTwoReturnsTwo) {
    build(cmCancel);
    EXPECT_EQ(dialog->originX, 250);
    EXPECT_EQ(dialog->originY, 225);
    EXPECT_TRUE(dialog->state & sfFocused);
    desktop->mouse(evMouseMove, okX, okY);
    desktop->mouse(evMouseDown, okX, okY);
    desktop->mouse(evMouseUp, okX, okY);
    desktop->mouse(evMouseMove, 0, 0);  // never reached
    EXPECT_EQ(dialog->execute(), cmCancel);
    EXPECT_EQ(desktop->queue.size(), 1u);
    EXPECT_FALSE(dialog->state & sfModal);
    destroy(dialog);
    EXPECT_EQ(desktop->first, nullptr);
}

TEST_F(Dialog, TheHotKeyClosesItToo) {
    build(cmOK);
    desktop->key('K');
    EXPECT_EQ(dialog->execute(), cmOK);
    destroy(dialog);
}

TEST_F(Dialog, CommandsOutsideOneToFourAndAltXDoNotCloseIt) {
    build(7);
    desktop->mouse(evMouseUp, okX, okY);  // fires command 7
    desktop->key(kbAltX);                 // the desktop's own handler does not run
    desktop->command(cmQuit);
    desktop->command(0x1000);
    desktop->command(cmNo);
    EXPECT_EQ(dialog->execute(), cmNo);
    EXPECT_TRUE(desktop->queue.empty());
    EXPECT_EQ(desktop->endState, 0);
    destroy(dialog);
}

TEST_F(Dialog, EveryDialogResultEndsTheLoopWithItsNumber) {
    for (uint16_t result : {cmOK, cmCancel, cmYes, cmNo}) {
        build(result);
        desktop->key('k');
        EXPECT_EQ(dialog->execute(), result);
        destroy(dialog);
    }
}

TEST_F(Dialog, ItsTitleChangesColourWhenAnotherSelectableViewTakesTheFocus) {
    build(cmOK);
    expectTitleColour(250, 225, accentColour, "ABOUT");
    auto* other = new tProbe(0, 0, 49, 49, "other");
    other->options |= ofSelectable;
    desktop->insert(other);
    dialog->drawView();
    expectTitleColour(250, 225, inactiveColour, "ABOUT");
    destroy(dialog);
}

}  // namespace
