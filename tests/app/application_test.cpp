// The application run in this process over the test issue: where the menu,
// the section's views and the status line stand in each mode, which events
// it takes, the history of the browser window, and the reading keys that
// reach the page's scroll bar through the real dispatch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "app/application.h"
#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/pageview.h"
#include "app/startup.h"
#include "app/statusline.h"
#include "core/collection.h"
#include "graphics/display.h"
#include "html/htmldocument.h"
#include "html/htmllink.h"
#include "platform/headless/headless.h"
#include "ui/clock.h"
#include "ui/event.h"
#include "ui/imagebutton.h"
#include "ui/scrollbar.h"
#include "ui/timer.h"

namespace {

using apptest::tTestIssue;

bool sameRect(const cRect& a, const cRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string show(const cRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}
#define EXPECT_RECT(view, l, t, r, b) \
    EXPECT_PRED2(sameRect, (view)->getBounds(), cRect(l, t, r, b)) << show((view)->getBounds())

struct tMode {
    uint16_t mode;
    int w, h;
    int browserRight, browserBottom;  // of the section's browser window
    int panelTop;
};
void PrintTo(const tMode& m, std::ostream* os) { *os << m.w << "x" << m.h; }

const tMode modes[] = {
    {vmMode640, 640, 480, 509, 454, 170},
    {vmMode800, 800, 600, 669, 574, 230},
    {vmMode1024, 1024, 768, 893, 742, 314},
};

// The reader started up to its menu in this process, music off.
class App : public testing::Test {
protected:
    void startIn(uint16_t mode) {
        ASSERT_TRUE(tTestIssue::available()) << "the build has not made the issue's pictures and fonts";
        // A desktop picture smaller than the largest mode, to show where it goes.
        issue = std::make_unique<tTestIssue>(apptest::tMembers{{"IMAGES\\desktop.bmp", apptest::desktopPicture(800, 600)}});
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
        ASSERT_EQ(chdir(issue->path().c_str()), 0);
        platform::headless::start();
        videoMode = mode;
        noSound = true;
        menuShown = true;
        startUp();
        ASSERT_NE(application, nullptr);
        started = true;
    }
    void TearDown() override {
        if (started) {
            testing::internal::CaptureStdout();
            shutDown();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nThank you for reading Kelmo...\n");
            EXPECT_EQ(chdir(home), 0);
        }
        videoMode = vmMode800;
        noSound = false;
        menuShown = true;
    }

    cBrowserWindow* browser() const { return application->contentsView->browser; }
    // A command sent as a button sends it; the info it leaves.
    void* command(uint16_t c, cView* to = nullptr) {
        return message(to ? to : application, evCommand, c, application);
    }
    // A key through the application's own dispatch; whether something took it.
    bool key(uint16_t keyCode) {
        cEvent e;
        e.what = evKeyDown;
        e.keyCode = keyCode;
        application->handleEvent(e);
        return e.what == evNothing;
    }
    std::vector<uint16_t> panelCommands() const {
        std::vector<uint16_t> out;
        for (cView* v = application->menuPanel->first; v; v = v->next) {
            auto* b = dynamic_cast<cImageButton*>(v);
            out.push_back(b ? b->command : 0);
        }
        return out;
    }

    std::unique_ptr<tTestIssue> issue;
    char home[PATH_MAX] = {};
    bool started = false;
};

class AppModes : public App, public testing::WithParamInterface<tMode> {
protected:
    void SetUp() override { startIn(GetParam().mode); }
};

TEST_P(AppModes, DesktopPictureCentredAndTheRestLeftUnpainted) {
    const tMode& m = GetParam();
    ASSERT_NE(platform::headless::monitor(), nullptr);
    auto px = [&](int x, int y) { return platform::headless::monitor()[y * m.w + x]; };
    // The picture's corners, where they are on the screen.
    const int left = (m.w - 800) / 2, top = (m.h - 600) / 2;
    const int l = std::max(left, 0), t = std::max(top, 0);
    const int r = std::min(left + 799, m.w - 1), b = std::min(top + 599, m.h - 26);
    EXPECT_EQ(px(l, t), apptest::desktopColour);
    EXPECT_EQ(px(r, b), apptest::desktopColour);
    if (left > 0) {
        // Beyond it the loading screen's black stays.
        EXPECT_EQ(px(left - 1, top), 0);
        EXPECT_EQ(px(left + 800, top + 599), 0);
        EXPECT_EQ(px(left, top - 1), 0);
        // Nothing paints there, so a closed section's title bar stays where
        // the picture does not reach.
        command(cmArticles);
        const uint16_t bar = px(10, 10);
        EXPECT_NE(bar, 0);
        command(cmToMain);
        EXPECT_TRUE(menuShown);
        EXPECT_EQ(px(10, 10), bar);
    }
}

TEST_P(AppModes, MenuPanelAtTheRightEdgeCentredWithFiveButtons) {
    const tMode& m = GetParam();
    const int R = m.w - 1, B = m.h - 1;
    EXPECT_RECT(application, 0, 0, R, B);
    EXPECT_TRUE(menuShown);
    ASSERT_NE(application->menuPanel, nullptr);
    EXPECT_RECT(application->menuPanel, R - 120, m.panelTop, R - 10, m.panelTop + 139);
    // Front to back: the last inserted first.
    EXPECT_EQ(panelCommands(), (std::vector<uint16_t>{cmQuit, cmChartz, cmIviews, cmArticles, cmEditor}));
    int top = 120;
    for (cView* v = application->menuPanel->first; v; v = v->next, top -= 30) {
        auto* b = dynamic_cast<cImageButton*>(v);
        ASSERT_NE(b, nullptr);
        EXPECT_RECT(b, 0, top, 109, top + 19);
        EXPECT_EQ(b->flags, bfToDesktop);
        EXPECT_TRUE(b->options & ofTransparent);
    }
    // The status line along the bottom with the clock and the timer in it.
    cStatusLine* s = application->statusLine;
    ASSERT_NE(s, nullptr);
    EXPECT_RECT(s, 0, B - 24, R, B);
    EXPECT_STREQ(s->statusText, "Ready");
    int clocks = 0, timers = 0;
    for (cView* v = s->first; v; v = v->next) {
        if (dynamic_cast<cClock*>(v)) {
            ++clocks;
            EXPECT_RECT(v, R - 100, 2, R - 1, 22);
        } else if (dynamic_cast<cTimer*>(v)) {
            ++timers;
            EXPECT_RECT(v, R - 200, 2, R - 101, 22);
        }
    }
    EXPECT_EQ(clocks, 1);
    EXPECT_EQ(timers, 1);
}

TEST_P(AppModes, SectionViewsStandWhereTheyBelong) {
    const tMode& m = GetParam();
    const int R = m.w - 1, B = m.h - 1;
    EXPECT_EQ(command(cmArticles), nullptr);  // the button that sent it may be gone
    EXPECT_FALSE(menuShown);
    cBrowserWindow* w = browser();
    ASSERT_NE(w, nullptr);
    EXPECT_RECT(w, 0, 0, m.browserRight, m.browserBottom);
    EXPECT_TRUE(w->options & ofTransparent);
    const int Rv = m.browserRight, Bv = m.browserBottom;
    EXPECT_RECT(w->backButton, 0, 20, 39, 39);
    EXPECT_RECT(w->forwardButton, 40, 20, 79, 39);
    EXPECT_EQ(w->backButton->command, cmBack);
    EXPECT_EQ(w->forwardButton->command, cmForward);
    EXPECT_EQ(w->backButton->flags, bfOpaque);
    ASSERT_NE(w->pageView, nullptr);
    EXPECT_RECT(w->pageView, 5, 40, Rv - 10, Bv - 5);
    ASSERT_NE(w->pageView->scrollBar, nullptr);
    EXPECT_RECT(w->pageView->scrollBar, Rv - 4, 40, Rv, Bv);
    EXPECT_EQ(w->pageView->scrollBar->owner, w);
    EXPECT_STREQ(w->pageView->document->title, "Alpha");

    ASSERT_NE(application->contentsView, nullptr);
    EXPECT_RECT(application->contentsView, R - 120, 10, R - 10, B - 70);
    EXPECT_EQ(application->contentsView->scrollBar, nullptr);
    ASSERT_NE(application->toMainButton, nullptr);
    EXPECT_RECT(application->toMainButton, R - 101, B - 74, R - 30, B - 40);
    EXPECT_EQ(application->toMainButton->flags, bfOpaque);
    EXPECT_EQ(application->toMainButton->command, cmToMain);
    // Front to back: to-main button, contents, browser, status line.
    EXPECT_EQ(application->first, application->toMainButton);
    EXPECT_EQ(application->toMainButton->next, application->contentsView);
    EXPECT_EQ(application->contentsView->next, w);
    EXPECT_EQ(w->next, application->statusLine);
    EXPECT_EQ(w->next->next, nullptr);

    // Back to the menu: the panel is built anew and centred again.
    EXPECT_EQ(command(cmToMain), nullptr);
    EXPECT_TRUE(menuShown);
    ASSERT_NE(application->menuPanel, nullptr);
    EXPECT_RECT(application->menuPanel, R - 120, m.panelTop, R - 10, m.panelTop + 139);
    EXPECT_EQ(application->first, application->menuPanel);
    EXPECT_EQ(application->menuPanel->next, application->statusLine);
    EXPECT_STREQ(application->statusLine->statusText, "Ready");
}

TEST_P(AppModes, ReadingKeysMoveThePagesScrollBarInASectionOnly) {
    // On the menu nothing takes them and nothing changes.
    cView* panel = application->menuPanel;
    for (uint16_t k : {kbUp, kbDown, kbPgUp, kbPgDn}) EXPECT_FALSE(key(k)) << k;
    EXPECT_EQ(application->menuPanel, panel);
    EXPECT_TRUE(menuShown);

    command(cmArticles);
    // The long page of the section, from its contents page.
    browser()->navigate("ARTICLES\\article.#02");
    cPageView* page = browser()->pageView;
    cScrollBar* bar = page->scrollBar;
    ASSERT_GT(bar->maxValue, 0) << "the page must be taller than the view";
    ASSERT_GT(bar->step, 0);
    ASSERT_GT(bar->page, bar->step);
    struct tKey {
        uint16_t code;
        int32_t value;
    };
    const int32_t s = bar->step, p = bar->page;
    for (const tKey& k : {tKey{kbUp, 0}, tKey{kbDown, s}, tKey{kbDown, 2 * s}, tKey{kbPgDn, 2 * s + p},
                          tKey{kbUp, s + p}, tKey{kbPgUp, s}, tKey{kbPgUp, 0}, tKey{kbPgUp, 0}}) {
        SCOPED_TRACE(k.code);
        EXPECT_TRUE(key(k.code));
        EXPECT_EQ(bar->value, k.value);
        EXPECT_EQ(page->scrollY, k.value);
        EXPECT_EQ(browser()->pageView, page);
    }
    // Down to the end and one more: the bar stops at its range.
    for (int i = 0; i < 200; ++i) key(kbPgDn);
    EXPECT_EQ(bar->value, bar->maxValue);
    EXPECT_EQ(page->scrollY, bar->maxValue);
    EXPECT_TRUE(key(kbDown));
    EXPECT_EQ(bar->value, bar->maxValue);
    // A new page starts at its top with its own range (the short contents page).
    browser()->navigate("ARTICLES\\articles.htm");
    EXPECT_EQ(browser()->pageView->scrollBar, bar);
    EXPECT_EQ(bar->value, 0);
    EXPECT_EQ(bar->maxValue, 0);
    EXPECT_EQ(browser()->pageView->scrollY, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AppModes, testing::ValuesIn(modes));

class App800 : public App {
protected:
    void SetUp() override { startIn(vmMode800); }
};

TEST_F(App800, EventsTheApplicationTakesAndLeaves) {
    struct tCase {
        const char* what;
        uint16_t kind;
        uint16_t code;  // key code, button or command
        bool taken;
    };
    const tCase cases[] = {
        {"key 1 with the music off", evKeyDown, '1', true},
        {"key 2 with the music off", evKeyDown, '2', true},
        {"key 2 with a scan code", evKeyDown, 0x0332, true},
        {"key x", evKeyDown, 'x', false},
        {"key 3", evKeyDown, '3', false},
        {"right button up on the menu", evMouseUp, 2, true},
        {"left button up on the background", evMouseUp, 1, false},
        {"cmBack on the menu", evCommand, cmBack, false},
        {"cmForward on the menu", evCommand, cmForward, false},
        {"cmToMain on the menu", evCommand, cmToMain, true},
        {"cmMusic1", evCommand, cmMusic1, true},
        {"cmMusic2", evCommand, cmMusic2, true},
        {"an unknown command", evCommand, 0x1002, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        cEvent e;
        e.what = c.kind;
        if (c.kind == evMouseUp) {
            e.button = static_cast<uint8_t>(c.code);
            e.x = 10;
            e.y = 10;
        } else {
            e.keyCode = c.code;
        }
        application->handleEvent(e);
        EXPECT_EQ(e.what == evNothing, c.taken);
        EXPECT_TRUE(menuShown);
        EXPECT_NE(application->menuPanel, nullptr);
    }
}

TEST_F(App800, RightButtonInASectionReturnsToTheMenu) {
    command(cmIviews);
    ASSERT_FALSE(menuShown);
    cEvent e;
    e.what = evMouseUp;
    e.button = 2;
    e.x = 300;
    e.y = 400;  // below the page's few lines: nothing there takes it
    application->handleEvent(e);
    EXPECT_EQ(e.what, evNothing);
    EXPECT_TRUE(menuShown);
    EXPECT_NE(application->menuPanel, nullptr);
    EXPECT_EQ(application->menuPanel->next, application->statusLine);
}

TEST_F(App800, EachSectionCommandOpensItsTwoPages) {
    struct tCase {
        uint16_t command;
        const char* firstPage;
        const char* title;  // of the first page, or none
    };
    for (const tCase& c : {tCase{cmEditor, "ARTICLES\\editor.htm", "No title"},
                           tCase{cmArticles, "ARTICLES\\article.#00", "Alpha"},
                           tCase{cmIviews, "ARTICLES\\iview.#00", "Interviews"},
                           tCase{cmChartz, "ARTICLES\\chartz.htm", nullptr}}) {
        SCOPED_TRACE(c.firstPage);
        EXPECT_EQ(command(c.command), nullptr);
        ASSERT_FALSE(menuShown);
        cBrowserWindow* w = browser();
        ASSERT_EQ(w->history->count, 1);
        EXPECT_STREQ(w->history->at<char>(0), c.firstPage);
        EXPECT_EQ(w->historyIndex, 0);
        if (c.title)
            EXPECT_STREQ(w->pageView->document->title, c.title);
        else
            EXPECT_EQ(w->pageView->document->title, nullptr);
        EXPECT_EQ(command(cmToMain), nullptr);
        ASSERT_TRUE(menuShown);
    }
}

// The history of the browser window as a table of steps.
struct tHistoryStep {
    const char* what;
    enum { back, forward, pageLink, contentsLink } action;
    const char* target;  // for the links: the page named
    std::vector<const char*> history;
    int index;
};

TEST_F(App800, HistoryFollowsTheTableOfSteps) {
    const char* a0 = "ARTICLES\\article.#00";
    const char* a1 = "ARTICLES\\article.#01";
    const char* a2 = "ARTICLES\\article.#02";
    command(cmArticles);
    cBrowserWindow* w = browser();
    const std::vector<tHistoryStep> steps = {
        {"back at the first", tHistoryStep::back, nullptr, {a0}, 0},
        {"forward at the last", tHistoryStep::forward, nullptr, {a0}, 0},
        {"a link of the page", tHistoryStep::pageLink, a1, {a0, a1}, 1},
        {"a link of the contents", tHistoryStep::contentsLink, a2, {a0, a1, a2}, 2},
        {"forward at the last again", tHistoryStep::forward, nullptr, {a0, a1, a2}, 2},
        {"back", tHistoryStep::back, nullptr, {a0, a1, a2}, 1},
        {"back to the first", tHistoryStep::back, nullptr, {a0, a1, a2}, 0},
        {"back at the first again", tHistoryStep::back, nullptr, {a0, a1, a2}, 0},
        {"forward", tHistoryStep::forward, nullptr, {a0, a1, a2}, 1},
        {"back", tHistoryStep::back, nullptr, {a0, a1, a2}, 0},
        {"a link forgets the pages ahead", tHistoryStep::pageLink, a1, {a0, a1}, 1},
        {"nothing ahead any more", tHistoryStep::forward, nullptr, {a0, a1}, 1},
        {"the page shown once more", tHistoryStep::contentsLink, a1, {a0, a1, a1}, 2},
        {"back to the same page", tHistoryStep::back, nullptr, {a0, a1, a1}, 1},
        {"back to where the link was", tHistoryStep::back, nullptr, {a0, a1, a1}, 0},
    };
    for (const tHistoryStep& s : steps) {
        SCOPED_TRACE(s.what);
        cPageView* before = w->pageView;
        const std::string shownBefore = w->history->at<char>(w->historyIndex);
        const int countBefore = w->history->count;
        switch (s.action) {
        case tHistoryStep::back: command(cmBack, w); break;
        case tHistoryStep::forward: command(cmForward, w); break;
        case tHistoryStep::pageLink: {
            cHtmlLink link(s.target);
            w->pageView->followLink(&link);
            break;
        }
        case tHistoryStep::contentsLink: {
            cHtmlLink link(s.target);
            application->contentsView->followLink(&link);
            break;
        }
        }
        std::vector<std::string> got;
        for (int i = 0; i < w->history->count; ++i) got.push_back(w->history->at<char>(i));
        EXPECT_EQ(got, std::vector<std::string>(s.history.begin(), s.history.end()));
        EXPECT_EQ(w->historyIndex, s.index);
        // The page shown is the one at the index, in the window's front view.
        ASSERT_NE(w->pageView, nullptr);
        EXPECT_EQ(static_cast<cView*>(w->pageView), w->first);
        EXPECT_EQ(w->pageView->owner, w);
        const bool stayed = (s.action == tHistoryStep::back || s.action == tHistoryStep::forward) &&
                            countBefore == w->history->count && shownBefore == got[s.index] &&
                            ((s.action == tHistoryStep::back && s.index == 0) ||
                             (s.action == tHistoryStep::forward && s.index == countBefore - 1));
        // At the ends nothing is reloaded: the very same view stays.
        if (stayed) EXPECT_EQ(w->pageView, before);
        else EXPECT_NE(w->pageView, before);
        EXPECT_STREQ(application->statusLine->statusText, "Ready");
        // One page view in the window, whatever happened.
        int views = 0;
        for (cView* v = w->first; v; v = v->next) views += dynamic_cast<cPageView*>(v) != nullptr;
        EXPECT_EQ(views, 1);
    }
}

// The loading message is up before the page is read: a link to a missing
// page ends in the fatal report with the message still standing.
class AppDeathTest : public App {
protected:
    void SetUp() override { startIn(vmMode800); }
};

void printStatusText() {
    if (application && application->statusLine && application->statusLine->statusText)
        std::fprintf(stderr, "[status: %s]\n", application->statusLine->statusText);
}

TEST_F(AppDeathTest, LoadingMessageNamesThePageBeforeItIsRead) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    command(cmArticles);
    cPageView* page = browser()->pageView;
    EXPECT_EXIT(
        {
            std::atexit(printStatusText);
            std::fflush(stdout);
            ::dup2(2, 1);
            cHtmlLink link("ARTICLES\\gone.htm");
            page->followLink(&link);
        },
        testing::ExitedWithCode(255),
        "Fatal: Unable to open archive file - ARTICLES.gone.htm\n\\[status: Loading page `ARTICLES.gone.htm'\\]");
}

}  // namespace
