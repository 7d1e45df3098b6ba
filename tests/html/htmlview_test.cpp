// The page view's layout: small pages and the rows each gives at a width,
// read through the JSON that `kelmodat dump --width` prints, and the scroll
// bar's parameters that the view sets from the page's height.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "html/htmldump.h"
#include "html/htmlfont.h"
#include "html/htmlpage.h"
#include "html/htmlview.h"
#include "html/jsonreader.h"
#include "support/fixtures.h"
#include "ui/scrollbar.h"

namespace {

// Pictures beside the ones htmltest::pageMembers has (pic 4 x 3, big 40 x 30).
std::vector<fixture::tMember> members(const std::string& page) {
    const std::vector<std::vector<uint8_t>> column40(40, std::vector<uint8_t>(8, 0));
    const std::vector<std::vector<uint8_t>> tall(1000, std::vector<uint8_t>(2, 0));
    return htmltest::pageMembers({{"ARTICLES\\t.htm", page},
                                  {"IMAGES\\p40.bmp", fixture::bmp8(8, 40, {{9, 9, 9}}, column40)},
                                  {"IMAGES\\tall.bmp", fixture::bmp8(2, 1000, {{9, 9, 9}}, tall)}});
}

// The layout part of the JSON in a form that reads well in a table:
//   "h=T | ROW; ROW | ..." with one part per line and a row as
//   "TOP@X WxH [i j ...]" (the indices of the line's elements in the row).
std::string layout(const std::string& text) {
    bool ok = false;
    json::tValue doc = json::tReader(text).parse(ok);
    if (!ok) return "bad json: " + text;
    std::string out = "h=" + std::to_string(doc["height"].integer());
    for (const auto& line : doc["lines"].items) {
        out += " |";
        for (size_t r = 0; r < line["rows"].items.size(); ++r) {
            const auto& row = line["rows"][r];
            out += r ? "; " : " ";
            out += std::to_string(row["top"].integer()) + "@" + std::to_string(row["x"].integer()) + " " +
                   std::to_string(row["width"].integer()) + "x" + std::to_string(row["height"].integer()) + " [";
            for (size_t k = 0; k < row["elements"].items.size(); ++k)
                out += (k ? " " : "") + std::to_string(row["elements"][k].integer());
            out += "]";
        }
    }
    return out;
}

struct tLayoutCase {
    const char* what;
    std::string page;
    int32_t width;
    std::string expected;
};
std::ostream& operator<<(std::ostream& os, const tLayoutCase& c) { return os << c.what; }

class HtmlViewLayout : public testing::TestWithParam<tLayoutCase> {};

// Characters are 8 pixels wide, a space 4, every text row 16 high.
TEST_P(HtmlViewLayout, RowsAtTheWidth) {
    fixture::tArchive archive(members(GetParam().page));
    htmltest::tPageFont font;
    auto* view = new cHtmlView(cRect(0, 0, GetParam().width - 1, 99), "ARTICLES\\t.htm", nullptr);
    EXPECT_EQ(layout(htmlLayoutJson(view)), GetParam().expected);
    // Working every row out again gives the same.
    view->cacheLayout = false;
    EXPECT_EQ(layout(htmlLayoutJson(view, false)), GetParam().expected);
    destroy(view);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlViewLayout,
    testing::Values(
        tLayoutCase{"an empty page has no rows", "", 100, "h=0"},
        tLayoutCase{"a short page is one row", "aa bb", 100, "h=16 | 0@0 36x16 [0 1 2]"},
        tLayoutCase{"a word wider than the view stands alone at x 0", "aaaaaaaaaaaa b", 50,
                    "h=32 | 0@0 96x16 [0]; 16@0 8x16 [2]"},
        tLayoutCase{"a picture wider than the view gets its own row", "a <img src=\"../images/big.bmp\">", 30,
                    "h=46 | 0@0 12x16 [0 1]; 16@0 40x30 [2]"},
        tLayoutCase{"the space that would open a row is dropped", "aaa bbb ccc", 54,
                    "h=32 | 0@0 52x16 [0 1 2]; 16@0 24x16 [4]"},
        // Measuring keeps that space, so it wraps once more than drawing does.
        tLayoutCase{"the page is measured with the dropped spaces", "aaa bbb ccc ddd", 54,
                    "h=48 | 0@0 52x16 [0 1 2]; 16@0 52x16 [4 5 6]"},
        tLayoutCase{"a row that fits exactly", "aaa bbb", 52, "h=16 | 0@0 52x16 [0 1 2]"},
        tLayoutCase{"a right-aligned row ending in a space keeps it free", "<p align=right>aaa bbb ccc</p>", 60,
                    "h=48 | 0@0 4x16 [0] | 16@4 56x16 [0 1 2 3]; 32@36 24x16 [4]"},
        tLayoutCase{"a centred row", "<p align=center>aa</p>", 51, "h=32 | 0@0 4x16 [0] | 16@17 16x16 [0]"},
        tLayoutCase{"a centred row wider than the view starts at x 0", "<p align=center>aaaaaaaaaaaa</p>", 50,
                    "h=32 | 0@0 4x16 [0] | 16@0 96x16 [0]"},
        tLayoutCase{"a right-aligned word wider than the view starts left of it",
                    "<p align=right>aaaaaaaaaaaa</p>", 50, "h=32 | 0@0 4x16 [0] | 16@-46 96x16 [0]"},
        tLayoutCase{"a banded line lays out as any other",
                    "<p style=\"background-color: rgb(0,0,255)\">aa bb</p>", 100,
                    "h=32 | 0@0 4x16 [0] | 16@0 36x16 [0 1 2]"},
        tLayoutCase{"a word beside a taller picture: the row is the picture's height",
                    "aa<img src=\"../images/p40.bmp\"> b", 100, "h=40 | 0@0 36x40 [0 1 2 3]"},
        tLayoutCase{"rows and lines follow each other without gaps",
                    "aaaa bbbb<br><img src=\"../images/big.bmp\"><br><br>cc", 40,
                    "h=94 | 0@0 36x16 [0 1]; 16@0 32x16 [2] | 32@0 40x30 [0] | 62@0 4x16 [0] | 78@0 16x16 [0]"},
        tLayoutCase{"a line of one space is a paragraph's empty row", "a<br><br>b", 100,
                    "h=48 | 0@0 8x16 [0] | 16@0 4x16 [0] | 32@0 8x16 [0]"},
        tLayoutCase{"a view one pixel wide puts every element in a row of its own", "ab c <img src=\"../images/pic.bmp\">",
                    1, "h=67 | 0@0 16x16 [0]; 16@0 8x16 [2]; 32@0 4x3 [4]"}));

// The measured height differs from the drawn one there: the row's top in the
// dump follows drawing; "h" and the scroll range follow measuring.
TEST(HtmlViewLayoutTops, LinesAfterADroppedSpaceFollowTheDrawnRows) {
    fixture::tArchive archive(members("aaa bbb ccc ddd<br>e"));
    htmltest::tPageFont font;
    auto* view = new cHtmlView(cRect(0, 0, 53, 99), "ARTICLES\\t.htm", nullptr);
    EXPECT_EQ(layout(htmlLayoutJson(view)), "h=64 | 0@0 52x16 [0 1 2]; 16@0 52x16 [4 5 6] | 32@0 8x16 [0]");
    int32_t line = 0, top = 0;
    view->findLine(48, line, top);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(top, 48);
    view->findLine(47, line, top);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(top, 0);
    view->findLine(64, line, top);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(top, -1);
    destroy(view);
}

struct tBarCase {
    const char* what;
    std::string page;
    int32_t viewHeight;
    int32_t maxValue, pageStep;
};
std::ostream& operator<<(std::ostream& os, const tBarCase& c) { return os << c.what; }

class HtmlViewScrollBar : public testing::TestWithParam<tBarCase> {};

TEST_P(HtmlViewScrollBar, RangeAndPageStep) {
    fixture::tArchive archive(members(GetParam().page));
    htmltest::tPageFont font;
    // A bar as tall as a reader's page view; hidden, so that it paints nothing.
    auto* bar = new cScrollBar(0, 0, 4, 479);
    bar->state &= ~sfVisible;
    bar->setParams(1, 1, 0, 7, 5);
    auto* view = new cHtmlView(cRect(0, 0, 99, GetParam().viewHeight - 1), "ARTICLES\\t.htm", bar);
    EXPECT_EQ(bar->step, 16);
    EXPECT_EQ(bar->page, GetParam().pageStep);
    EXPECT_EQ(bar->minValue, 0);
    EXPECT_EQ(bar->maxValue, GetParam().maxValue);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(view->scrollY, 0);
    EXPECT_EQ(view->hoverLink, nullptr);
    EXPECT_EQ(view->fillBackground, 1);
    destroy(view);
    destroy(bar);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlViewScrollBar,
    testing::Values(
        tBarCase{"a page shorter than the view cannot scroll", "aa", 480, 0, 463},
        // The bar limits the 464 passed to its height less one step.
        tBarCase{"a 1000-pixel page in a 480-pixel view", "<img src=\"../images/tall.bmp\">", 480, 536, 463},
        tBarCase{"a page as high as the view ends one row higher", "<img src=\"../images/tall.bmp\">", 1000, 16, 463},
        tBarCase{"a view of 100 pixels pages by five rows", "<img src=\"../images/tall.bmp\">", 100, 916, 80},
        tBarCase{"an empty page", "", 100, 0, 80},
        // (H / fh - 1) x fh would be negative.
        tBarCase{"a view lower than a row pages by nothing", "<img src=\"../images/tall.bmp\">", 10, 1006, 0}));

}  // namespace
