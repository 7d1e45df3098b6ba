// The reader's start-up and page latency on the headless platform over the
// sample issue:
//
//   reader_bench ISSUE_DIR [ROUNDS]
//
// Start-up: from just before a fresh process is started (this program run
// again, posix_spawn: exec, dynamic loading and the allocator's set-up
// included) to the main menu's first frame presented in it, with the music
// and with /nosound, against the same fresh process that only opens the
// archive and decodes the members start-up reads with the archive code. The
// child says so on a pipe; its ending is not counted. Each start-up begins as
// one after a normal end does: without a kelmo.log. The three kinds take
// turns round by round; min, median and max are printed.
// Page latency: from the mouse release over a link to "Ready" on the status
// line, for the issue's largest page and a generated 1 MB page stored with
// LZW as the issue's pages are (both reached from a page of one link that
// the bench adds to a copy of the archive), in one process after start-up.
#include <spawn.h>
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

extern char** environ;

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

// The codes of `data` as the archive tool stores a member with LZW.
std::string lzwCodes(const std::string& data) {
    cMemoryStream in(0, 0), out(0, 0);
    in.write(data.data(), static_cast<uint32_t>(data.size()));
    in.seek(0);
    lzwOpenEncoder(16383, 256);
    lzwEncode(&in, &out, static_cast<uint32_t>(data.size()));
    lzwFinish();
    std::string codes(out.getSize(), '\0');
    out.seek(0);
    out.read(codes.data(), static_cast<uint32_t>(codes.size()));
    return codes;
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

// What a fresh process of the bench does (reader_bench --child KIND, in the
// folder of the bench's archive): start up to the main menu with or without
// music, or decode the members start-up reads; then it writes a line to its
// standard output and ends without tidying up.
int child(const std::string& kind) {
    if (kind == "decode") {
        archiveFile = new cFileStream("kelmo.dat", "rb");
        lzwOpen(16383, 256);
        for (const char* m : startUpMembers) {
            cArchiveStream s(m);
            (void)s;
        }
    } else if (kind == "music" || kind == "nosound") {
        platform::headless::start();
        noSound = kind == "nosound";
        startUp();
    } else {
        return 2;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    _exit(0);
}

// Milliseconds from just before a fresh process of `kind` is started to its
// line; 0 when it gave none.
double freshProcess(const std::string& self, const char* kind) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string k = kind;
    char* args[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--child"), k.data(), nullptr};
    pid_t pid;
    const tClock::time_point t0 = tClock::now();
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    double ms = 0;
    if (spawned == 0) {
        char c;
        ssize_t n;
        while ((n = read(fds[0], &c, 1)) == 1 && c != '\n') {
        }
        if (n == 1) ms = msSince(t0);
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return ms;
}

struct tSpread {
    double min = 0, median = 0, max = 0;
};
tSpread spreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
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
    if (argc == 3 && std::string(argv[1]) == "--child") {
        // The allocator as the reader sets it up, in the fresh process too.
        platform::tuneAllocator();
        return child(argv[2]);
    }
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
                             {"ARTICLES\\bench1mb.htm", lzwCodes(big), amLzw, static_cast<int64_t>(big.size())}});
    for (const char* m : {"kelmo#1.it", "kelmo#2.it"})
        if (fs::exists(issue / m)) fs::copy_file(issue / m, fs::path(work) / m);
    if (chdir(work) != 0) return 1;

    // ---- start-up ----
    // Three kinds of fresh process a round: start-up with music, start-up
    // without, and the archive code alone. They take turns at going first,
    // as the first process after another runs a little slower than the rest.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<double> startUps, startUpsQuiet, decodes;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int kind = (r + k) % 3;
            const double ms = freshProcess(self, kind == 0 ? "music" : kind == 1 ? "nosound" : "decode");
            if (ms > 0) (kind == 0 ? startUps : kind == 1 ? startUpsQuiet : decodes).push_back(ms);
            // The child stops at the menu and leaves its log behind; a
            // reader that ended normally leaves none, so the next one
            // starts without.
            unlink("kelmo.log");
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
    const tSpread music = spreadOf(startUps), quiet = spreadOf(startUpsQuiet), decode = spreadOf(decodes);
    std::printf("each a fresh process, from its start to the main menu's first frame (min / median / max ms):\n");
    std::printf("start-up, music on:                 %7.2f %7.2f %7.2f  (%.2fx decoding)\n", music.min, music.median,
                music.max, decode.median > 0 ? music.median / decode.median : 0);
    std::printf("start-up, /nosound:                 %7.2f %7.2f %7.2f  (%.2fx decoding)\n", quiet.min, quiet.median,
                quiet.max, decode.median > 0 ? quiet.median / decode.median : 0);
    std::printf("decoding the %zu members start-up reads: %7.2f %7.2f %7.2f  (goal: start-up at most 1.5x)\n",
                sizeof startUpMembers / sizeof startUpMembers[0], decode.min, decode.median, decode.max);
    if (startUps.size() + startUpsQuiet.size() + decodes.size() != 3u * static_cast<unsigned>(rounds))
        std::printf("(some fresh processes gave no figure)\n");
    if (latency.size() == 4) {
        std::printf("link to \"Ready\", largest page %s (%u bytes): median %.3f ms, worst %.3f ms (goal 3 ms)\n",
                    largest.c_str(), largestSize, latency[0], latency[1]);
        std::printf("link to \"Ready\", generated page of %zu bytes stored with LZW: median %.3f ms, worst %.3f ms "
                    "(goal 100 ms)\n",
                    big.size(), latency[2], latency[3]);
    } else {
        std::printf("page latency: the link was not followed\n");
    }
    fs::remove_all(work);
    return 0;
}
