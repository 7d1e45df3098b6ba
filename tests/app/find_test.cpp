// Find through runs of the real reader: a hit opened with Enter or a click
// stands where the reader's own keys would have brought the page, back
// returns to where the reader was, and "Not found" leaves everything as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/finddialog.h"
#include "reading_issue.h"
#include "support/cases.h"

namespace {

using namespace readingtest;

std::string repeat(const std::string& key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += "key " + key + "\n";
    return out + "wait 100\n";
}

// The browser window at the end of a script.
std::vector<uint8_t> browserAfter(const std::string& steps) {
    tReadingIssue issue;
    auto r = issue.run("wait 300\n" + steps + pointerAway + "snap a.png\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Fatal"), std::string::npos) << r.out;
    tShot shot;
    EXPECT_TRUE(shot.load(issue.file("a.png"))) << steps;
    return regionOf(shot, browserArea);
}

struct tFindCase : testcases::tNamedCase {
    std::string steps;
    std::string reference;
};

class FindInTheReader : public testing::TestWithParam<tFindCase> {};

TEST_P(FindInTheReader, ShowsWhatTheReaderWouldHaveReached) {
    if (!tReadingIssue().ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    const tFindCase& c = GetParam();
    const auto found = browserAfter(c.steps);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(found == browserAfter(c.reference));
}

const std::string editor = openEditor;
const std::string chartz = openChartz;
const std::string openIviews = "move 734 299\nclick left\nwait 200\n";
const std::string findNeedle = "key f3\nwait 100\ntext needle\nkey enter\nwait 200\n";
const std::string enter = "key enter\nwait 300\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FindInTheReader,
    testing::Values(
        tFindCase{"Enter opens the hit with its line at the top", editor + findNeedle + enter, editor + repeat("down", 41)},
        tFindCase{"Ctrl-F finds as F3 does", editor + "key ctrl-f\nwait 100\ntext needle\nkey enter\nwait 200\n" + enter,
                  editor + repeat("down", 41)},
        tFindCase{"a click opens the hit", editor + findNeedle + "move 92 168\nclick left\nwait 300\n",
                  editor + repeat("down", 41)},
        tFindCase{"the Find button finds", editor + "key f3\nwait 100\ntext needle\nmove 450 470\nclick left\nwait 200\n" +
                                               enter, editor + repeat("down", 41)},
        tFindCase{"from the menu the hit's section opens", findNeedle + enter, editor + repeat("down", 41)},
        // Back shows the page a fresh view shows it, from its top, as the back button does.
        tFindCase{"back returns to where the reader was", editor + "key pgdn\nwait 100\n" + findNeedle + enter +
                                                              "key backspace\nwait 200\n", editor},
        tFindCase{"accented letters match either case", editor + "key f3\nwait 100\ntext CR\xC3\x88ME\nkey enter\nwait 200\n" +
                                                            enter, editor + repeat("down", 21)},
        tFindCase{"a hit in another section opens there", editor + "key f3\nwait 100\ntext talk 2\nkey enter\nwait 200\n" +
                                                              enter, openIviews},
        tFindCase{"back from another section's hit", editor + "key pgdn\nwait 100\nkey f3\nwait 100\ntext talk 2\n" +
                                                          "key enter\nwait 200\n" + enter + "key backspace\nwait 200\n",
                  editor},
        tFindCase{"Up and Down choose among the first 50 hits",
                  chartz + "key f3\nwait 100\ntext many\nkey enter\nwait 200\n" + repeat("down", 55) + repeat("up", 40) +
                      enter, chartz + repeat("down", 9)},
        tFindCase{"Esc leaves the reader where it was", editor + "key pgdn\nwait 100\nkey f3\nwait 100\ntext needle\n" +
                                                            "key esc\nwait 200\n", editor + "key pgdn\nwait 100\n"},
        tFindCase{"Esc on the hits leaves the reader where it was", editor + findNeedle + "key esc\nwait 200\n", editor},
        // Esc right behind Enter: the script gives a key at the first poll after
        // the last was read, and the search polls first after its first page
        // (the editorial), whatever the machine's speed.
        tFindCase{"Esc stops a search with the hits so far", editor + "key f3\nwait 100\ntext needle\nkey enter\n" +
                                                                 "key esc\nwait 200\n" + enter,
                  editor + repeat("down", 41)},
        tFindCase{"Esc stops a search before its hit, Enter searches again",
                  editor + "key f3\nwait 100\ntext talk 2\nkey enter\nkey esc\nwait 200\nkey enter\nwait 200\n" + enter,
                  openIviews},
        tFindCase{"no hit, then Esc", editor + "key f3\nwait 100\ntext zebra\nkey enter\nwait 200\nkey esc\nwait 200\n",
                  editor}));

