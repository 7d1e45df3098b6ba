// Speed of the page view on generated article pages of 10 KB, 100 KB and
// 1 MB: opening a view (parse and set-up), drawing at the top and at the
// bottom, hit tests and mouse moves at the bottom, one page step of the
// scroll bar; with Gumbo (an HTML5 parser) built in, Gumbo parsing the same
// pages, and at the end our open-and-first-draw time as a ratio to Gumbo's
// parse alone, with the goals checked.
//
//   htmlview_bench [--no-summary] [Google Benchmark options]
//
// The pages are drawn on the headless display at 800 x 600, in the page
// view's place of the browser window, with a text font whose characters are
// 5 to 11 pixels wide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/stream.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"
#include "html/htmllink.h"
#include "html/htmlview.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/fixtures.h"
#include "ui/event.h"
#include "ui/group.h"
#include "ui/scrollbar.h"

#ifdef KELMO_HAVE_GUMBO
#include <gumbo.h>
#endif

namespace {

struct tSize {
    const char* name;
    const char* member;
    size_t bytes;
};
const tSize sizes[] = {
    {"10KB", "ARTICLES\\p10k.htm", 10 * 1024},
    {"100KB", "ARTICLES\\p100k.htm", 100 * 1024},
    {"1MB", "ARTICLES\\p1m.htm", 1024 * 1024},
};

constexpr const char* textOnlyMember = "ARTICLES\\t1m.htm";

// The page view of the 800 x 600 browser window, in screen coordinates.
const cRect pageRect(5, 40, 659, 569);

// "System" 16 with glyphs 5 to 11 pixels wide (ink on the base row), the space 4.
std::string textFont() {
    std::vector<std::pair<uint8_t, std::vector<std::string>>> glyphs;
    for (int c = 33; c < 256; ++c) {
        const int w = 5 + c % 7;
        std::vector<std::string> rows(16, std::string(static_cast<size_t>(w), '.'));
        rows[3] = rows[12] = std::string(static_cast<size_t>(w - 1), '#') + ".";
        glyphs.push_back({static_cast<uint8_t>(c), rows});
    }
    glyphs.push_back({' ', std::vector<std::string>(16, "....")});
    return fixture::sft("System", 0, 16, glyphs);
}

std::string pictureOf(int w, int h) {
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h), std::vector<uint8_t>(static_cast<size_t>(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[y][x] = static_cast<uint8_t>((x + y) % 3);
    return fixture::bmp8(w, h, {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}}, rows);
}

// Typical article markup: a title and metas, paragraphs of words with links,
// colour changes and line breaks, a centred heading now and then and a
// picture every few paragraphs.
std::string articlePage(size_t bytes, uint32_t seed, bool pictures = true) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    auto word = [&] {
        std::string w;
        const int n = 2 + pick(9);
        for (int i = 0; i < n; ++i) w += static_cast<char>('a' + pick(26));
        return w;
    };
    std::string page =
        "<html><head><title>A long article</title>\n<meta name=\"author\" content=\"The editors\">\n</head>\n"
        "<body style=\"color: rgb(236,232,212)\" link=\"#FFC800\">\n";
    int paragraph = 0;
    while (page.size() < bytes) {
        ++paragraph;
        if (paragraph % 9 == 1) page += "<p align=center><font color=\"#80C0FF\">" + word() + " " + word() + "</font></p>\n";
        if (pictures && paragraph % 5 == 0)
            page += std::string("<p align=center><img src=\"../images/") + (paragraph % 2 ? "a" : "b") + ".bmp\"></p>\n";
        page += "<p>";
        const int words = 40 + pick(80);
        for (int i = 0; i < words; ++i) {
            const int kind = pick(40);
            if (kind == 0)
                page += "<a href=\"page" + std::to_string(pick(50)) + ".htm\">" + word() + " " + word() + "</a> ";
            else if (kind == 1)
                page += "<font color=\"#FF8040\">" + word() + "</font> ";
            else if (kind == 2)
                page += word() + "<br>\n";
            else
                page += word() + (pick(12) == 0 ? ",\n" : " ");
        }
        page += "</p>\n";
    }
    return page + "</body></html>\n";
}

struct tWorld {
    std::vector<std::string> pages;
    std::unique_ptr<fixture::tArchive> archive;
    cGroup* window = nullptr;
    cScrollBar* bar = nullptr;

