// cButton and cImageButton: title parsing, the two looks, firing on release
// and by hot key, and a receiver that destroys the button it was sent by.
#include <gtest/gtest.h>

#include <ostream>

#include "graphics/font.h"
#include "ui/button.h"
#include "ui/constants.h"
#include "ui/desktop.h"
#include "ui/group.h"
#include "ui/imagebutton.h"
#include "ui_support.h"

using namespace uitest;

namespace {

// Drives real buttons inside a small view tree and checks the commands they send and the pixels
// they leave. The Button fixture nests a button in a recording receiver in a desktop, and send()
// feeds each event in at the desktop. A button that fires sends a command to its owner, or to the
// desktop if flagged so, and the receiver's answer decides whether it lights up again. ImageButton
// reuses the same tree for the picture button. Coordinates in events and pixel checks are screen
// positions, while views are built in their owner's coordinates.
struct tTitleCase {
    const char* title;
    const char* text;
    // Stored in lower case; 0 means the title has no hot key.
    uint8_t hotkey;
    // Position in the stripped text, not in the title, or -1 without a hot key.
    int32_t hotkeyIndex;
};
// The quotes keep the empty title visible in a failure message.
std::ostream& operator<<(std::ostream& os, const tTitleCase& c) { return os << '"' << c.title << '"'; }

class ButtonTitle : public testing::TestWithParam<tTitleCase> {};

// For "O&K" the ampersand is dropped, the text becomes "OK", and the K at index 1 is kept as 'k'.
// A new button must also start dark and not be selectable.
TEST_P(ButtonTitle, TheFirstAmpersandMarksTheHotKey) {
    cButton b(0, 0, 9, 9, GetParam().title, 1, 0);
    EXPECT_STREQ(b.text, GetParam().text);
    EXPECT_EQ(b.hotkey, GetParam().hotkey);
    EXPECT_EQ(b.hotkeyIndex, GetParam().hotkeyIndex);
    EXPECT_FALSE(b.highlighted);
    EXPECT_EQ(b.eventMask, 0xFFFFu);
    EXPECT_FALSE(b.options & ofSelectable);
}

// Only the first ampersand is special. In "A&&B" it marks the second one, which stays in the text
// and becomes the hot key. In "Tom & &Jerry" it marks the space after it, now at index 4, and the
// later ampersand stays as plain text.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonTitle,
                         testing::Values(tTitleCase{"O&K", "OK", 'k', 1}, tTitleCase{"Quit", "Quit", 0, -1},
                                         tTitleCase{"&Yes", "Yes", 'y', 0}, tTitleCase{"A&&B", "A&B", '&', 1},
                                         tTitleCase{"Tom & &Jerry", "Tom  &Jerry", ' ', 4},
                                         // A "&" at the end marks nothing.
                                         tTitleCase{"OK&", "OK", 0, -1}, tTitleCase{"", "", 0, -1}));

TEST(ToLowerAscii, OnlyCapitalLettersChange) {
    struct tCase {
        uint8_t in, out;
    };
    // '@' and '[' are the neighbours of 'A' and 'Z' in ASCII and catch a range that is one too
    // wide. 0xC4 is a capital letter in Latin-1 but lies outside ASCII, so it must stay as it is.
    for (tCase c : {tCase{'A', 'a'}, tCase{'Z', 'z'}, tCase{'K', 'k'}, tCase{'@', '@'}, tCase{'[', '['},
                    tCase{'a', 'a'}, tCase{'z', 'z'}, tCase{'0', '0'}, tCase{0, 0}, tCase{0xC4, 0xC4}})
        EXPECT_EQ(toLowerAscii(c.in), c.out) << static_cast<int>(c.in);
}

// The transparency tests look for this colour where the picture paints nothing, so it has to
// differ from the face and picture colours.
constexpr uint16_t receiverColour = 0x4208;

