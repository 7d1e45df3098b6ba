// The reader's start-up and page latency, in process on the headless
// platform over the sample issue:
//
//   reader_bench ISSUE_DIR [ROUNDS]
//
// Start-up: from the start of a fresh process (a child forked for each
// round) to the main menu's first frame presented, against opening the
// archive and decoding the members start-up reads with the archive code
// alone, in a fresh process of its own each round. Each start-up begins as
// one after a normal end does: without a kelmo.log.
// Page latency: from the mouse release over a link to "Ready" on the status
// line, for the issue's largest page and a generated 1 MB page (both reached
// from a page of one link that the bench adds to a copy of the archive).
// Prints medians and worst rounds with the goals beside them.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/music.h"
#include "app/pageview.h"
#include "app/startup.h"
#include "app/statusline.h"
#include "archive/archive.h"
#include "archive/lzw.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/fixtures.h"
#include "ui/event.h"

namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

double msSince(tClock::time_point t) {
    return std::chrono::duration<double, std::milli>(tClock::now() - t).count();
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The members start-up reads, in its order.
const char* const startUpMembers[] = {
    "FONTS\\bgoth25b.sft", "FONTS\\sanss11.sft",   "FONTS\\sanssb11.sft",  "FONTS\\system16.sft",
    "IMAGES\\logo.bmp",    "IMAGES\\desktop.bmp",  "CURSORS\\defhand.cur", "CURSORS\\defnorm.cur",
    "IMAGES\\but1p.bmp",   "IMAGES\\but1a.bmp",    "IMAGES\\but2p.bmp",    "IMAGES\\but2a.bmp",
    "IMAGES\\but3p.bmp",   "IMAGES\\but3a.bmp",    "IMAGES\\but4p.bmp",    "IMAGES\\but4a.bmp",
    "IMAGES\\but5p.bmp",   "IMAGES\\but5a.bmp",
};

// Runs `work` in a forked child, which sends back one number per line.
std::vector<double> inChild(const std::function<std::vector<double>()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::vector<double> figures = work();
        std::string text;
        for (double f : figures) text += std::to_string(f) + "\n";
        ssize_t ignored = write(fds[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    std::vector<double> figures;
    std::istringstream in(text);
    for (double f; in >> f;) figures.push_back(f);
    return figures;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The largest page of the archive: the largest member under ARTICLES\.
std::string largestPage(const std::string& datPath, uint32_t& size) {
    cFileStream file(datPath.c_str(), "rb");
    const uint32_t fileSize = file.getSize();
    std::string best;
    size = 0;
    uint32_t start = 0;
    tArchiveRecord record;
    while (file.status == 0 && readArchiveRecord(&file, start, fileSize, record)) {
        if (record.type == artMember && record.complete) {
            const std::string name = record.name;
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const bool picture = upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".BMP") == 0;
            if (upper.rfind("ARTICLES\\", 0) == 0 && !picture && record.memberSize > size) {
                size = record.memberSize;
                best = name;
            }
        }
        uint32_t next;
        if (!nextArchiveRecord(record, next)) break;
        file.seek(next);
        start = file.getPos();
    }
    return best;
}

// The link on the first row of the page in the browser.
void releaseOverLink() {
    cEvent e;
    e.what = evMouseDown;
    e.button = 1;
    e.x = 24;
    e.y = 50;
    platform::headless::setMouse(24, 50, 1);
    application->handleEvent(e);
    cEvent up;
    up.what = evMouseUp;
    up.button = 1;
    up.x = 24;
    up.y = 50;
    platform::headless::setMouse(24, 50, 0);
    application->handleEvent(up);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reader_bench ISSUE_DIR [ROUNDS]\n");
        return 2;
    }
    // The allocator as the reader sets it up.
    platform::tuneAllocator();
    const fs::path issue = fs::absolute(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const fs::path dat = issue / "kelmo.dat";
    if (!fs::exists(dat)) {
        std::fprintf(stderr, "reader_bench: no %s\n", dat.c_str());
        return 1;
    }

    // A copy of the archive with the bench's pages behind the issue's own.
    uint32_t largestSize = 0;
    const std::string largest = largestPage(dat.string(), largestSize);
    if (largest.empty()) {
        std::fprintf(stderr, "reader_bench: the issue has no pages\n");
        return 1;
    }
    std::string big = "<title>A megabyte</title><a href=\"benchlnk.htm\">back</a> ";
    while (big.size() < (1u << 20))
        big += "Words of a long page, <b>some bold</b>, <a href=\"benchlnk.htm\">a link</a> and more words. ";
    char work[] = "/tmp/kelmo-bench-XXXXXX";
    if (!mkdtemp(work)) return 1;
    const std::string target = largest.substr(std::strlen("ARTICLES\\"));
    std::ofstream(std::string(work) + "/kelmo.dat", std::ios::binary)
        << slurp(dat)
        << fixture::archive({{"ARTICLES\\benchlnk.htm", "<a href=\"" + target + "\">largest</a>"},
                             {"ARTICLES\\benchmb.htm", "<a href=\"bench1mb.htm\">1 MB</a>"},
                             {"ARTICLES\\bench1mb.htm", big}});
    for (const char* m : {"kelmo#1.it", "kelmo#2.it"})
        if (fs::exists(issue / m)) fs::copy_file(issue / m, fs::path(work) / m);
    if (chdir(work) != 0) return 1;

    // ---- start-up ----
    // Three kinds of child a round: start-up with music, start-up without,
    // and the archive code alone. They take turns at going first, as the
    // first child after another runs a little slower than the rest.
    std::vector<double> startUps, startUpsQuiet, decodes;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int kind = (r + k) % 3;
            if (kind < 2) {
                const bool quiet = kind == 1;
                const std::vector<double> f = inChild([quiet] {
                    const tClock::time_point t0 = tClock::now();
                    platform::headless::start();
                    noSound = quiet;
                    startUp();
                    return std::vector<double>{msSince(t0)};
                });
                if (f.size() == 1) (quiet ? startUpsQuiet : startUps).push_back(f[0]);
                // The child stops at the menu and leaves its log behind; a
                // reader that ended normally leaves none, so the next one
                // starts without.
                unlink("kelmo.log");
                continue;
            }
            // The archive code alone, in a fresh process too: the archive
            // opened, the codec's tables made, the members decoded.
            const std::vector<double> f = inChild([] {
                const tClock::time_point t0 = tClock::now();
                archiveFile = new cFileStream("kelmo.dat", "rb");
                lzwOpen(16383, 256);
                for (const char* m : startUpMembers) {
                    cArchiveStream s(m);
                    (void)s;
                }
                return std::vector<double>{msSince(t0)};
            });
            if (f.size() == 1) decodes.push_back(f[0]);
        }
    }

    // ---- page latency ----
    const std::vector<double> latency = inChild([rounds] {
        platform::headless::start();
        noSound = true;
        startUp();
        message(application, evCommand, cmArticles, nullptr);
        cBrowserWindow* browser = application->contentsView ? application->contentsView->browser : nullptr;
        std::vector<double> out;
        if (!browser) return out;
        for (const char* linkPage : {"ARTICLES\\benchlnk.htm", "ARTICLES\\benchmb.htm"}) {
            std::vector<double> times;
            for (int r = 0; r < rounds; ++r) {
                browser->navigate(linkPage);
                const tClock::time_point t = tClock::now();
                releaseOverLink();
                times.push_back(msSince(t));
                const char* status = application->statusLine->statusText;
                if (!status || std::strcmp(status, "Ready") != 0 ||
                    std::strcmp(browser->history->textAt(browser->historyIndex), linkPage) == 0)
                    return std::vector<double>{};  // the link was not followed
            }
            out.push_back(median(times));
            out.push_back(worst(times));
        }
        return out;
    });

    std::printf("reader_bench: %s, %d rounds\n", issue.c_str(), rounds);
    const double decode = median(decodes);
    std::printf("start-up to the main menu, music on:   median %7.2f ms, worst %7.2f ms (%.2fx decoding)\n",
                median(startUps), worst(startUps), decode > 0 ? median(startUps) / decode : 0);
    std::printf("start-up to the main menu, /nosound:   median %7.2f ms, worst %7.2f ms (%.2fx decoding)\n",
                median(startUpsQuiet), worst(startUpsQuiet), decode > 0 ? median(startUpsQuiet) / decode : 0);
    std::printf("decoding the %zu members start-up reads: median %7.2f ms (goal: start-up at most 1.5x)\n",
                sizeof startUpMembers / sizeof startUpMembers[0], decode);
    if (latency.size() == 4) {
        std::printf("link to \"Ready\", largest page %s (%u bytes): median %.3f ms, worst %.3f ms (goal 3 ms)\n",
                    largest.c_str(), largestSize, latency[0], latency[1]);
        std::printf("link to \"Ready\", generated page of %zu bytes: median %.3f ms, worst %.3f ms (goal 100 ms)\n",
                    big.size(), latency[2], latency[3]);
    } else {
        std::printf("page latency: the link was not followed\n");
    }
    fs::remove_all(work);
    return 0;
}
