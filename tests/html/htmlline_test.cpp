// The document model: line space normalisation and sizes, joinTitle, link copies.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/collection.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "html/htmlfont.h"
#include "html/htmlimage.h"
#include "html/htmlline.h"
#include "html/htmllink.h"
#include "html/htmlpage.h"
#include "html/htmltext.h"
#include "support/fixtures.h"

namespace {

using htmltest::charWidth;
using htmltest::spaceWidth;

// Element collections are built from short string lists and handed to cHtmlLine, whose constructor
// drops surplus spaces and works out the line's size. The tests then read back the elements that
// are left, the width and height, and the title joined from them. A collection given to a line
// goes with it: the tests destroy only the line. Members are constructed in declaration order, so
// the archive must stay declared ahead of the font, which is loaded from it.
class HtmlLine : public testing::Test {
protected:
    fixture::tArchive archive{htmltest::pageMembers({})};
    htmltest::tPageFont font;

    // Words and " " become text elements, "[big]" the 40 x 30 picture.
    cCollection* elements(const std::vector<std::string>& items, const cHtmlLink* link = nullptr) {
        auto* c = new cCollection(5, 5);
        for (const auto& item : items) {
            if (item == "[big]")
                c->insert(new cHtmlImage(new cImage("IMAGES\\big.bmp"), link));
            else
                c->insert(new cHtmlText(item.c_str(), htmlFont, 0, link));
        }
        return c;
    }