    tWorld() {
        std::vector<fixture::tMember> members = {
            {"FONTS\\system16.sft", textFont()}, {"FONTS\\bgoth25b.sft", ""},   {"FONTS\\sanss11.sft", ""},
            {"FONTS\\sanssb11.sft", ""},          {"IMAGES\\a.bmp", pictureOf(320, 200)},
            {"IMAGES\\b.bmp", pictureOf(48, 48)},
        };
        for (size_t i = 0; i < std::size(sizes); ++i) {
            pages.push_back(articlePage(sizes[i].bytes, static_cast<uint32_t>(i + 1)));
            members.push_back({sizes[i].member, pages.back()});
        }
        // The 1 MB page's text without its pictures, which Gumbo never decodes.
        pages.push_back(articlePage(sizes[2].bytes, 3, false));
        members.push_back({textOnlyMember, pages.back()});
        archive = std::make_unique<fixture::tArchive>(members);
        platform::headless::start();
        openDisplay(vmMode800);
        // The browser window's place for the scroll bar and the page view.
        window = new cGroup(0, 0, 669, 574);
        bar = new cScrollBar(665, 40, 669, 574);
        window->insert(bar);
        mouseX = 300;
        mouseY = 300;
    }
    // As the browser makes its page view: drawn straight over the desktop.
    cHtmlView* open(const char* member) {
        auto* view = new cHtmlView(pageRect, member, bar);
        view->fillBackground = 0;
        window->insert(view);
        return view;
    }
};

tWorld& world() {
    static tWorld* w = new tWorld;
    return *w;
}

cHtmlView* openAtBottom(int size) {
    cHtmlView* view = world().open(sizes[size].member);
    world().bar->setValue(world().bar->maxValue);
    return view;
}

void BM_Open(benchmark::State& state) {
    const tSize& s = sizes[state.range(0)];
    for (auto _ : state) {
        cHtmlView* view = world().open(s.member);
        benchmark::DoNotOptimize(view->document);
        state.PauseTiming();
        destroy(view);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * world().pages[state.range(0)].size()));
    state.SetLabel(s.name);
}

void BM_OpenAndFirstDraw(benchmark::State& state) {
    const tSize& s = sizes[state.range(0)];
    for (auto _ : state) {
        cHtmlView* view = world().open(s.member);
        view->drawView();
        state.PauseTiming();
        destroy(view);
        state.ResumeTiming();
    }
    state.SetLabel(s.name);
}

void BM_DrawTop(benchmark::State& state) {
    cHtmlView* view = world().open(sizes[state.range(0)].member);
    for (auto _ : state) view->drawView();
    destroy(view);
    state.SetLabel(sizes[state.range(0)].name);
}

void BM_DrawBottom(benchmark::State& state) {
    cHtmlView* view = openAtBottom(static_cast<int>(state.range(0)));
    for (auto _ : state) view->drawView();
    destroy(view);
    state.SetLabel(sizes[state.range(0)].name);
}

void BM_HitTestBottom(benchmark::State& state) {
    cHtmlView* view = openAtBottom(static_cast<int>(state.range(0)));
    int links = 0;
    int i = 0;
    for (auto _ : state) {
        cHtmlLink* l = view->hitTest((i * 37) % 655, (i * 53) % 530);
        links += l != nullptr;
        ++i;
    }
    benchmark::DoNotOptimize(links);
    destroy(view);
    state.SetLabel(sizes[state.range(0)].name);
}

void BM_MouseMoveBottom(benchmark::State& state) {
    cHtmlView* view = openAtBottom(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        cEvent e;
        e.what = evMouseMove;
        e.x = pageRect.left + (i * 37) % 655;
        e.y = pageRect.top + (i * 53) % 530;
        ++i;
        view->handleEvent(e);
    }
    destroy(view);
    state.SetLabel(sizes[state.range(0)].name);
}

// One page step of the scroll bar down the page and back up at the end: the
// bar tells the view, which redraws and presents itself.
void BM_ScrollStep(benchmark::State& state) {
    cHtmlView* view = world().open(sizes[state.range(0)].member);
    cScrollBar* bar = world().bar;
    int direction = 1;
    for (auto _ : state) {
        int32_t next = bar->value + direction * bar->page;
        if (next > bar->maxValue || next < 0) {
            direction = -direction;
            next = bar->value + direction * bar->page;
        }
        bar->setValue(next);
    }
    benchmark::DoNotOptimize(view->scrollY);
    destroy(view);
    state.SetLabel(sizes[state.range(0)].name);
}

#ifdef KELMO_HAVE_GUMBO
void BM_GumboParse(benchmark::State& state) {
    const std::string& page = world().pages[state.range(0)];
    for (auto _ : state) {
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
        benchmark::DoNotOptimize(out->root);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetLabel(sizes[state.range(0)].name);
}
BENCHMARK(BM_GumboParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Open)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstDraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawTop)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBottom)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestBottom)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveBottom)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollStep)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

using tClock = std::chrono::steady_clock;

// The best of n runs of f, in milliseconds; what f returns is handed to
// done outside the time taken (the view destroyed, Gumbo's tree freed).
template <class F, class D>
double bestMs(int n, F&& f, D&& done) {
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        const auto a = tClock::now();
        auto result = f();
        const auto b = tClock::now();
        done(result);
        best = std::min(best, std::chrono::duration<double, std::milli>(b - a).count());
    }
    return best;
}

