// kelmo --preview on a starting issue of kelmodat new, headless: the test
// changes the source folder at known steps of the script (await FILE), and
// the snapshots show the page read again at its scroll position, a broken
// page and a deleted one kept on screen with the problem on the status line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_file.h"
#include "support/process.h"

#if defined(KELMODAT_BINARY)

namespace {

namespace fs = std::filesystem;

// A page long enough to scroll: numbered paragraphs, in gold when asked.
std::string longPage(bool gold) {
    std::string page = "<title>Long</title>\n<body style=\"color: rgb(236,232,212)\">\n";
    for (int i = 1; i <= 80; ++i) {
        const std::string text = "Paragraph " + std::to_string(i) + " of the page that scrolls.";
        page += gold ? "<p><font color=\"#FFC800\">" + text + "</font></p>\n" : "<p>" + text + "</p>\n";
    }
    return page;
}

struct tShot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // The pixels of (l, t)-(r, b) that are not the background of the first run: a mask of ink.
    std::vector<bool> ink(int l, int t, int r, int b, const uint8_t (&colour)[3]) const {
        std::vector<bool> out;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                out.push_back(p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]);
            }
        return out;
    }
    std::vector<uint8_t> region(int l, int t, int r, int b) const {
        std::vector<uint8_t> out;
        for (int y = t; y <= b; ++y)
            out.insert(out.end(), rgb.begin() + (static_cast<long>(y) * w + l) * 3,
                       rgb.begin() + (static_cast<long>(y) * w + r + 1) * 3);
        return out;
    }
};

// A file the reader writes, waited for (a minute only catches a hang).
bool appears(const std::string& path) {
    for (int i = 0; i < 6000; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int level(int v, int bits) {
    const int top = (1 << bits) - 1, packed = v * top / 255;
    return packed << (8 - bits) | packed >> (2 * bits - 8);
}

TEST(Preview, SavesShownAtTheSameScrollBrokenAndDeletedPagesKeptWithTheProblem) {
    process::tTempDir dir;
    process::tResult made = process::run({KELMODAT_BINARY, "new", dir.file("src")});
    ASSERT_EQ(made.status, 0) << made.err;
    dir.write("src/ARTICLES/editor.htm", longPage(false));
    std::vector<std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(dir.file("src"))) before.push_back(e.path().string());

    const int r = 799, b = 599;
    std::string script = "wait 1000\nmove " + std::to_string(r - 65) + " " + std::to_string((b - 139) / 2 + 10) +
                         "\nclick left\nwait 300\nmove 200 " + std::to_string(b - 8) + "\nsnap " + dir.file("top.png") +
                         "\nkey pgdn\nwait 200\nsnap " + dir.file("scrolled.png") + "\n";
    for (const char* step : {"edited", "broken", "deleted"})
        script += "await " + dir.file(std::string(step) + ".go") + "\nwait 300\nsnap " +
                  dir.file(std::string(step) + ".png") + "\n";
    dir.write("script.txt", script);

    process::tSpawn how;
    how.argv = {KELMO_BINARY, "--preview", dir.file("src"), "/800", "/nosound"};
    how.cwd = dir.path();
    how.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("script.txt")}, {"HOME", dir.path()}};
    how.unset = {"DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP"};
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    how.in = in;
    how.out = how.err = err;
    pid_t pid = process::spawn(how);
    ::close(in);
    ::close(err);
    ASSERT_GT(pid, 0);
    // A reader left running by a failed step is ended with the test.
    struct tReaper {
        pid_t& pid;
        ~tReaper() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{pid};

    // Each change made once the reader has snapped the step before it.
    ASSERT_TRUE(appears(dir.file("scrolled.png")));
    dir.write("src/ARTICLES/editor.htm", longPage(true));
    dir.write("edited.go", "");
    ASSERT_TRUE(appears(dir.file("edited.png")));
    dir.write("src/ARTICLES/editor.htm", longPage(true) + "<p><img src=\"../images/gone.bmp\"></p>\n");
    dir.write("broken.go", "");
    ASSERT_TRUE(appears(dir.file("broken.png")));
    fs::remove(dir.file("src/ARTICLES/editor.htm"));
    dir.write("deleted.go", "");
    int raw = 0;
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    pid = -1;
    EXPECT_EQ(process::exitStatus(raw), 0) << dir.read("stderr.txt");

    auto shot = [&](const char* name) {
        tShot s;
        EXPECT_TRUE(platform::readPngRgb(dir.file(std::string(name) + ".png"), s.w, s.h, s.rgb)) << name;
        return s;
    };
    const tShot top = shot("top"), scrolled = shot("scrolled"), edited = shot("edited"), broken = shot("broken"),
                deleted = shot("deleted");
    ASSERT_EQ(deleted.w, 800);
    const uint8_t cream[3] = {static_cast<uint8_t>(level(236, 5)), static_cast<uint8_t>(level(232, 6)),
                              static_cast<uint8_t>(level(212, 5))};
    const uint8_t gold[3] = {static_cast<uint8_t>(level(255, 5)), static_cast<uint8_t>(level(200, 6)), 0};
    // The page view, below the title bar; the status text, left of the timer.
    const int pl = 5, pt = 45, pr = r - 140, pb = b - 30;
    const auto scrolledText = scrolled.ink(pl, pt, pr, pb, cream);
    ASSERT_NE(top.ink(pl, pt, pr, pb, cream), scrolledText) << "PgDn scrolls the page";
    // The edit is shown: the same paragraphs at the same place, now in gold.
    EXPECT_EQ(edited.ink(pl, pt, pr, pb, gold), scrolledText) << "the saved page at the scroll position it had";
    EXPECT_GT(std::count(scrolledText.begin(), scrolledText.end(), true), 2000);
    // A broken page and a deleted one: the last good page stays, and the status line tells.
    const int sl = 2, st = b - 20, sr = 500, sb = b - 2;
    for (const tShot* s : {&broken, &deleted}) {
        EXPECT_EQ(s->region(pl, pt, pr, pb), edited.region(pl, pt, pr, pb)) << "the last good page stays";
        EXPECT_NE(s->region(sl, st, sr, sb), edited.region(sl, st, sr, sb)) << "the problem on the status line";
    }
    EXPECT_NE(broken.region(sl, st, sr, sb), deleted.region(sl, st, sr, sb));
    // Nothing was written into the source folder.
    std::vector<std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(dir.file("src"))) after.push_back(e.path().string());
    before.erase(std::find(before.begin(), before.end(), dir.file("src/ARTICLES/editor.htm")));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

