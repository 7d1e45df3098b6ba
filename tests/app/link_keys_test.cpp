// The links from the keyboard, in whole runs of the reader on the test issue:
// Tab and Shift-Tab through the page's links and then the contents', the
// frame around the focused link and nothing else, the page scrolled to a link
// below the view, Enter against a click, and the focus taken away by a click
// and by a new page.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_run.h"

namespace {

using namespace apptest;

constexpr uint16_t frameColour = 0x001F;  // the link colour of the reader
constexpr int cellHeight = 16;            // the rows of the test issue's text

const tLayout L(800, 600);

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string click(int x, int y) { return "move " + at(x, y) + "\nclick left\nwait 50\n"; }
std::string clickIn(cRect r) { return click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
// The contents page's links, one a row from its top, from 0.
int contentsLinkY(int n) { return 10 + 8 + 16 * n; }
// The contents view itself (L.contents() leaves out its last rows).
const cRect contentsView(L.R - 120, 10, L.R - 10, L.B - 70);

// The first page of the articles section with links of every kind: one at
// the start of the first line, one long enough to wrap over several rows,
// and two side by side far below the view.
std::string linkPage() {
    std::string html =
        "<html><head><title>Alpha</title></head>\n"
        "<body style=\"color: rgb(236,232,212)\" link=\"#FFC800\">\n"
        "<a href=\"article.#01\">Onwards to the second</a><br>\n"
        "Plain words, then <a href=\"article.#02\">";
    for (int i = 0; i < 16; ++i) html += "wrapping words ";
    html += "to the end</a> and after it.<br>\n";
    for (int i = 1; i <= 40; ++i) html += "Alpha line " + std::to_string(i) + "<br>\n";
    html += "Between <a href=\"editor.htm\">the editorial link</a> and <a href=\"iview.#00\">the interview link</a> "
            "here.<br>\n";
    for (int i = 41; i <= 50; ++i) html += "Alpha line " + std::to_string(i) + "<br>\n";
    return html + "</body></html>\n";
}

tMembers linkIssue() { return {{"ARTICLES\\article.#00", linkPage()}}; }

struct tRun {
    std::map<std::string, tShot> shots;
    process::tResult result;
    const tShot& operator[](const std::string& name) const {
        static const tShot none;
        auto it = shots.find(name);
        return it == shots.end() ? none : it->second;
    }
};

tRun runSteps(const std::vector<tStep>& steps, const tMembers& extra = {}) {
    tMembers members = linkIssue();
    for (const auto& [name, bytes] : extra) members[name] = bytes;
    tTestIssue dir(members);
    tRun run;
    // The pointer rests on the clock, which no step looks at.
    run.result = runReader(dir, {"/800"}, stepScript(steps, L.R - 2, L.B - 2));
    for (const tStep& s : steps) run.shots[s.name] = readShot(dir.file(s.name + ".png"));
    return run;
}

// The underlines of the links in r, in reading order: rows of the link
// colour of the pages at least a short word long, which no letter makes.
struct tUnderline {
    int y, left, right;
};
std::vector<tUnderline> underlines(const tShot& s, cRect r) {
    std::vector<tUnderline> out;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right;) {
            if (s.at(x, y) != accent) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 <= r.right && s.at(end + 1, y) == accent) ++end;
            if (end - x + 1 >= 24) out.push_back({y, x, end});
            x = end + 1;
        }
    return out;
}

// The frame the reader draws around an underlined row of a link in view v:
// the cells' top row, the row below them, a column either side, inside v.
cRect frameAround(const tUnderline& u, cRect v) {
    return cRect(std::max(u.left - 1, v.left), u.y - (cellHeight - 1), std::min(u.right + 1, v.right), u.y + 1);
}

// Whether shot is ref with just the outlines of frames added, in the frame colour.
testing::AssertionResult framedAs(const tShot& shot, const tShot& ref, const std::vector<cRect>& frames) {
    if (!shot.ok() || !ref.ok()) return testing::AssertionFailure() << "no snapshot";
    const cRect r = L.still();
    int wrong = 0;
    std::string first;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            bool edge = false;
            for (const cRect& f : frames)
                edge = edge || (f.contains(x, y) && (x == f.left || x == f.right || y == f.top || y == f.bottom));
            const uint16_t want = edge ? frameColour : ref.at(x, y);
            if (shot.at(x, y) != want && wrong++ == 0)
                first = "(" + at(x, y) + ") is " + std::to_string(shot.at(x, y)) + ", not " + std::to_string(want);
        }
    if (wrong) return testing::AssertionFailure() << wrong << " pixels differ, the first at " << first;
    return testing::AssertionSuccess();
}

// A step of the focus run: the focused link's frames are those around the
// underlines [first, first + count) of the page or the contents in the
// snapshot ref, which shows the same without a focus (first counts from the
// end when negative; count 0 takes all the rest; view 0 means no focus).
struct tFocusCase {
    tStep step;
    const char* ref;
    char view;  // 'p' page, 'c' contents, 0 none
    int first = 0;
    int count = 1;
};