// A group that paints a background, records the commands it is sent and answers as told; it may
// destroy the sender first.
class tReceiver : public cGroup {
public:
    std::vector<uint16_t> commands;
    bool answerNone = false;
    bool destroySender = false;
    // Taken while the command is being handled, which shows that the button goes dark before it
    // sends and not only afterwards.
    bool senderWasDark = false;
    int draws = 0;
    tReceiver() : cGroup(100, 100, 499, 399) {}
    void draw() override {
        ++draws;
        // Fills the whole extent, so it has to come before the group's drawing or it would cover
        // it.
        fillRect(0, 0, extentX, extentY, receiverColour);
        cGroup::draw();
    }
    // The group's own handling runs first; only a command still left after that is recorded and
    // answered.
    void handleEvent(cEvent& event) override {
        cGroup::handleEvent(event);
        if (event.what != evCommand) return;
        commands.push_back(event.command);
        // The command carries its sender in info. The two dynamic casts below find out which
        // button class it is, and at most one of them matches.
        auto* sender = static_cast<cView*>(event.info());
        if (auto* b = dynamic_cast<cButton*>(sender)) senderWasDark = !b->highlighted;
        if (auto* b = dynamic_cast<cImageButton*>(sender)) senderWasDark = !b->highlighted;
        // Comes after the highlight state is read, because the sender no longer exists from here
        // on.
        if (destroySender) destroy(sender);
        // A null info is the answer "none", which tells the button to stay dark. After a
        // destruction it is required, since the pointer would otherwise lead to a freed view. Left
        // alone, info still holds the sender and counts as an answer.
        if (answerNone || destroySender) event.setInfo(nullptr);
        clearEvent(event);
    }
};

// Counts repaints, so a test can tell one redraw from two where the pixels would look the same.
class tCountingButton : public cButton {
public:
    int draws = 0;
    using cButton::cButton;
    void draw() override {
        ++draws;
        cButton::draw();
    }
};

// The receiver at screen (100, 100); the button at (10, 10) to (69, 29) in it,
// so screen (110, 110) to (169, 129).
class Button : public testing::Test {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the views
    // that draw on it.
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    tReceiver* receiver = nullptr;
    tCountingButton* button = nullptr;
    void SetUp() override {
        desktop = new tTestDesktop;
        receiver = new tReceiver;
        receiver->options &= ~ofSelectable;
        desktop->insert(receiver);
        button = new tCountingButton(10, 10, 69, 29, "O&K", 0x1234, 0);
        receiver->insert(button);
    }
    // Destroys whichever desktop the pointer holds at the end, so a test that replaces the desktop
    // must store the new one here.
    void TearDown() override { destroy(desktop); }
    // Takes the event by value and hands that copy to the desktop by reference. What is left in it
    // afterwards goes into lastWhat: evNothing if a view consumed the event, the original kind if
    // not.
    void send(cEvent e) {
        // Moves the shared pointer position along with the event, so code that reads mouseX and
        // mouseY sees the same place as code that reads the event.
        if (e.what & evMouse) {
            mouseX = e.x;
            mouseY = e.y;
        }
        desktop->handleEvent(e);
        lastWhat = e.what;
    }
    uint16_t lastWhat = 0;
};

TEST_F(Button, NormalLookBlueFaceWhiteTextAccentHotKeyAndFrame) {
    button->drawView();
    // 59 is extentX, 69 - 10. If "OK" is 12 pixels wide, the offset is (59 - 12 + 1) / 2 = 24 and
    // x0 is 134.
    const int x0 = 110 + (59 - textWidth("OK", uiFont) + 1) / 2;  // (extentX - width + 1) / 2
    const int y0 = 110 + (19 + 1 - uiFont->height) / 2;
    EXPECT_EQ(readText(x0, y0, uiFont, 1, whiteColour), "O");
    // The K is read on its own because it has another colour; it starts 6 pixels on, after the O.
    EXPECT_EQ(readText(x0 + 6, y0, uiFont, 1, accentColour), "K");
    EXPECT_EQ(bufferAt(111, 111), buttonColour);
    // The frame in the accent colour, all but its bottom-right pixel.
    EXPECT_EQ(bufferAt(110, 110), accentColour);
    EXPECT_EQ(bufferAt(169, 110), accentColour);
    EXPECT_EQ(bufferAt(110, 129), accentColour);
    EXPECT_EQ(bufferAt(168, 129), accentColour);
    EXPECT_EQ(bufferAt(169, 128), accentColour);
    EXPECT_EQ(bufferAt(169, 129), buttonColour);
    // The same pixel on the monitor shows that drawView also brought the picture to the screen.
    EXPECT_EQ(monitorAt(111, 111), buttonColour);
}