TEST(FindInTheReader, SaysNotFoundInTheDialog) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    auto r = issue.run("wait 300\n" + editor + pointerAway + "snap before.png\nkey f3\nwait 100\ntext zebra\nwait 100\n" +
                       "snap typed.png\nkey enter\nwait 200\nsnap notfound.png\nkey esc\nwait 200\nsnap after.png\n");
    EXPECT_EQ(r.status, 0) << r.err;
    tShot before, typed, notFound, after;
    ASSERT_TRUE(before.load(issue.file("before.png")));
    ASSERT_TRUE(typed.load(issue.file("typed.png")));
    ASSERT_TRUE(notFound.load(issue.file("notfound.png")));
    ASSERT_TRUE(after.load(issue.file("after.png")));
    // The dialog (centred in the page view: 520 x 380 from (72, 115)) is up over the page.
    EXPECT_FALSE(typed.region(72, 115, 591, 494) == before.region(72, 115, 591, 494));
    // Only its note changes; the field keeps the query.
    EXPECT_FALSE(notFound.region(82, 185, 581, 225) == typed.region(82, 185, 581, 225));
    EXPECT_TRUE(notFound.region(72, 115, 591, 180) == typed.region(72, 115, 591, 180));
    EXPECT_TRUE(notFound.region(72, 230, 591, 494) == typed.region(72, 230, 591, 494));
    EXPECT_TRUE(regionOf(after, aboveStatusLine) == regionOf(before, aboveStatusLine));
}

}  // namespace

namespace {

using namespace readingtest;

TEST(FindInTheReader, RunEndsFromTheOpenDialog) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    // Alt-X, and the close request at the end of a script, while the dialog is up.
    for (const std::string ending : {"key alt-x\nwait 200\n", ""}) {
        auto r = issue.run("wait 300\n" + std::string(openEditor) + "key f3\nwait 100\ntext needle\n" + ending);
        EXPECT_EQ(r.status, 0) << ending << r.err;
        EXPECT_TRUE(platformtest::endsWith(r.out, platformtest::farewell)) << r.out;
    }
    // The section open under the dialog is kept for the next run.
    EXPECT_FALSE(std::filesystem::is_empty(issue.stateHome()));
}

}  // namespace