    // The commas show where one element ends: "a, ,b" is three elements, while "ab" is one. The
    // kind is checked before the cast because a picture has no text.
    static std::string texts(cHtmlLine* line) {
        std::string out;
        for (int32_t i = 0; i < line->elements->count; ++i) {
            auto* e = line->elements->at<cHtmlElement>(i);
            out += i ? "," : "";
            out += e->kind == hkText ? static_cast<cHtmlText*>(e)->text : "[image]";
        }
        return out;
    }
};

struct tLineCase {
    std::vector<std::string> items;
    std::string expected;
    int32_t width, height;
};

std::ostream& operator<<(std::ostream& os, const tLineCase& c) { return os << "expected " << c.expected; }

// Leading and trailing spaces go and inner groups shrink to one, so the first row keeps a, space,
// b: 2 * 8 + 4 = 20 pixels. A lone space survives as the line's only element, but two of them
// leave an empty line of height 0. The height is that of the tallest element left, 30 beside the
// big picture and 16 for text alone.
TEST_F(HtmlLine, SpacesAreTrimmedAndCollapsed) {
    ASSERT_NE(htmlFont, nullptr);
    const tLineCase table[] = {
        {{" ", "a", " ", " ", "b", " "}, "a, ,b", 2 * charWidth + spaceWidth, 16},
        {{" "}, " ", spaceWidth, 16},
        {{" ", " "}, "", 0, 0},
        {{" ", " ", " ", "ab"}, "ab", 2 * charWidth, 16},
        {{"a", " ", " ", " ", "b", " ", " ", "c"}, "a, ,b, ,c", 3 * charWidth + 2 * spaceWidth, 16},
        {{"a", "b"}, "a,b", 2 * charWidth, 16},
        {{}, "", 0, 0},
        {{"[big]", "a"}, "[image],a", 40 + charWidth, 30},
        {{" ", "[big]", " "}, "[image]", 40, 30},
    };
    for (const auto& c : table) {
        auto* line = new cHtmlLine(elements(c.items), 3, 0x1234);
        EXPECT_EQ(texts(line), c.expected) << c;
        EXPECT_EQ(line->width, c.width) << c;
        EXPECT_EQ(line->height, c.height) << c;
        // Alignment and background are passed through as given; 3 and 0x1234 are easy to tell from
        // values set by default.
        EXPECT_EQ(line->alignment, 3);
        EXPECT_EQ(line->background, 0x1234);
        destroy(line);
    }
}

// The picture is only 4 x 3, so the 16-pixel text decides the height, while the widths add up to 4
// + 8 = 12.
TEST_F(HtmlLine, ASmallPictureAndTextTakeTheFontHeight) {
    auto* c = new cCollection(5, 5);
    c->insert(new cHtmlImage(new cImage("IMAGES\\pic.bmp"), nullptr));
    c->insert(new cHtmlText("x", htmlFont, 0, nullptr));
    auto* line = new cHtmlLine(c, 1, 0xFFFF);
    EXPECT_EQ(line->height, 16);
    EXPECT_EQ(line->width, 4 + charWidth);
    destroy(line);
}

// Pictures add nothing to the title, not even a space, so "a", picture, "b" gives "ab". The last
// row is cut at 127 characters: 100 of x, the space, and 26 of the 100 y.
TEST_F(HtmlLine, JoinTitle) {
    struct {
        std::vector<std::string> items;
        std::string expected;
    } table[] = {
        {{"My", " ", "page"}, "My page"},
        {{"a", "[big]", "b"}, "ab"},
        {{}, ""},
        {{std::string(100, 'x'), " ", std::string(100, 'y')}, std::string(100, 'x') + " " + std::string(26, 'y')},
    };
    for (const auto& c : table) {
        auto* line = new cHtmlLine(elements(c.items), 1, 0xFFFF);
        char* title = joinTitle(line);
        EXPECT_EQ(std::string(title), c.expected);
        EXPECT_LE(std::string(title).size(), static_cast<size_t>(maxTitleLength));
        // The joined title is a string of its own that the caller must free; the line does not own
        // it.
        freeString(title);
        destroy(line);
    }
}

TEST_F(HtmlLine, EveryElementKeepsItsOwnLinkCopy) {
    auto* link = new cHtmlLink("ARTICLES\\next.htm");
    auto* c = elements({"a", " ", "b"}, link);
    destroy(link);  // the parser's link goes at /a; the elements keep theirs
    // Index 1 is the space between the two words.
    auto* first = c->at<cHtmlElement>(0);
    auto* last = c->at<cHtmlElement>(2);
    ASSERT_NE(first->link, nullptr);
    ASSERT_NE(last->link, nullptr);
    EXPECT_NE(first->link, last->link);
    // The href strings must differ as pointers too: two link objects sharing one string would both
    // try to free it.
    EXPECT_NE(first->link->href, last->link->href);
    EXPECT_STREQ(first->link->href, "ARTICLES\\next.htm");
    EXPECT_STREQ(last->link->href, "ARTICLES\\next.htm");
    // The line is made only to take over the collection, so that one destroy releases the elements
    // with their links.
    auto* line = new cHtmlLine(c, 1, 0xFFFF);
    destroy(line);
}

TEST_F(HtmlLine, ElementsMeasureWithTheirFont) {
    auto* text = new cHtmlText("abc", htmlFont, 0xF800, nullptr);
    EXPECT_EQ(text->kind, hkText);
    EXPECT_EQ(text->width, 3 * charWidth);
    EXPECT_EQ(text->height, 16);
    EXPECT_EQ(text->link, nullptr);
    destroy(text);
    // The archive holds System in style 0 alone, yet the underlined style must be found as well,
    // with the same character widths.
    auto* underlined = findFont("System", 16, fsUnderlined);
    ASSERT_NE(underlined, nullptr);
    auto* linked = new cHtmlText("ab", underlined, 0x001F, nullptr);
    EXPECT_EQ(linked->width, 2 * charWidth);
    destroy(linked);
    auto* picture = new cHtmlImage(new cImage("IMAGES\\big.bmp"), nullptr);
    EXPECT_EQ(picture->kind, hkImage);
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(picture->height, 30);
    destroy(picture);
    // Without a font a text takes no room rather than failing.
    auto* bare = new cHtmlText("abc", nullptr, 0, nullptr);
    EXPECT_EQ(bare->width, 0);
    EXPECT_EQ(bare->height, 0);
    destroy(bare);
}

}  // namespace