TEST_F(Button, HighlightedLookWhiteFaceBlueText) {
    // No draw is requested here: the move alone has to light the button and repaint it.
    send(mouseEvent(evMouseMove, 120, 115));
    EXPECT_TRUE(button->highlighted);
    const int x0 = 110 + (59 - textWidth("OK", uiFont) + 1) / 2;
    const int y0 = 110 + (19 + 1 - uiFont->height) / 2;
    EXPECT_EQ(readText(x0, y0, uiFont, 1, buttonColour), "O");
    EXPECT_EQ(readText(x0 + 6, y0, uiFont, 1, accentColour), "K");
    EXPECT_EQ(bufferAt(111, 111), whiteColour);
    EXPECT_EQ(monitorAt(111, 111), whiteColour);
}

// Both corners, (110, 110) and (169, 129), belong to the button, and x = 170 is the first column
// outside. Entering and leaving cost one redraw each.
TEST_F(Button, MovingOntoTheButtonRedrawsItOnceAndMovingWithinItDoesNot) {
    const int before = button->draws;
    send(mouseEvent(evMouseMove, 50, 50));
    EXPECT_EQ(button->draws, before);
    send(mouseEvent(evMouseMove, 110, 110));
    EXPECT_EQ(button->draws, before + 1);
    send(mouseEvent(evMouseMove, 169, 129));
    send(mouseEvent(evMouseMove, 140, 120));
    EXPECT_EQ(button->draws, before + 1);
    // Mouse events are not consumed: the views behind see them too.
    EXPECT_EQ(lastWhat, evMouseMove);
    send(mouseEvent(evMouseMove, 170, 120));
    EXPECT_EQ(button->draws, before + 2);
    EXPECT_FALSE(button->highlighted);
}

TEST_F(Button, PressedOutsideAndReleasedInsideFires) {
    // The press lands outside on purpose: where the mouse went down does not matter, only where it
    // comes up.
    send(mouseEvent(evMouseDown, 50, 50));
    EXPECT_TRUE(receiver->commands.empty());
    send(mouseEvent(evMouseUp, 130, 120, 2));  // either mouse button
    EXPECT_EQ(receiver->commands, (std::vector<uint16_t>{0x1234}));
    EXPECT_EQ(lastWhat, evNothing);
    EXPECT_TRUE(receiver->senderWasDark);
    // The pointer is still over it, and the receiver answered: lit again.
    EXPECT_TRUE(button->highlighted);
}

TEST_F(Button, ReleasedOutsideDoesNotFire) {
    send(mouseEvent(evMouseDown, 130, 120));
    send(mouseEvent(evMouseUp, 50, 50));
    EXPECT_TRUE(receiver->commands.empty());
    // The release was not consumed, so other views can still act on it.
    EXPECT_EQ(lastWhat, evMouseUp);
}

TEST_F(Button, AHotKeyFiresInEitherCase) {
    // The stored hot key is lower case, so 'K' matches only if the typed character is lowered as
    // well.
    for (uint16_t key : {uint16_t{'k'}, uint16_t{'K'}}) {
        receiver->commands.clear();
        send(keyEvent(key));
        EXPECT_EQ(receiver->commands, (std::vector<uint16_t>{0x1234})) << key;
        EXPECT_EQ(lastWhat, evNothing);
    }
    receiver->commands.clear();
    send(keyEvent('o'));
    send(keyEvent(0x2500));  // scan code of K, character 0
    EXPECT_TRUE(receiver->commands.empty());
    EXPECT_EQ(lastWhat, evKeyDown);
}