template <class F>
double bestMs(int n, F&& f) {
    return bestMs(
        n, [&] { f(); return 0; }, [](int) {});
}

// Our open and first draw of a member, the view destroyed outside the time.
double openAndDrawMs(const char* member) {
    return bestMs(
        1,
        [&] {
            cHtmlView* view = world().open(member);
            view->drawView();
            return view;
        },
        [](cHtmlView* view) { destroy(view); });
}

// Gumbo's parse alone, its tree freed outside the time.
double gumboParseMs([[maybe_unused]] const std::string& page) {
#ifdef KELMO_HAVE_GUMBO
    return bestMs(
        1, [&] { return gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size()); },
        [](GumboOutput* out) { gumbo_destroy_output(&kGumboDefaultOptions, out); });
#else
    return 0;
#endif
}

// The best of each side over rounds that take turns (ours, then Gumbo's), so
// that a stretch of load from elsewhere on the machine falls on both alike:
// at least five rounds, more for small pages, up to about 200 ms in all.
void bestOfBoth(const char* member, const std::string& page, double& ours, double& gumbo) {
    ours = gumbo = 1e300;
    const auto start = tClock::now();
    for (int round = 0; round < 500; ++round) {
        ours = std::min(ours, openAndDrawMs(member));
        gumbo = std::min(gumbo, gumboParseMs(page));
        const double spent = std::chrono::duration<double, std::milli>(tClock::now() - start).count();
        if (round >= 4 && spent > 200) break;
    }
}

// The goals, from the same pages: open and first draw of 1 MB within 100 ms,
// a mouse move or a scroll step anywhere within 0.5 ms, opening linear in
// the page's size, and open-and-first-draw at least twice as fast as Gumbo's
// parse alone.
void summary() {
    std::printf("\n%-6s %12s %12s %9s %12s %12s %14s\n", "page", "open+draw", "gumbo parse", "ratio", "ms per MB",
                "worst move", "worst scroll");
    double perMb[3] = {};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        double ours = 0, gumbo = 0;
        bestOfBoth(sizes[i].member, world().pages[i], ours, gumbo);
        perMb[i] = ours / (static_cast<double>(world().pages[i].size()) / (1 << 20));
        // Moves and page steps at every position of the page, the worst kept.
        cHtmlView* view = world().open(sizes[i].member);
        cScrollBar* bar = world().bar;
        double worstMove = 0, worstScroll = 0;
        for (int32_t v = 0; v <= bar->maxValue; v += std::max(1, bar->page)) {
            worstScroll = std::max(worstScroll, bestMs(3, [&] {
                                       bar->setValue(v - bar->page);
                                       bar->setValue(v);
                                   }) / 2);
            worstMove = std::max(worstMove, bestMs(3, [&] {
                                     for (int k = 0; k < 10; ++k) {
                                         cEvent e;
                                         e.what = evMouseMove;
                                         e.x = pageRect.left + (k * 61) % 655;
                                         e.y = pageRect.top + (k * 47) % 530;
                                         view->handleEvent(e);
                                     }
                                 }) / 10);
        }
        destroy(view);
        std::printf("%-6s %9.3f ms %9.3f ms %8.2fx %9.1f ms %9.4f ms %11.4f ms\n", sizes[i].name, ours, gumbo,
                    gumbo > 0 ? gumbo / ours : 0.0, perMb[i], worstMove, worstScroll);
        if (i == 2 && ours > 100) ok = false;
        if (worstMove > 0.5 || worstScroll > 0.5) ok = false;
        if (gumbo > 0 && gumbo / ours < 2) ok = false;
    }
    {
        // For the record: the same text without pictures (not a goal).
        double ours = 0, gumbo = 0;
        bestOfBoth(textOnlyMember, world().pages[3], ours, gumbo);
        std::printf("%-6s %9.3f ms %9.3f ms %8.2fx   (1 MB without pictures)\n", "text", ours, gumbo,
                    gumbo > 0 ? gumbo / ours : 0.0);
    }
    const bool linear = perMb[2] < perMb[1] * 1.5;
    std::printf("opening per MB at 1 MB is %.2f times that at 100 KB (linear: %s)\n", perMb[2] / perMb[1],
                linear ? "yes" : "no");
#ifndef KELMO_HAVE_GUMBO
    std::printf("built without Gumbo: no comparison\n");
#endif
    std::printf("goals %s\n", ok && linear ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the reader sets it up.
    platform::tuneAllocator();
    // --no-summary: the benchmarks alone (for profiling one of them).
    bool wantSummary = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-summary") {
            wantSummary = false;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    world();
    benchmark::RunSpecifiedBenchmarks();
    if (wantSummary) summary();
    benchmark::Shutdown();
    return 0;
}
