// Why the window or the music is missing: one line each on standard error,
// while the standard output holds only its usual lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sound_support.h"
#include "support/cases.h"
#include "support/process.h"

namespace {

const std::string farewell = "\nThank you for reading Kelmo...\n";

std::string sampleArchive() { return process::readFile(std::string(KELMO_MAGAZINE_DIR) + "/kelmo.dat"); }

// The sample issue's archive and two small modules, one of which a case may
// take away or spoil.
struct tIssue : process::tTempDir {
    tIssue() {
        write("kelmo.dat", sampleArchive());
        write("kelmo#1.it", soundtest::beepModule({}));
        write("kelmo#2.it", soundtest::beepModule({}));
    }
};

struct tReasonCase : testcases::tNamedCase {
    std::vector<std::string> args;
    std::string module1;  // "-" for none, "" for the good one
    std::string out;
    std::string err;
    int status;
};

class MusicReason : public testing::TestWithParam<tReasonCase> {};

// Headless: the null sound device stands in for a real one.
TEST_P(MusicReason, IsOneLineOnStandardError) {
    const tReasonCase& c = GetParam();
    tIssue dir;
    if (c.module1 == "-") std::filesystem::remove(dir.file("kelmo#1.it"));
    else if (!c.module1.empty()) dir.write("kelmo#1.it", c.module1);
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("script.txt")}};
    options.unset = {"KELMO_AUDIO_OUT", "IMSSETUP", "KELMO_TIME"};
    // Both modules are started: the first at start-up, the second with the key 2.
    dir.write("script.txt", "wait 500\nkey 2\nwait 500\nkey 1\nwait 500\n");
    std::vector<std::string> args = {KELMO_BINARY};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const process::tResult r = process::run(args, options);  // standard input: /dev/null
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MusicReason,
    testing::Values(
        tReasonCase{"all there", {}, "", farewell, "", 0},
        tReasonCase{"a module missing", {}, "-", farewell,
                    "kelmo: no music: cannot open kelmo#1.it: No such file or directory\n", 0},
        tReasonCase{"a module that is no module", {}, "not a module", farewell,
                    "kelmo: no music: kelmo#1.it is not a module the player can read\n", 0},
        tReasonCase{"/soundsetup without a terminal", {"/soundsetup"}, "", farewell,
                    "kelmo: /soundsetup needs a terminal to ask on; the music plays on the default sound device\n",
                    0},
        tReasonCase{"/nosound says nothing about a missing module", {"/nosound"}, "-", farewell, "", 0}));

// The SDL backend on a machine without a display: the usual report on
// the standard output, and on standard error SDL's reasons for the sound
// device (a driver that is not there) and for the window.
TEST(NoDisplayReason, SaysWhyBesideTheReport) {
    tIssue dir;
    process::tTempDir runtime;
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"SDL_AUDIODRIVER", "nosuchdriver"}, {"XDG_RUNTIME_DIR", runtime.path()}};
    options.unset = {"KELMO_PLATFORM", "KELMO_SCRIPT", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "IMSSETUP"};
    const process::tResult r = process::run({KELMO_BINARY}, options);
    EXPECT_EQ(r.out, "Fatal: Can't switch to VESA mode\n");
    EXPECT_EQ(r.status, 255);
    const std::string sound = "kelmo: no music: no sound device (Audio target 'nosuchdriver' not available)\n";
    ASSERT_EQ(r.err.rfind(sound, 0), 0u) << r.err;
    const std::string display = r.err.substr(sound.size());
    EXPECT_EQ(display.rfind("kelmo: no display: ", 0), 0u) << display;
    EXPECT_NE(display.find("neither DISPLAY nor WAYLAND_DISPLAY is set\n"), std::string::npos) << display;
    EXPECT_EQ(display.find('\n'), display.size() - 1) << "one line: " << display;
}

// Outside a desktop session (no XDG_RUNTIME_DIR either, as under su or
// ssh): the display's reason is still one line; the Wayland library's own
// complaint about the missing folder is dropped.
TEST(NoDisplayReason, IsOneLineOutsideASession) {
    tIssue dir;
    process::tOptions options;
    options.cwd = dir.path();
    options.unset = {"KELMO_PLATFORM", "KELMO_SCRIPT", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                     "XDG_RUNTIME_DIR", "IMSSETUP"};
    const process::tResult r = process::run({KELMO_BINARY, "/nosound"}, options);
    EXPECT_EQ(r.out, "Fatal: Can't switch to VESA mode\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err.rfind("kelmo: no display: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

// A machine without a sound card, through ALSA (and without a display, so
// that the run ends after the sound's start): the library's own error lines
// are dropped and the reader's one line stands in for them.
TEST(NoSoundCard, IsOneLineWithoutTheLibrarysOwn) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound devices";
    tIssue dir;
    process::tTempDir runtime;
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"SDL_AUDIODRIVER", "alsa"}, {"XDG_RUNTIME_DIR", runtime.path()}};
    options.unset = {"KELMO_PLATFORM", "KELMO_SCRIPT", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "IMSSETUP"};
    const process::tResult r = process::run({KELMO_BINARY}, options);
    EXPECT_EQ(r.out, "Fatal: Can't switch to VESA mode\n");
    ASSERT_EQ(r.err.rfind("kelmo: no music: no sound device (", 0), 0u) << r.err;
    const size_t second = r.err.find('\n') + 1;
    EXPECT_EQ(r.err.find("kelmo: no display: ", second), second) << "two lines, the second about the display: " << r.err;
    EXPECT_EQ(r.err.find('\n', second), r.err.size() - 1) << "two lines: " << r.err;
}

}  // namespace