std::vector<cRect> expectedFrames(const tRun& run, const tFocusCase& c) {
    std::vector<cRect> frames;
    if (!c.view) return frames;
    const cRect v = c.view == 'p' ? L.page() : contentsView;
    const std::vector<tUnderline> u = underlines(run[c.ref], v);
    const int n = static_cast<int>(u.size());
    const int first = c.first < 0 ? n + c.first : c.first;
    const int end = c.count == 0 ? n : first + c.count;
    for (int i = first; i < end && i >= 0 && i < n; ++i) frames.push_back(frameAround(u[i], v));
    return frames;
}

TEST(LinkKeys, TabAndShiftTabFrameTheLinksInReadingOrderRoundThePageAndTheContents) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    const cRect blank(L.R - 160, 300, L.R - 150, 310);  // a part of the page that no line reaches
    // The page: P0 (first line), P1 (wrapped), P2 and P3 (below the view);
    // the contents: C0, C1, C2.
    const std::vector<tFocusCase> table = {
        {{"open", clickIn(L.menuButton(2))}, nullptr, 0},
        {{"tab-p0", "key tab\n"}, "open", 'p', 0, 1},
        {{"tab-p1", "key tab\n"}, "open", 'p', 1, 0},
        {{"tab-p2", "key tab\n"}, "cleared-scrolled", 'p', -2, 1},
        {{"up-down", "key up\nkey down\n"}, "cleared-scrolled", 'p', -2, 1},
        {{"tab-p3", "key tab\n"}, "cleared-scrolled", 'p', -1, 1},
        {{"tab-c0", "key tab\n"}, "cleared-scrolled", 'c', 0, 1},
        {{"tab-c1", "key tab\n"}, "cleared-scrolled", 'c', 1, 1},
        {{"tab-c2", "key tab\n"}, "cleared-scrolled", 'c', 2, 1},
        {{"cleared-scrolled", clickIn(blank)}, nullptr, 0},
        {{"shift-tab-from-none", "key shift-tab\n"}, "cleared-scrolled", 'c', 2, 1},
        {{"tab-wraps-to-p0", "key tab\n"}, "open", 'p', 0, 1},
        {{"shift-tab-wraps-to-c2", "key shift-tab\n"}, "open", 'c', 2, 1},
        {{"shift-tab-c1", "key shift-tab\n"}, "open", 'c', 1, 1},
        {{"click-clears", clickIn(blank)}, "open", 0},
        {{"enter-without-focus", "key enter\n"}, "open", 0},
        {{"enter-on-c2", "key shift-tab\nkey enter\n"}, nullptr, 0},
        {{"back-clears", "key shift-tab\nkey backspace\n"}, "open", 0},
    };
    std::vector<tStep> steps;
    for (const tFocusCase& c : table) steps.push_back(c.step);
    const tRun run = runSteps(steps);
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    for (const tStep& s : steps) ASSERT_TRUE(run[s.name].ok()) << s.name;

    // The test page as laid out: P0 and the rows of P1 in view, P2 and P3 not.
    const std::vector<tUnderline> top = underlines(run["open"], L.page());
    ASSERT_GE(top.size(), 3u) << "the long link does not wrap";
    const std::vector<tUnderline> contents = underlines(run["open"], contentsView);
    ASSERT_EQ(contents.size(), 3u);

    for (const tFocusCase& c : table) {
        if (!c.ref) continue;
        SCOPED_TRACE(c.step.name);
        const std::vector<cRect> frames = expectedFrames(run, c);
        EXPECT_EQ(frames.size(), c.view ? (c.count ? size_t(c.count) : top.size() - 1) : 0u);
        EXPECT_TRUE(framedAs(run[c.step.name], run[c.ref], frames));
    }
    // The wrapped link: a frame a row, each on the one above's lower edge.
    const std::vector<cRect> wrapped = expectedFrames(run, table[2]);
    for (size_t i = 1; i < wrapped.size(); ++i) EXPECT_EQ(wrapped[i].top, wrapped[i - 1].bottom);
    // The link at the start of its line keeps its left edge inside the page.
    EXPECT_EQ(expectedFrames(run, table[1]).front().left, L.page().left);

    // P2 lay below the view: the page and its bar scrolled just far enough
    // for its frame to end on the view's last row, P3 beside it on that row.
    EXPECT_NE(run["tab-p2"].region(L.page()), run["tab-p1"].region(L.page()));
    EXPECT_NE(run["tab-p2"].region(L.scrollBar()), run["open"].region(L.scrollBar()));
    const std::vector<cRect> p2 = expectedFrames(run, table[3]), p3 = expectedFrames(run, table[5]);
    ASSERT_EQ(p2.size(), 1u);
    ASSERT_EQ(p3.size(), 1u);
    EXPECT_EQ(p2[0].bottom, L.page().bottom);
    EXPECT_EQ(p3[0].top, p2[0].top);
    EXPECT_GT(p3[0].left, p2[0].right);
    // The bar took the scroll: Up and Down after it come back to the same place.
    EXPECT_EQ(run["up-down"].region(L.browser()), run["tab-p2"].region(L.browser()));

    // The click took the frame away and left the page where it was; Enter on
    // C2 opened its page without a frame anywhere.
    for (const char* s : {"open", "cleared-scrolled", "enter-on-c2"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(run[s].count(L.page(), frameColour), 0);
        EXPECT_EQ(run[s].count(contentsView, frameColour), 0);
    }
    EXPECT_TRUE(framedAs(run["tab-c2"], run["cleared-scrolled"], expectedFrames(run, table[8])));
    EXPECT_NE(run["enter-on-c2"].region(L.titleRow()), run["open"].region(L.titleRow()));
}

