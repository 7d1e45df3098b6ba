// The screenshot key: the folder it saves in, names that never replace a file,
// the picture equal to what the monitor shows, and a folder that refuses it.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "headless_input.h"
#include "issue_dir.h"
#include "platform/headless/headless.h"
#include "platform/png_file.h"
#include "platform/screenshot.h"
#include "support/cases.h"
#include "support/process.h"
#include "support/window_shot.h"
#include "xserver.h"
#include "support/required_tool.h"

namespace {

namespace fs = std::filesystem;
using platformtest::endsWith;
using platformtest::farewell;
using platformtest::tIssueDir;

// Sets environment variables for the life of the object, then puts them back.
class tEnvironment {
public:
    // The old value is recorded only at the first call for a name, so setting the same variable
    // twice still puts back what was there before the object existed. A value of nullopt removes
    // the variable for the time being.
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // The C library works from a parsed copy of TZ, so tzset has to run after the variables are
    // back; without it a later test would go on in the zone set here.
    ~tEnvironment() {
        for (const auto& [name, value] : saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        ::tzset();
    }

private:
    // The value each touched variable had at first. A nullopt entry means it was not set at all,
    // and the destructor then removes it again instead of leaving it empty.
    std::map<std::string, std::optional<std::string>> saved;
};

// Full paths of the screenshots directly in the folder, in whatever order the directory gives
// them, so callers compare the count or use the one entry there is. The iterator throws when the
// folder does not exist.
std::vector<std::string> screenshotsIn(const std::string& folder) {
    std::vector<std::string> found;
    // The whole name has to match: kelmo-20261213-090507.png and kelmo-20261213-090507-12.png
    // count, while script.txt, snap.png and window.png, which the tests put in the same folder, do
    // not.
    const std::regex name(R"(kelmo-\d{8}-\d{6}(-\d+)?\.png)");
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path().string());
    return found;
}

// ---- the folder ----

struct tFolderCase : testcases::tNamedCase {
    // In the test's folder T: folders to make, and user-dirs.dirs below
    // T/home/.config ("" for none). "T" in any value stands for the folder.
    std::vector<std::string> folders;
    // Goes through expand too, so a quoted "T/abs" becomes an absolute path, while $HOME stays as
    // it is for the code under test to resolve.
    std::string userDirs;
    // Values for HOME, XDG_PICTURES_DIR and XDG_CONFIG_HOME; nullopt means the variable is unset
    // during the case.
    std::optional<std::string> home, pictures, configHome;
    std::string expected;
};

class ScreenshotFolder : public testing::TestWithParam<tFolderCase> {};

// "T" at the start of a value or after a quote, before a "/" or at the end,
// is the test's folder.
std::string expand(const std::string& text, const std::string& root) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // With the root /tmp/a, T/home becomes /tmp/a/home. The T in XDG_PICTURES_DIR stays,
        // because the letter before it is neither the start of the text nor a quote.
        const bool starts = i == 0 || text[i - 1] == '"';
        const bool ends = i + 1 == text.size() || text[i + 1] == '/';
        if (text[i] == 'T' && starts && ends)
            out += root;
        else
            out += text[i];
    }
    return out;
}

// Builds the case's folders and environment, then asks for the folder once. The environment object
// is declared after the temporary folder, so the variables are put back before the folder they
// point into goes away.
TEST_P(ScreenshotFolder, IsThePicturesFolderElseHomeElseHere) {
    const tFolderCase& c = GetParam();
    process::tTempDir dir;
    for (const auto& f : c.folders) fs::create_directories(expand(f, dir.path()));
    // An empty text writes no file and makes no .config. This matters to the cases without a home
    // folder, since making T/home/.config would create T/home as well.
    if (!c.userDirs.empty()) {
        fs::create_directories(dir.path() + "/home/.config");
        dir.write("home/.config/user-dirs.dirs", expand(c.userDirs, dir.path()));
    }
    tEnvironment env;
    // Keeps an unset variable unset and expands T in the others.
    auto opt = [&](const std::optional<std::string>& v) {
        return v ? std::optional<std::string>(expand(*v, dir.path())) : std::nullopt;
    };
    env.set("HOME", opt(c.home));
    env.set("XDG_PICTURES_DIR", opt(c.pictures));
    env.set("XDG_CONFIG_HOME", opt(c.configHome));
    EXPECT_EQ(platform::screenshotFolder(), expand(c.expected, dir.path()));
}