// The move lights the button first; otherwise senderWasDark would be true without the button doing
// anything.
TEST_F(Button, AHotKeyWhileHighlightedDarkensFirst) {
    send(mouseEvent(evMouseMove, 130, 120));
    ASSERT_TRUE(button->highlighted);
    send(keyEvent('k'));
    EXPECT_TRUE(receiver->senderWasDark);
    EXPECT_TRUE(button->highlighted);  // the pointer is still over it
}

TEST_F(Button, WithoutAHotKeyNoLetterFires) {
    auto* plain = new cButton(80, 10, 139, 29, "Quit", 7, 0);
    receiver->insert(plain);
    // A hot key of 0 means none, so no character from 1 to 255 may match it. K is left out in both
    // cases because the fixture's own button would answer.
    for (int c = 1; c < 256; ++c) {
        if (c == 'k' || c == 'K') continue;  // the O&K button's
        send(keyEvent(static_cast<uint16_t>(c)));
    }
    EXPECT_TRUE(receiver->commands.empty());
}

TEST_F(Button, AnAnswerOfNoneLeavesTheButtonDark) {
    receiver->answerNone = true;
    // Lights the button before the release, so that the dark face checked below is the result of
    // the answer.
    send(mouseEvent(evMouseMove, 130, 120));
    send(mouseEvent(evMouseUp, 130, 120));
    EXPECT_EQ(receiver->commands.size(), 1u);
    EXPECT_FALSE(button->highlighted);
    EXPECT_EQ(bufferAt(111, 111), buttonColour);
    EXPECT_EQ(monitorAt(111, 111), buttonColour);
}

TEST_F(Button, NoReceiverMeansNoneAndTheButtonStaysDark) {
    auto* loose = new cButton(0, 0, 9, 9, "X", 9, 0);
    // Set by hand, so that the dark state afterwards is the work of press() and not just the
    // initial value.
    loose->highlighted = true;
    loose->press();
    EXPECT_FALSE(loose->highlighted);
    // It was never inserted in a group, so the test has to destroy it itself.
    destroy(loose);
}

TEST_F(Button, ToDesktopSendsTheCommandToTheDesktop) {
    struct tDesktopReceiver : tTestDesktop {
        std::vector<uint16_t> commands;
        void handleEvent(cEvent& e) override {
            // Recorded before the base handler runs, since that handler may change the event.
            if (e.what == evCommand) commands.push_back(e.command);
            tTestDesktop::handleEvent(e);
        }
    };
    // The fixture's tree is replaced by one whose desktop records commands. The new desktop goes
    // back into the member for TearDown, and the test uses its own buttons from here on.
    destroy(desktop);
    auto* d = new tDesktopReceiver;
    desktop = d;
    receiver = new tReceiver;
    d->insert(receiver);
    auto* b = new cButton(10, 10, 69, 29, "Go", 0x1001, bfToDesktop);
    receiver->insert(b);
    b->press();
    EXPECT_EQ(d->commands, (std::vector<uint16_t>{0x1001}));
    // Without the flag the owner gets it, and the desktop never sees it.
    auto* toOwner = new cButton(10, 40, 69, 59, "Stay", 0x1002, 0);
    receiver->insert(toOwner);
    toOwner->press();
    // Still only the first command: the second one stopped at the receiver.
    EXPECT_EQ(d->commands, (std::vector<uint16_t>{0x1001}));
    EXPECT_EQ(receiver->commands.back(), 0x1002);
}

TEST_F(Button, AReceiverThatDestroysTheButtonLeavesNoUseOfFreedMemory) {
    // By mouse and by hot key; the address sanitizer fails any touch of the freed button.
    for (bool byKey : {false, true}) {
        auto* b = new cButton(10, 40, 69, 59, "&Bye", 0x2000, 0);
        receiver->insert(b);
        receiver->destroySender = true;
        receiver->commands.clear();
        if (byKey) {
            send(keyEvent('b'));
        } else {
            // The button covers y 140 to 159 on screen. Moving onto it first lights it, so the
            // release passes through the going dark and the question of lighting up again, where a
            // freed button could be touched.
            send(mouseEvent(evMouseMove, 120, 145));
            send(mouseEvent(evMouseUp, 120, 145));
        }
        EXPECT_EQ(receiver->commands, (std::vector<uint16_t>{0x2000}));
        EXPECT_EQ(lastWhat, evNothing);
        EXPECT_EQ(receiver->first, button);  // the O&K button is left, b is gone
        // The remaining button has no neighbour before it, so the list was closed up when the
        // other one left.
        EXPECT_EQ(button->prev, nullptr);
    }
}