// Enter on a focused link against a click on it, in two runs: the same
// pages, the same history and the same screens step by step.
TEST(LinkKeys, EnterFollowsTheFocusedLinkAsAClickDoes) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    const std::string open = clickIn(L.menuButton(2));
    const std::string back = click(20, 30), forward = click(60, 30);
    const std::vector<tStep> withKeys = {
        {"open", open},
        {"page-link", "key tab\nkey enter\n"},
        {"back", "key backspace\n"},
        {"contents-link", "key shift-tab\nkey enter\n"},
        {"back-again", "key backspace\n"},
        {"forward", "key alt-right\n"},
    };
    const std::vector<tStep> withMouse = {
        {"open", open},
        {"page-link", click(20, 46)},
        {"back", back},
        {"contents-link", click(L.R - 110, contentsLinkY(2))},
        {"back-again", back},
        {"forward", forward},
    };
    const tRun keys = runSteps(withKeys);
    const tRun mouse = runSteps(withMouse);
    ASSERT_EQ(keys.result.status, 0) << keys.result.out << keys.result.err;
    ASSERT_EQ(mouse.result.status, 0) << mouse.result.out << mouse.result.err;
    for (const tStep& s : withKeys) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(keys[s.name].ok());
        ASSERT_TRUE(mouse[s.name].ok());
        EXPECT_EQ(keys[s.name].region(L.still()), mouse[s.name].region(L.still()));
        EXPECT_EQ(keys[s.name].region(L.statusText()), mouse[s.name].region(L.statusText()));  // "Ready"
    }
    // Each step showed another page than the one before.
    for (size_t i = 1; i < withKeys.size(); ++i)
        EXPECT_NE(keys[withKeys[i].name].region(L.titleRow()), keys[withKeys[i - 1].name].region(L.titleRow()))
            << withKeys[i].name;
}

// The contents view does not scroll: of a contents page longer than it, Tab
// reaches only the links it shows.
TEST(LinkKeys, ReachOnlyTheContentsLinksThatItsViewShows) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    std::string contents = "<html><body link=\"#FFC800\">\n";
    for (int i = 1; i <= 40; ++i) contents += "<a href=\"article.#01\">Entry " + std::to_string(i) + "</a><br>\n";
    contents += "</body></html>\n";
    const std::vector<tFocusCase> table = {
        {{"open", clickIn(L.menuButton(2))}, nullptr, 0},
        {{"last-shown", "key shift-tab\n"}, "open", 'c', -1, 1},
        {{"before-it", "key shift-tab\n"}, "open", 'c', -2, 1},
        {{"next-shown", "key tab\n"}, "open", 'c', -1, 1},
        {{"round-to-the-page", "key tab\n"}, "open", 'p', 0, 1},
    };
    std::vector<tStep> steps;
    for (const tFocusCase& c : table) steps.push_back(c.step);
    const tRun run = runSteps(steps, {{"ARTICLES\\articles.htm", contents}});
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    for (const tStep& s : steps) ASSERT_TRUE(run[s.name].ok()) << s.name;
    // The view shows 32 whole rows of the 40 links.
    const std::vector<tUnderline> shown = underlines(run["open"], contentsView);
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_LE(shown.back().y + 1, contentsView.bottom);
    for (const tFocusCase& c : table) {
        if (!c.ref) continue;
        SCOPED_TRACE(c.step.name);
        const std::vector<cRect> frames = expectedFrames(run, c);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(framedAs(run[c.step.name], run[c.ref], frames));
    }
}

TEST(LinkKeys, DoNothingOnTheMenu) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    const tRun run = runSteps({{"menu", "wait 200\n"},
                               {"tab", "key tab\n"},
                               {"shift-tab", "key shift-tab\n"},
                               {"enter", "key tab\nkey enter\n"}});
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    for (const char* s : {"tab", "shift-tab", "enter"}) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(run[s].ok());
        EXPECT_EQ(run[s].region(L.still()), run["menu"].region(L.still()));
    }
}

}  // namespace