// The common start of most files: a comment and another folder's line, both of which have to be
// passed over to find the pictures line.
const std::string userDirs = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";

// The order of choice is the variable, then user-dirs.dirs, then HOME, then "."; a folder that
// does not exist drops to the next. In the XDG_CONFIG_HOME case T/home/Pictures does exist and
// T/home/.config names it, but the lookup goes to T/elsewhere, which holds no such file. The
// answer T/home therefore shows that the file under .config was not used.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenshotFolder,
    testing::Values(
        tFolderCase{"the variable names a folder", {"T/home", "T/shots"}, "", "T/home", "T/shots", std::nullopt, "T/shots"},
        tFolderCase{"user-dirs.dirs under $HOME",
                    {"T/home/Bilder"},
                    userDirs + "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                    "T/home",
                    std::nullopt,
                    std::nullopt,
                    "T/home/Bilder"},
        tFolderCase{"the variable's folder is missing: user-dirs.dirs",
                    {"T/home/Pictures"},
                    userDirs + "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
                    "T/home",
                    "T/nowhere",
                    std::nullopt,
                    "T/home/Pictures"},
        tFolderCase{"an absolute folder, the last line winning",
                    {"T/home", "T/abs"},
                    userDirs + "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_PICTURES_DIR=\"T/abs\"\n",
                    "T/home",
                    std::nullopt,
                    std::nullopt,
                    "T/abs"},
        tFolderCase{"XDG_CONFIG_HOME is where user-dirs.dirs is looked for",
                    {"T/home/Pictures", "T/elsewhere"},
                    userDirs + "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
                    "T/home",
                    std::nullopt,
                    "T/elsewhere",
                    "T/home"},
        tFolderCase{"the named folder does not exist: home",
                    {"T/home"},
                    userDirs + "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
                    "T/home",
                    std::nullopt,
                    std::nullopt,
                    "T/home"},
        tFolderCase{"unquoted and commented lines are not read",
                    {"T/home/Pictures"},
                    "XDG_PICTURES_DIR=$HOME/Pictures\n# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
                    "T/home",
                    std::nullopt,
                    std::nullopt,
                    "T/home"},
        tFolderCase{"no home folder: the current folder", {}, "", "T/missing", std::nullopt, std::nullopt, "."},
        tFolderCase{"no HOME at all", {}, "", std::nullopt, std::nullopt, std::nullopt, "."}));

// ---- names and the file ----

TEST(ScreenshotFile, IsNamedByTheTimeWithACounterAndReplacesNothing) {
    process::tTempDir dir;
    tEnvironment env;
    // The name is made from local time, so the zone is fixed to make the expected names the same
    // on every machine. The tzset that follows makes the C library take up the new zone.
    env.set("TZ", "UTC");
    ::tzset();
    const std::time_t when = 1797152707;  // 2026-12-13 09:05:07 UTC
    const std::vector<uint16_t> pixels = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x4285};
    // Takes number 2 before any picture is saved, so the counter has to step over a file it did
    // not make.
    dir.write("kelmo-20261213-090507-2.png", "someone else's");

    // Three saves with the same time stamp: the plain name first, then -1, then -3, because -2 is
    // taken.
    const std::vector<std::string> expected = {"kelmo-20261213-090507.png", "kelmo-20261213-090507-1.png",
                                               "kelmo-20261213-090507-3.png"};
    for (const std::string& name : expected)
        EXPECT_EQ(platform::saveScreenshot(pixels.data(), 3, 2, dir.path(), when), dir.file(name));
    EXPECT_EQ(dir.read("kelmo-20261213-090507-2.png"), "someone else's");

    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::readPngRgb(dir.file(expected[0]), w, h, rgb));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The last pixel shows how 5-6-5 is widened. 0x4285 holds red 8, green 20 and blue 5;
    // repeating the top bits below gives 64 + 2 = 66, 80 + 1 = 81 and 40 + 1 = 41. Full values
    // come out as 255, not 248 or 252.
    EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 66, 81, 41}));
}