namespace {

using namespace readingtest;

// The dialog in each mode, over the editorial and over the charts: inside the
// page view, opaque, the same whatever page lies under it.
struct tModeCase {
    const char* mode;
    int width, height;
};
void PrintTo(const tModeCase& c, std::ostream* os) { *os << c.mode; }

class FindDialogPlace : public testing::TestWithParam<tModeCase> {};

struct tDialogShots {
    tShot before, typed, hits;
};

// Opens the section of main-menu button n (1 to 4), then the dialog: a query
// typed, then its hits.
tDialogShots dialogOver(const tModeCase& c, int button) {
    const int right = c.width - 1, bottom = c.height - 1;
    const int x = right - 65, y = (bottom - 139) / 2 + (button - 1) * 30 + 10;
    const std::string away = "move " + std::to_string(right) + " " + std::to_string(bottom) + "\nwait 100\n";
    // The editorial is text from edge to edge, the charts short lines.
    auto pages = defaultPages();
    std::string wide = "<title>Editorial</title>\n";
    for (int i = 0; i < 40; ++i) wide += "Words across the whole page, line " + std::to_string(i) + std::string(30, ' ') +
                                         "and more words across the whole width of the page view<br>\n";
    pages["ARTICLES\\editor.htm"] = wide;
    tReadingIssue issue(pages);
    auto r = issue.run("wait 300\nmove " + std::to_string(x) + " " + std::to_string(y) + "\nclick left\nwait 200\n" + away +
                           "snap before.png\nkey f3\nwait 100\ntext many\nwait 100\nsnap typed.png\nkey enter\nwait 200\n" +
                           "snap hits.png\n",
                       {}, {c.mode});
    EXPECT_EQ(r.status, 0) << r.err;
    tDialogShots shots;
    EXPECT_TRUE(shots.before.load(issue.file("before.png")));
    EXPECT_TRUE(shots.typed.load(issue.file("typed.png")));
    EXPECT_TRUE(shots.hits.load(issue.file("hits.png")));
    return shots;
}

// The pixels of the screen above the status line outside a rectangle.
std::vector<uint8_t> outside(const tShot& shot, int left, int top, int right, int bottom, int lastRow) {
    std::vector<uint8_t> out;
    for (int y = 0; y <= lastRow; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (x < left || x > right || y < top || y > bottom)
                for (int k = 0; k < 3; ++k) out.push_back(shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3 + k]);
    return out;
}

TEST_P(FindDialogPlace, StaysInsideThePageViewAndHidesThePage) {
    if (!tReadingIssue().ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    const tModeCase& c = GetParam();
    const int right = c.width - 1, bottom = c.height - 1;
    const tDialogShots overEditor = dialogOver(c, 1);
    const tDialogShots overCharts = dialogOver(c, 4);
    ASSERT_EQ(overEditor.typed.width, c.width);
    ASSERT_EQ(overCharts.hits.height, c.height);
    // The page view of a section: left of its scroll bar, below the title bar.
    const int pageLeft = 5, pageTop = 40, pageRight = right - 140, pageBottom = bottom - 30;
    for (const tDialogShots* shots : {&overEditor, &overCharts}) {
        // Nothing but the page view changes: the contents column, the
        // main-menu button and the title bar stay as they were.
        EXPECT_TRUE(outside(shots->typed, pageLeft, pageTop, pageRight, pageBottom, bottom - 25) ==
                    outside(shots->before, pageLeft, pageTop, pageRight, pageBottom, bottom - 25));
        EXPECT_TRUE(outside(shots->hits, pageLeft, pageTop, pageRight, pageBottom, bottom - 25) ==
                    outside(shots->before, pageLeft, pageTop, pageRight, pageBottom, bottom - 25));
        EXPECT_FALSE(shots->typed.region(pageLeft, pageTop, pageRight, pageBottom) ==
                     shots->before.region(pageLeft, pageTop, pageRight, pageBottom));
    }
    // The pages under the dialog differ; the dialog, with its query and with
    // its hits, does not.
    const cRect d = findDialogBounds(right, bottom);
    EXPECT_GE(d.left, pageLeft);
    EXPECT_GE(d.top, pageTop);
    EXPECT_LE(d.right, pageRight);
    EXPECT_LE(d.bottom, pageBottom);
    EXPECT_FALSE(overEditor.before.region(d.left, d.top, d.right, d.bottom) ==
                 overCharts.before.region(d.left, d.top, d.right, d.bottom));
    EXPECT_TRUE(overEditor.typed.region(d.left, d.top, d.right, d.bottom) ==
                overCharts.typed.region(d.left, d.top, d.right, d.bottom));
    EXPECT_TRUE(overEditor.hits.region(d.left, d.top, d.right, d.bottom) ==
                overCharts.hits.region(d.left, d.top, d.right, d.bottom));
}

INSTANTIATE_TEST_SUITE_P(Modes, FindDialogPlace,
                         testing::Values(tModeCase{"/640", 640, 480}, tModeCase{"/800", 800, 600},
                                         tModeCase{"/1024", 1024, 768}));

}  // namespace