// A preview that cannot start: one message, and the reader never opens.
struct tRefusal {
    const char* name;
    std::vector<std::string> args;  // after --preview; "SRC" is the broken source folder
    int status;
    const char* message;
};
std::ostream& operator<<(std::ostream& os, const tRefusal& r) {
    return os << r.name;
}

class PreviewRefuses : public testing::TestWithParam<tRefusal> {};

TEST_P(PreviewRefuses, WithOneMessage) {
    const tRefusal& c = GetParam();
    process::tTempDir dir;
    ASSERT_EQ(process::run({KELMODAT_BINARY, "new", dir.file("src")}).status, 0);
    dir.write("src/ARTICLES/editor.htm", "<title>E</title>\n<p><a href=\"gone.htm\">gone</a></p>\n");
    std::vector<std::string> argv = {KELMO_BINARY, "--preview"};
    for (const auto& a : c.args) argv.push_back(a == "SRC" ? dir.file("src") : a);
    process::tOptions o;
    o.cwd = dir.path();
    o.env = {{"KELMO_PLATFORM", "headless"}, {"HOME", dir.path()}};
    process::tResult r = process::run(argv, o);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "the reader did not start";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewRefuses,
    testing::Values(tRefusal{"NoFolder", {}, 2, "--preview needs the source folder"},
                    tRefusal{"NotAFolder", {"/nonexistent/src"}, 1, "/nonexistent/src is not a folder"},
                    tRefusal{
                        "SourceThatDoesNotBuild", {"SRC"}, 1, "/ARTICLES/editor.htm:2: error: link to missing page"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