// Two kinds of refusal: a folder that does not exist, and /proc, which exists but lets nobody
// create a file, not even root. Both give an empty name as the result.
TEST(ScreenshotFile, AFolderThatRefusesItIsOneLineAndNoFile) {
    process::tTempDir dir;
    const std::vector<uint16_t> pixels(4, 0xFFFF);
    for (const std::string& folder : {dir.file("missing"), std::string("/proc")}) {
        SCOPED_TRACE(folder);
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::saveScreenshot(pixels.data(), 2, 2, folder, std::time(nullptr)), "");
        const std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 looks only at the beginning, so the result is 0 exactly when the
        // message starts with this text. The system's reason after the colon is left open.
        EXPECT_EQ(err.rfind("kelmo: no screenshot saved in " + folder + ": ", 0), 0u) << err;
        // The first line break is the last character, so there is one line and it is ended. With
        // nothing written both sides would be npos and agree, so this check needs the one above
        // it.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
    // Also shows that the missing folder was not created on the way.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Between the file's creation and the picture, someone puts a link to
// another file at its name: the picture still goes into the file created,
// and the link's target is untouched.
std::string linkTarget;
// The hook is handed only the path and the descriptor, so the target comes from linkTarget, which
// has to be set before the hook runs. After unlink the created file lives on through the open
// descriptor, without a name.
void putLinkAtTheName(const std::string& path, int) {
    ::unlink(path.c_str());
    EXPECT_EQ(::symlink(linkTarget.c_str(), path.c_str()), 0);
}

// The descriptor the picture is written through is made to lead to a full disk.
void fillTheDisk(const std::string&, int fd) {
    // /dev/full can be opened like any file, but each write to it fails with "no space left on
    // device".
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    // ASSERT leaves the function by a plain return, which works because the hook returns nothing.
    // After dup2 the writer's descriptor number refers to /dev/full by itself, so the extra
    // descriptor can be closed.
    ASSERT_GE(full, 0);
    ::dup2(full, fd);
    ::close(full);
}

// A picture that does not compress into the stream's buffer.
std::vector<uint16_t> noise(int width, int height) {
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    // A fixed seed, so each run gets the same picture.
    uint32_t x = 12345;
    // The 32-bit state wraps on overflow, which is defined for unsigned numbers. The upper half is
    // taken because the low bits of such a generator repeat quickly. The first state is
    // 3554416254, and shifted by 16 it gives the pixel 54236, or 0xD3DC.
    for (uint16_t& p : pixels) p = static_cast<uint16_t>((x = x * 1103515245u + 12345u) >> 16);
    return pixels;
}

// The hook belongs to the platform code and outlives a test, so the destructor takes it out even
// when an ASSERT ends the test early. Otherwise later screenshots in this process would run it
// too.
class ScreenshotHooked : public testing::Test {
protected:
    ~ScreenshotHooked() override { platform::setScreenshotCreatedHook(nullptr); }
};

TEST_F(ScreenshotHooked, ALinkPutAtTheNameIsNeverFollowed) {
    process::tTempDir dir;
    process::tTempDir elsewhere;
    elsewhere.write("precious.txt", "keep me");
    linkTarget = elsewhere.file("precious.txt");
    platform::setScreenshotCreatedHook(putLinkAtTheName);
    const std::vector<uint16_t> pixels = noise(64, 64);
    const std::string saved = platform::saveScreenshot(pixels.data(), 64, 64, dir.path(), std::time(nullptr));
    ASSERT_FALSE(saved.empty());
    // is_symlink looks at the name itself and does not follow it: the link still stands there, so
    // the picture was not renamed or reopened over it.
    EXPECT_TRUE(fs::is_symlink(saved));
    // Compared inside EXPECT_TRUE, so that a picture written through the link would not be printed
    // byte by byte in the failure message.
    EXPECT_TRUE(elsewhere.read("precious.txt") == "keep me") << "the link was followed";
}

TEST_F(ScreenshotHooked, AFullDiskIsOurOneLineAndNoFile) {
    process::tTempDir dir;
    platform::setScreenshotCreatedHook(fillTheDisk);
    const std::vector<uint16_t> pixels = noise(256, 256);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::saveScreenshot(pixels.data(), 256, 256, dir.path(), std::time(nullptr)), "");
    const std::string err = testing::internal::GetCapturedStderr();
    // "cannot write" sets this apart from a file that could not be created: here creation
    // succeeded and the hook broke only the writing.
    EXPECT_EQ(err.rfind("kelmo: no screenshot saved in " + dir.path() + ": cannot write ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    // The hook runs after the file was made, so an empty folder means the unfinished file was
    // removed again.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// ---- the key ----

class ScreenshotKey : public headlesstest::tHeadless {};

// The key is the platform's own: the reader's key buffer never sees it.
TEST_F(ScreenshotKey, NeverReachesTheReader) {
    process::tTempDir home;
    tEnvironment env;
    // With no XDG_PICTURES_DIR and a config folder that is never made, HOME is the only place
    // left, and both pictures are looked for there.
    env.set("HOME", home.path());
    env.set("XDG_PICTURES_DIR", std::nullopt);
    env.set("XDG_CONFIG_HOME", home.file("config"));
    // A press before and a press after an ordinary key, so that the a marks how far the script has
    // got.
    script("key print\nkey a\nkey print\n");
    // The script starts with the screenshot key, yet the first real event is the a: the press was
    // handled on the way and not passed on.
    const cEvent first = nextRealEvent();
    EXPECT_EQ(first.what, evKeyDown);
    EXPECT_EQ(first.keyCode, 0x0061);
    EXPECT_EQ(screenshotsIn(home.path()).size(), 1u);
    // The last one comes with the next poll; then only the close request.
    nextEvent();
    // If both fall within the same second, the second gets the name with -1, which the pattern in
    // screenshotsIn also takes.
    EXPECT_EQ(screenshotsIn(home.path()).size(), 2u);
}

// ---- the real reader ----

struct tRunCase : testcases::tNamedCase {
    std::vector<std::string> args;
    // The size in pixels that the mode given by args has to produce.
    int width, height;
};

class ScreenshotRun : public testing::TestWithParam<tRunCase> {};

// PrintScreen on the main menu: one PNG in the home folder, equal to the
// headless snapshot of the same moment, at the mode's size.
TEST_P(ScreenshotRun, SavesWhatTheMonitorShows) {
    const tRunCase& c = GetParam();
    tIssueDir dir;
    // An empty kelmo.dat stands for a build without an issue, so there would be no menu to take a
    // picture of.
    if (fs::file_size(dir.file("kelmo.dat")) == 0) GTEST_SKIP() << "the build made no issue to show";
    process::tTempDir home;
    // The snapshot follows the key with no wait between them, so that both show the same moment.
    // The move gives the pointer a fixed place beforehand.
    home.write("script.txt", "wait 1500\nmove 200 150\nwait 100\nkey print\nsnap " + home.file("snap.png") + "\n");
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"KELMO_PLATFORM", "headless"},
                   {"KELMO_SCRIPT", home.file("script.txt")},
                   {"HOME", home.path()},
                   {"XDG_CONFIG_HOME", home.file("config")}};
    // Removed so that the tester's own settings cannot send the picture to another folder or a
    // real display.
    options.unset = {"XDG_PICTURES_DIR", "DISPLAY", "IMSSETUP"};
    std::vector<std::string> argv = {KELMO_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const process::tResult r = process::run(argv, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(endsWith(r.out, farewell)) << r.out;
    EXPECT_EQ(r.err, "");

    const std::vector<std::string> shots = screenshotsIn(home.path());
    // An ASSERT, because shots[0] is read below.
    ASSERT_EQ(shots.size(), 1u);
    int w = 0, h = 0, sw = 0, sh = 0;
    std::vector<uint8_t> shot, snap;
    ASSERT_TRUE(platform::readPngRgb(shots[0], w, h, shot));
    ASSERT_TRUE(platform::readPngRgb(home.file("snap.png"), sw, sh, snap));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sh, h);
    // At 800 by 600 each picture has 1,440,000 bytes; a plain bool keeps them out of the failure
    // message.
    EXPECT_TRUE(shot == snap) << "the screenshot differs from the snapshot";
    EXPECT_FALSE(dir.exists("kelmo.log"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenshotRun,
                         testing::Values(tRunCase{"default", {}, 800, 600}, tRunCase{"640", {"/640"}, 640, 480},
                                         tRunCase{"1024", {"/1024"}, 1024, 768}));

TEST(ScreenshotRunRefused, IsOneLineOnStandardErrorAndTheRunGoesOn) {
    tIssueDir dir;
    if (fs::file_size(dir.file("kelmo.dat")) == 0) GTEST_SKIP() << "the build made no issue to show";
    process::tTempDir scratch;
    // The key, the waits and the snapshot after the refused picture are there to show that the
    // script is still being carried out; after.png can only appear if the reader got that far.
    scratch.write("script.txt",
                  "wait 1000\nkey print\nwait 500\nkey 2\nwait 500\nsnap " + scratch.file("after.png") + "\n");
    process::tOptions options;
    options.cwd = dir.path();
    // /proc exists, so it is accepted as the pictures folder, and the refusal comes only when the
    // file is to be created.
    options.env = {{"KELMO_PLATFORM", "headless"},
                   {"KELMO_SCRIPT", scratch.file("script.txt")},
                   {"XDG_PICTURES_DIR", "/proc"}};
    options.unset = {"DISPLAY", "IMSSETUP"};
    const process::tResult r = process::run({KELMO_BINARY}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(endsWith(r.out, farewell)) << r.out;
    EXPECT_EQ(r.err.rfind("kelmo: no screenshot saved in /proc: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_TRUE(scratch.exists("after.png")) << "the run went on";
}

// ---- the real window ----

// F12 in a real window on a private X server: a PNG of the mode's size in the
// home folder, equal to what the window shows (no window manager scales it).
TEST(ScreenshotWindow, F12SavesTheWindowsPictureAtTheModesSize) {
    REQUIRE_TOOL("/usr/bin/Xvfb");
    xtest::tXvfb server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    tIssueDir dir;
    if (fs::file_size(dir.file("kelmo.dat")) == 0) GTEST_SKIP() << "the build made no issue to show";
    process::tTempDir home;
    std::map<std::string, std::string> env = server.env();
    env["HOME"] = home.path();
    env["XDG_CONFIG_HOME"] = home.file("config");
    // The leak setting goes last, since a later option overrides an earlier one; a colon at the
    // very start, when the variable was empty, does no harm.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // X11 and Mesa keep one-off allocations to the end; the headless runs check the reader's own.
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
    // The names in the last list are taken out of the environment, so that the reader opens a
    // window on the private server instead of running headless or on another video driver.
    process::tChild kelmo({KELMO_BINARY, "/640", "/nosound"}, dir.path(), env,
                            {"KELMO_PLATFORM", "KELMO_SCRIPT", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XDG_PICTURES_DIR"});
    ASSERT_TRUE(kelmo.started());
    // With --sync the search waits until the window appears. If several numbers are printed, the
    // first is used.
    std::istringstream found(server.client({"xdotool", "search", "--sync", "--name", "^Kelmo$"}, 20000).out);
    std::string window;
    found >> window;
    ASSERT_FALSE(window.empty()) << kelmo.out() << kelmo.err();
    // The menu settles: two pictures of the window a moment apart agree.
    auto picture = [&](std::vector<uint8_t>& rgb, int& w, int& h) {
        const windowshot::tPicture p = windowshot::take(server.env(), window, home.file("window.png"));
        w = p.w;
        h = p.h;
        rgb = p.rgb;
        return p.ok();
    };
    std::vector<uint8_t> before, now;
    int w = 0, h = 0;
    // Up to 300 rounds of 0.2 seconds, a minute of waiting at least. On leaving, now, w and h hold
    // the last picture taken, which is what the screenshot is compared with further down.
    for (int i = 0; i < 300; ++i) {
        usleep(200000);
        if (picture(now, w, h) && now == before && !now.empty()) break;
        before = now;
    }
    // Without a window manager nothing gives the window the focus, and the key goes to whichever
    // window has it.
    server.client({"xdotool", "windowfocus", "--sync", window});
    server.client({"xdotool", "key", "F12"});
    std::vector<std::string> shots;
    for (int i = 0; i < 600 && shots.empty(); ++i) {
        usleep(100000);
        shots = screenshotsIn(home.path());
    }
    ASSERT_EQ(shots.size(), 1u) << kelmo.err();
    std::vector<uint8_t> shot;
    int sw = 0, sh = 0;
    // The file is there as soon as the reader begins to write it.
    bool read = false;
    // While the file is still being written it does not decode, so a failed read means another try
    // after 0.1 seconds, up to 600 times.
    for (int i = 0; i < 600 && !read; ++i) {
        read = platform::readPngRgb(shots[0], sw, sh, shot);
        if (!read) usleep(100000);
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(sw, 640);
    EXPECT_EQ(sh, 480);
    ASSERT_EQ(w, 640);
    // Both sizes have to be settled before the loop below, which uses one index for both pictures
    // and divides by the width.
    ASSERT_EQ(shot.size(), now.size());
    // The window as it stood before the key, pointer and all: the same 5-6-5
    // pixels widened to 8 bits. Only the status line's clock and timer may
    // have gone on in between.
    const size_t aboveStatusLine = static_cast<size_t>(h - 30) * w * 3;
    // Counts differing colour bytes, not pixels. The starting values lie outside the picture, so
    // the first difference sets both rows: byte 4000 is pixel 1333, which at width 640 is row 2.
    // The allowance of 8 covers two ways of widening 5 bits, where 31 may become 248 or 255.
    int off = 0, top = h, bottom = -1;
    for (size_t i = 0; i < aboveStatusLine; ++i)
        if (std::abs(shot[i] - now[i]) > 8) {
            ++off;
            top = std::min(top, static_cast<int>(i / 3 / w));
            bottom = std::max(bottom, static_cast<int>(i / 3 / w));
        }
    EXPECT_EQ(off, 0) << "rows " << top << " to " << bottom;

    // Alt+X ends the reader, so its exit status can be checked and no further picture can follow.
    server.client({"xdotool", "key", "alt+x"});
    ASSERT_TRUE(kelmo.wait(20000));
    EXPECT_EQ(kelmo.status(), 0) << kelmo.err();
    EXPECT_EQ(screenshotsIn(home.path()).size(), 1u) << "F12 went to nothing else";
}

}  // namespace
