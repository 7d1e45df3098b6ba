// Elements draw themselves through the view that shows them: words with their
// font and colour (underlined for links), pictures opaque.
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "graphics/font.h"
#include "html/htmlimage.h"
#include "html/htmltext.h"
#include "ui/desktop.h"
#include "ui/ui_support.h"

using namespace uitest;

namespace {

// A view that draws one element at a fixed place of its own coordinates.
class tElementView : public cView {
public:
    // The view owns the element and destroys it with itself, so a test must not destroy what it
    // passes to show().
    cHtmlElement* element;
    int32_t x, y;
    // Both corners are inclusive, so the view is 200 x 100 pixels, and local (x, y) lies at screen
    // (100 + x, 50 + y).
    tElementView(cHtmlElement* e, int32_t ex, int32_t ey) : cView(100, 50, 299, 149), element(e), x(ex), y(ey) {}
    ~tElementView() override { destroy(element); }
    void draw() override {
        // The ground is neither black nor a colour the tests draw with, so a black pixel that was
        // drawn can be told from one left alone.
        fillRect(0, 0, extentX, extentY, 0x2104);
        element->draw(x, y, this);
    }
};

// The screen is a member, so it exists before SetUp makes the desktop and outlasts its destruction
// in TearDown.
class HtmlElementDraw : public testing::Test {
protected:
    tScreen screen;
    tTestDesktop* desktop = nullptr;
    void SetUp() override { desktop = new tTestDesktop; }
    void TearDown() override { destroy(desktop); }

    void show(cHtmlElement* element, int32_t x, int32_t y) {
        auto* view = new tElementView(element, x, y);
        desktop->insert(view);
        view->drawView();
    }
};

TEST_F(HtmlElementDraw, TextInItsFontAndColour) {
    const cFont* font = findFont("System", 16, 0);
    ASSERT_NE(font, nullptr);
    show(new cHtmlText("HI", font, 0xF800, nullptr), 10, 20);
    // Local (10, 20) plus the view's corner (100, 50) is screen (110, 70).
    EXPECT_EQ(readText(110, 70, font, 2, 0xF800), "HI");
}

TEST_F(HtmlElementDraw, LinkTextIsUnderlinedAlongTheCellsLastRow) {
    const cFont* font = findFont("System", 16, fsUnderlined);
    ASSERT_NE(font, nullptr);
    auto* text = new cHtmlText("H", font, 0x001F, nullptr);
    int32_t width = text->width;
    // With a width of 0 the rectangle below would end left of its start, and the count would prove
    // nothing.
    ASSERT_GT(width, 0);
    show(text, 0, 0);
    // Row 15 is the last of the 16-pixel cell. The count has to equal the full width, so the line
    // may have no gap beneath the letter.
    EXPECT_EQ(countColour(cRect(100, 50 + 15, 100 + width - 1, 50 + 15), 0x001F), width);
}

TEST_F(HtmlElementDraw, PictureIsCopiedWithItsBlackPixels) {
    auto* image = new cHtmlImage(picture("IMAGES\\rg.bmp"), nullptr);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    // At (5, 6) the 4 x 2 picture covers screen columns 105 to 108 and rows 56 to 57, which makes
    // column 109 the first one outside.
    show(image, 5, 6);
    EXPECT_EQ(bufferAt(105, 56), red);
    EXPECT_EQ(bufferAt(107, 56), green);
    EXPECT_EQ(bufferAt(105, 57), 0x0000);  // drawn, not left transparent
    EXPECT_EQ(bufferAt(108, 57), 0x0000);
    EXPECT_EQ(bufferAt(109, 56), 0x2104);  // nothing beyond the picture
}

TEST_F(HtmlElementDraw, TheBaseElementDrawsNothing) {
    show(new cHtmlElement(0, nullptr), 0, 0);
    // The whole view must still have its ground colour: 200 * 100 pixels.
    EXPECT_EQ(countColour(cRect(100, 50, 299, 149), 0x2104), 200 * 100);
}

}  // namespace
