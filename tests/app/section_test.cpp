// Whole runs of the reader, headless, on the test issue: the menu and the four
// sections in every mode, the reading keys and the wheel, the history of the
// browser window step by step, and the credits over both screens. Each run is
// a table of steps, one snapshot a step, looked at by what a reader sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_run.h"

namespace {

using namespace apptest;

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string click(int x, int y, const char* button = "left") {
    return "move " + at(x, y) + "\nclick " + button + "\nwait 50\n";
}
std::string clickIn(cRect r, const char* button = "left") {
    return click((r.left + r.right) / 2, (r.top + r.bottom) / 2, button);
}

// The contents page's links, one a row from its top.
int contentsLinkY(int n) { return 10 + 8 + 16 * n; }

// All snapshots of a run, by step name.
struct tRun {
    std::map<std::string, tShot> shots;
    process::tResult result;
    const tShot& operator[](const std::string& name) const {
        static const tShot none;
        auto it = shots.find(name);
        return it == shots.end() ? none : it->second;
    }
};

tRun runSteps(const tTestIssue& dir, const std::vector<std::string>& args, const std::vector<tStep>& steps,
              const tLayout& L) {
    tRun run;
    // The pointer rests on the clock, which no step looks at.
    run.result = runReader(dir, args, stepScript(steps, L.R - 2, L.B - 2));
    for (const tStep& s : steps) run.shots[s.name] = readShot(dir.file(s.name + ".png"));
    return run;
}

// Rows of the page shifted: whether `after` shows `before` moved up by s
// rows. The view draws whole lines only, so its last rows are left out.
constexpr int partLine = 20;
bool shiftedUp(const tShot& before, const tShot& after, cRect r, int s) {
    for (int y = r.top; y + s <= r.bottom - partLine; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (after.at(x, y) != before.at(x, y + s)) return false;
    return true;
}
// The smallest s > 0 by which the page moved up, with at least a line's
// worth of rows to compare, or 0.
int shiftOf(const tShot& before, const tShot& after, cRect r) {
    for (int s = 1; s <= r.bottom - r.top - 2 * partLine; ++s)
        if (shiftedUp(before, after, r, s)) return s;
    return 0;
}

// Whether two snapshots agree everywhere in r outside hole.
bool sameOutside(const tShot& a, const tShot& b, cRect r, cRect hole) {
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (!hole.contains(x, y) && a.at(x, y) != b.at(x, y)) return false;
    return true;
}

bool allOf(const tShot& s, cRect r, uint16_t colour) {
    return s.count(r, colour) == (r.right - r.left + 1) * (r.bottom - r.top + 1);
}

// The menu where the description puts it: the panel's colour between the
// buttons and down its right column, none of it all round.
void expectMenu(const tShot& s, const tLayout& L) {
    const cRect p = L.panel();
    for (int gap = 0; gap < 4; ++gap) {
        const int y = p.top + 20 + 30 * gap;
        EXPECT_TRUE(allOf(s, cRect(p.left, y, p.right, y + 9), panelColour)) << "gap " << gap;
    }
    EXPECT_TRUE(allOf(s, cRect(p.right, p.top, p.right, p.bottom), panelColour));
    for (cRect edge : {cRect(p.left, p.top - 1, p.right, p.top - 1), cRect(p.left, p.bottom + 1, p.right, p.bottom + 1),
                       cRect(p.left - 1, p.top, p.left - 1, p.bottom), cRect(p.right + 1, p.top, p.right + 1, p.bottom)})
        EXPECT_EQ(s.count(edge, panelColour), 0) << edge.left << "," << edge.top;
    // The buttons' pictures in it.
    for (int n = 1; n <= 5; ++n) EXPECT_LT(s.count(L.menuButton(n), panelColour), 110 * 20) << "button " << n;
    // No section: no title bar.
    EXPECT_EQ(s.count(L.titleRow(), accent), 0);
}

// The status line's band with its text.
void expectStatusLine(const tShot& s, const tLayout& L) {
    EXPECT_TRUE(allOf(s, cRect(0, L.B - 24, 9, L.B), panelColour));
    EXPECT_TRUE(allOf(s, cRect(0, L.B - 24, L.R, L.B - 24), panelColour));
    EXPECT_FALSE(allOf(s, cRect(0, L.B - 25, L.R, L.B - 25), panelColour));
    EXPECT_GT(s.count(L.statusText(), white), 20);
}

// A section: the title bar with its title from x 45 in the accent colour,
// the contents page, the to-main button and the status line; right of the
// contents page the screen is as on the menu.
void expectSection(const tShot& s, const tShot& menu, const tLayout& L) {
    const cRect title = L.titleRow();
    const int first = s.firstColumn(title, accent);
    EXPECT_GE(first, 45);
    EXPECT_LE(first, 48);
    EXPECT_LT(s.count(L.toMain(), desktopColour), 72 * 35 / 4);  // the opaque button
    EXPECT_NE(s.region(L.toMain()), menu.region(L.toMain()));
    EXPECT_GT(s.count(L.contents(), accent), 50);                // its links
    const cRect right(L.R - 9, 0, L.R, L.B - 40);
    EXPECT_EQ(s.region(right), menu.region(right));
    expectStatusLine(s, L);
}

std::vector<uint16_t> titleOf(const tShot& s, const tLayout& L) { return s.region(L.titleRow()); }
std::vector<uint16_t> authorOf(const tShot& s, const tLayout& L) { return s.region(L.authorRow()); }

struct tModeCase {
    const char* arg;
    int w, h;
    int creditsLeft, creditsTop;  // where the credits window lands
};
void PrintTo(const tModeCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class WholeRunModes : public testing::TestWithParam<tModeCase> {
protected:
    void SetUp() override {
        if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    }
};

// Menu, the four sections and back, and the reading keys, in each mode.
TEST_P(WholeRunModes, MenuSectionsAndReadingKeys) {
    const tModeCase& c = GetParam();
    const tLayout L(c.w, c.h);
    tTestIssue dir;
    const std::string toMain = clickIn(L.toMain());
    const std::string rightClick = click(300, L.B - 60, "right");  // on the page, below its text
    const std::vector<tStep> steps = {
        {"menu", "wait 200\n"},
        {"menu-keys", "key up\nkey down\nkey pgdn\nkey pgup\nwheel down\nwheel up 2\n"},
        {"menu-right-click", click(300, 300, "right")},
        {"editor", clickIn(L.menuButton(1))},
        {"menu-after-editor", toMain},
        {"articles", clickIn(L.menuButton(2))},
        {"menu-after-articles", rightClick},
        {"iviews", clickIn(L.menuButton(3))},
        {"menu-after-iviews", toMain},
        {"chartz", clickIn(L.menuButton(4))},
        {"menu-after-chartz", rightClick},
        {"long-page", clickIn(L.menuButton(2)) + click(L.R - 110, contentsLinkY(2))},
        {"down", "key down\n"},
        {"up", "key up\n"},
        {"up-at-top", "key up\n"},
        {"pgdn", "key pgdn\n"},
        {"pgdn-up", "key up\n"},
        {"pgup", "key pgup\n"},
        {"wheel-down", "wheel down\n"},
        {"wheel-up", "wheel up\n"},
        {"wheel-down-2", "wheel down 2\n"},
        {"down-down", "key up\nkey up\nkey down\nkey down\n"},
        {"credits", "key n\n"},
        {"after-credits", "key k\n"},
    };
    const tRun run = runSteps(dir, {c.arg}, steps, L);
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    for (const tStep& s : steps) {
        ASSERT_TRUE(run[s.name].ok()) << s.name;
        ASSERT_EQ(run[s.name].w, c.w);
    }
    const tShot& menu = run["menu"];
    {
        SCOPED_TRACE("menu");
        expectMenu(menu, L);
        expectStatusLine(menu, L);
        EXPECT_EQ(menu.at(0, 0), desktopColour);
        EXPECT_EQ(menu.at(L.R, L.B - 25), desktopColour);
    }
    // Nothing on the menu takes the reading keys or a right click.
    for (const char* s : {"menu-keys", "menu-right-click"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(run[s].region(L.still()), menu.region(L.still()));
    }
    // Each section with its own first page and contents page.
    const char* sections[] = {"editor", "articles", "iviews", "chartz"};
    for (const char* s : sections) {
        SCOPED_TRACE(s);
        expectSection(run[s], menu, L);
        EXPECT_EQ(run[s].region(L.statusText()), menu.region(L.statusText()));  // "Ready"
        EXPECT_EQ(run[s].region(L.toMain()), run["editor"].region(L.toMain()));
        const std::string back = std::string("menu-after-") + s;
        SCOPED_TRACE(back);
        EXPECT_EQ(run[back].region(L.still()), menu.region(L.still()));
        EXPECT_EQ(run[back].region(L.statusText()), menu.region(L.statusText()));
    }
    // The bar picture goes into 670 x 40 at the window's corner, cut at the
    // window's right edge where the window is narrower: beside it the
    // screen is as on the menu.
    const cRect besideBar(std::min(670, L.R - 129), 0, L.R - 121, 39);
    EXPECT_EQ(run["articles"].region(besideBar), menu.region(besideBar));
    EXPECT_NE(run["articles"].region(cRect(0, 0, L.R - 130, 39)), menu.region(cRect(0, 0, L.R - 130, 39)));
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(run[sections[i]].region(L.contents()), run[sections[j]].region(L.contents()))
                << sections[i] << " and " << sections[j];
    // "No title" when the page has none, as on the page titled so; the
    // author line from the meta named exactly "author", else "Ferravox group".
    EXPECT_EQ(titleOf(run["chartz"], L), titleOf(run["editor"], L));
    EXPECT_NE(titleOf(run["articles"], L), titleOf(run["editor"], L));
    EXPECT_NE(titleOf(run["iviews"], L), titleOf(run["articles"], L));
    EXPECT_EQ(authorOf(run["chartz"], L), authorOf(run["editor"], L));
    EXPECT_EQ(authorOf(run["iviews"], L), authorOf(run["articles"], L));
    EXPECT_NE(authorOf(run["articles"], L), authorOf(run["editor"], L));
    EXPECT_GT(run["articles"].count(L.authorRow(), 0x001F), 0);
    EXPECT_GT(run["editor"].count(L.authorRow(), 0x001F), 0);

    // The reading keys and the wheel move the long page.
    const cRect page = L.page();
    const tShot& top = run["long-page"];
    expectSection(top, menu, L);
    EXPECT_NE(titleOf(top, L), titleOf(run["articles"], L));
    const int step = shiftOf(top, run["down"], page);
    EXPECT_GT(step, 0) << "Down did not scroll the page";
    // A page is more than the view leaves to compare: PgDn moved it off the
    // top, where Up then moves it by a line.
    EXPECT_NE(run["pgdn"].region(page), top.region(page));
    EXPECT_NE(run["pgdn"].region(page), run["down-down"].region(page));
    EXPECT_EQ(shiftOf(run["pgdn-up"], run["pgdn"], page), step);
    EXPECT_EQ(shiftOf(top, run["down-down"], page), 2 * step);
    EXPECT_EQ(shiftOf(top, run["wheel-down-2"], page), 2 * step);
    EXPECT_EQ(run["wheel-down"].region(page), run["down"].region(page));
    for (const char* s : {"up", "up-at-top", "pgup", "wheel-up"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(run[s].region(page), top.region(page));
    }
    // The title bar and the contents stay while the page scrolls.
    for (const char* s : {"down", "pgdn", "wheel-down-2"}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(titleOf(run[s], L), titleOf(top, L));
        EXPECT_EQ(run[s].region(L.contents()), top.region(L.contents()));
        EXPECT_NE(run[s].region(L.scrollBar()), top.region(L.scrollBar()));
    }

    // The credits centred in the mode, over the scrolled page, which stays as it was.
    const cRect d(c.creditsLeft, c.creditsTop, c.creditsLeft + 299, c.creditsTop + 199);
    const tShot& credits = run["credits"];
    const uint16_t rule = credits.at(d.left, d.top + 20);
    EXPECT_TRUE(rule == accent || rule == 0x7BCF) << std::hex << rule;
    EXPECT_TRUE(allOf(credits, cRect(d.left, d.top + 20, d.right - 1, d.top + 20), rule));
    EXPECT_NE(credits.at(d.left - 1, d.top + 20), rule);
    EXPECT_TRUE(sameOutside(credits, run["down-down"], L.still(), d));
    EXPECT_NE(credits.region(d), run["down-down"].region(d));
    EXPECT_EQ(run["after-credits"].region(L.still()), run["down-down"].region(L.still()));
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeRunModes,
                         testing::Values(tModeCase{"/640", 640, 480, 170, 140}, tModeCase{"/800", 800, 600, 250, 200},
                                         tModeCase{"/1024", 1024, 768, 362, 284}));

// The history of the browser window, the credits over the section and over
// the menu, step by step; each step names the page it must show.
TEST(WholeRunHistory, BackForwardLinksAndCredits) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    const tLayout L(800, 600);
    tTestIssue dir;
    const std::string back = click(20, 30), forward = click(60, 30);
    const std::string pageLink = click(20, 46);
    const cRect d = L.credits();
    struct tCheck {
        tStep step;
        const char* page;        // the page then shown; none on the menu
        const char* sameAs;      // a step whose page region it must equal, or none
    };
    const std::vector<tCheck> table = {
        {{"menu", "wait 200\n"}, nullptr, nullptr},
        {{"open", clickIn(L.menuButton(2))}, "#00", nullptr},
        {{"scrolled", "key down\n"}, "#00", nullptr},
        {{"back-at-first", back}, "#00", "scrolled"},           // nothing reloaded
        {{"forward-at-last", forward}, "#00", "scrolled"},      // nothing reloaded
        {{"page-link", "key up\n" + pageLink}, "#01", nullptr},
        {{"contents-link", click(L.R - 110, contentsLinkY(2))}, "#02", nullptr},
        {{"scrolled-last", "key down\n"}, "#02", nullptr},
        {{"forward-at-last-2", forward}, "#02", "scrolled-last"},
        {{"back-1", back}, "#01", "page-link"},
        {{"back-2", back}, "#00", "open"},
        {{"back-at-first-2", back}, "#00", "open"},
        {{"forward-1", forward}, "#01", "page-link"},
        {{"back-3", back}, "#00", "open"},
        {{"link-forgets-ahead", pageLink}, "#01", "page-link"},
        {{"nothing-ahead", forward}, "#01", "page-link"},
        {{"same-page-again", click(L.R - 110, contentsLinkY(1))}, "#01", "page-link"},
        {{"back-to-same-page", back}, "#01", "page-link"},
        {{"back-to-the-link", back}, "#00", "open"},
        {{"credits-over-section", "key n\n"}, nullptr, nullptr},
        {{"keys-in-credits", "key 2\nkey 1\nkey n\nkey alt-x\nkey down\n" + click(200, 300, "right")}, nullptr, nullptr},
        {{"ok-by-click", click(d.left + 150, d.top + 184)}, "#00", "open"},
        {{"history-kept", forward}, "#01", "page-link"},
        {{"history-kept-2", forward}, "#01", "page-link"},
        {{"history-kept-3", forward}, "#01", "page-link"},
        {{"menu-again", clickIn(L.toMain())}, nullptr, nullptr},
        {{"credits-over-menu", "key N\n"}, nullptr, nullptr},
        {{"ok-by-key", "key k\n"}, nullptr, nullptr},
    };
    std::vector<tStep> steps;
    for (const tCheck& c : table) steps.push_back(c.step);
    const tRun run = runSteps(dir, {}, steps, L);
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    for (const tStep& s : steps) ASSERT_TRUE(run[s.name].ok()) << s.name;

    // The three pages told apart by their titles, each wider than the one before.
    const std::map<std::string, const char*> firstShown = {{"#00", "open"}, {"#01", "page-link"}, {"#02", "contents-link"}};
    const int w0 = run["open"].lastColumn(L.titleRow(), accent);
    const int w1 = run["page-link"].lastColumn(L.titleRow(), accent);
    const int w2 = run["contents-link"].lastColumn(L.titleRow(), accent);
    EXPECT_LT(w0, w1);
    EXPECT_LT(w1, w2);

    for (const tCheck& c : table) {
        SCOPED_TRACE(c.step.name);
        const tShot& s = run[c.step.name];
        if (!c.page) continue;
        expectSection(s, run["menu"], L);
        const tShot& ref = run[firstShown.at(c.page)];
        EXPECT_EQ(titleOf(s, L), titleOf(ref, L)) << "expected " << c.page;
        EXPECT_EQ(s.region(L.statusText()), run["menu"].region(L.statusText()));  // "Ready"
        if (c.sameAs) EXPECT_EQ(s.region(L.page()), run[c.sameAs].region(L.page())) << "page as at " << c.sameAs;
    }
    // Scrolling really moved the pages whose "nothing reloaded" it shows.
    EXPECT_GT(shiftOf(run["open"], run["scrolled"], L.page()), 0);
    EXPECT_GT(shiftOf(run["contents-link"], run["scrolled-last"], L.page()), 0);

    // The credits: centred over the section, with its rule under the title;
    // all else as it was.
    const tShot& c1 = run["credits-over-section"];
    const tShot& before = run["back-to-the-link"];
    // The rule stops one pixel short of the right edge, as every line does.
    const uint16_t rule = c1.at(d.left, d.top + 20);
    EXPECT_TRUE(rule == accent || rule == 0x7BCF) << std::hex << rule;
    EXPECT_TRUE(allOf(c1, cRect(d.left, d.top + 20, d.right - 1, d.top + 20), rule));
    EXPECT_EQ(c1.at(d.left - 1, d.top + 20), before.at(d.left - 1, d.top + 20));
    EXPECT_EQ(c1.at(d.right + 1, d.top + 20), before.at(d.right + 1, d.top + 20));
    for (cRect corner : {cRect(d.left, d.top, d.left, d.top), cRect(d.right, d.bottom, d.right, d.bottom)})
        EXPECT_NE(c1.region(corner), before.region(corner));
    EXPECT_TRUE(sameOutside(c1, before, L.still(), d));
    EXPECT_GT(c1.count(d, white), 100);  // its text
    // While it is open the application's keys and the right button do nothing.
    EXPECT_EQ(run["keys-in-credits"].region(L.still()), c1.region(L.still()));
    // OK by click: the section as it was.
    EXPECT_EQ(run["ok-by-click"].region(L.still()), before.region(L.still()));

    // Over the menu the same window in the same place; K closes it.
    const tShot& menu = run["menu"];
    EXPECT_EQ(run["menu-again"].region(L.still()), menu.region(L.still()));
    const tShot& c2 = run["credits-over-menu"];
    EXPECT_TRUE(allOf(c2, cRect(d.left, d.top + 20, d.right - 1, d.top + 20), rule));
    EXPECT_TRUE(sameOutside(c2, menu, L.still(), d));
    EXPECT_NE(c2.region(d), menu.region(d));
    EXPECT_EQ(run["ok-by-key"].region(L.still()), menu.region(L.still()));
}

}  // namespace

namespace {

// The page's scroll bar under the mouse, in a whole run: a press on the strip
// (or in the gap right of it) scrolls the long page to that point, as the
// keys would have, and a drag takes the page along.
TEST(WholeRunScrollBar, APressAndADragScrollThePage) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    const tLayout L(800, 600);
    tTestIssue dir;
    const cRect bar = L.scrollBar();
    const int middleX = (bar.left + bar.right) / 2;
    const std::string longPage = clickIn(L.menuButton(2)) + click(L.R - 110, contentsLinkY(2));
    const std::vector<tStep> steps = {
        {"top", longPage},
        {"end", "key end\n"},
        {"home", "key home\n"},
        {"bar-bottom", click(middleX, bar.bottom)},
        {"bar-top", click(bar.right + 6, bar.top)},
        {"dragged-down", "move " + std::to_string(middleX) + " " + std::to_string(bar.top) +
                             "\npress left\nwait 20\nmove " + std::to_string(middleX + 40) + " " +
                             std::to_string(bar.bottom + 50) + "\nwait 20\nrelease left\nwait 20\n"},
        {"beside-the-area", click(bar.right + 8, bar.top)},
    };
    const tRun run = runSteps(dir, {"/800"}, steps, L);
    ASSERT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    ASSERT_NE(run["top"].region(L.page()), run["end"].region(L.page())) << "the page does not scroll";
    EXPECT_EQ(run["bar-bottom"].region(L.browser()), run["end"].region(L.browser()));
    EXPECT_EQ(run["bar-top"].region(L.browser()), run["home"].region(L.browser()));
    EXPECT_EQ(run["dragged-down"].region(L.browser()), run["end"].region(L.browser()));
    // Past the twelve columns the press is not the bar's.
    EXPECT_EQ(run["beside-the-area"].region(L.browser()), run["end"].region(L.browser()));
}

}  // namespace