// The image button: 20 x 10 at (200, 10) in the receiver, screen (300, 110) to (319, 119);
// the 4 x 2 pictures centred at local (8, 4), screen (308, 114).
class ImageButton : public Button {
protected:
    // The first picture is the highlighted one and the second the normal one. The receiver holds
    // the button after insert, so the tests do not destroy it themselves.
    cImageButton* make(uint8_t flags) {
        auto* b = new cImageButton(200, 10, 219, 19, picture("IMAGES\\hl.bmp"), picture("IMAGES\\rg.bmp"), 0x3000,
                                   flags);
        receiver->insert(b);
        return b;
    }
};

TEST_F(ImageButton, WithoutOpaqueTheOwnersBackgroundShowsThrough) {
    cImageButton* b = make(0);
    EXPECT_TRUE(b->options & ofTransparent);
    // Counted after insertion, so that only the draw caused by drawView is measured.
    const int draws = receiver->draws;
    b->drawView();
    EXPECT_EQ(receiver->draws, draws + 1);  // redrawing the button redraws its owner
    // The picture's offset is (19 - 4 + 1) / 2 = 8 across and (9 - 2 + 1) / 2 = 4 down, which puts
    // its first pixel at screen (308, 114).
    EXPECT_EQ(bufferAt(308, 114), red);
    EXPECT_EQ(bufferAt(310, 114), green);
    EXPECT_EQ(bufferAt(308, 115), receiverColour);  // a 0 pixel of the picture
    EXPECT_EQ(bufferAt(300, 110), receiverColour);  // no face of its own
    EXPECT_EQ(monitorAt(308, 115), receiverColour);
}

TEST_F(ImageButton, OpaqueButtonsPaintBlackOrWhiteBehindThePicture) {
    cImageButton* b = make(bfOpaque);
    EXPECT_FALSE(b->options & ofTransparent);
    b->drawView();
    EXPECT_EQ(bufferAt(300, 110), blackColour);
    EXPECT_EQ(bufferAt(308, 115), blackColour);
    EXPECT_EQ(bufferAt(309, 115), red);
    send(mouseEvent(evMouseMove, 301, 111));
    EXPECT_TRUE(b->highlighted);
    EXPECT_EQ(bufferAt(300, 110), whiteColour);
    // The button has 20 * 10 = 200 pixels, so every one of them must be white.
    EXPECT_EQ(countColour(cRect(300, 110, 319, 119), whiteColour), 200);  // the white picture on white
}

TEST_F(ImageButton, FiresOnReleaseAndShowsTheHighlightPictureAfterwards) {
    cImageButton* b = make(0);
    // Pressed far outside, which again shows that the release alone decides.
    send(mouseEvent(evMouseDown, 0, 0));
    send(mouseEvent(evMouseUp, 305, 112));
    EXPECT_EQ(receiver->commands, (std::vector<uint16_t>{0x3000}));
    EXPECT_TRUE(receiver->senderWasDark);
    EXPECT_TRUE(b->highlighted);
    // This pixel is 0 in the normal picture and would show the receiver's colour, so white proves
    // that the other picture is up.
    EXPECT_EQ(bufferAt(308, 115), whiteColour);
    // Keys do nothing to an image button.
    send(keyEvent('x'));
    EXPECT_EQ(lastWhat, evKeyDown);
}

TEST_F(ImageButton, AReceiverThatDestroysTheButtonLeavesNoUseOfFreedMemory) {
    cImageButton* b = make(0);
    receiver->destroySender = true;
    send(mouseEvent(evMouseUp, 305, 112));
    EXPECT_EQ(receiver->commands, (std::vector<uint16_t>{0x3000}));
    // Only the address is compared, as the button itself is gone.
    EXPECT_NE(receiver->first, b);
}

}  // namespace
