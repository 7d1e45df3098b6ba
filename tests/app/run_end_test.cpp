// How a whole run ends: Alt-X and the fifth button with the farewell line, a
// missing page or picture reached by a click with the fatal report; and the
// music keys heard in the written music.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/app_run.h"
#include "platform/sound_support.h"
#include "support/cases.h"

namespace {

using namespace apptest;

// Compared with the whole standard output, so the leading newline counts and any extra line fails
// the test.
const std::string farewell = "\nThank you for reading Kelmo...\n";

// The fragment ends in a newline, so calls can be chained with +. The wait gives the reader 50 ms
// to act on one click before the next one moves the pointer.
std::string click(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick left\nwait 50\n"; }
// Clicks the middle of the rectangle, rounded by integer division: left 10 and right 21 give x =
// 15.
std::string clickIn(cRect r) { return click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

struct tEndCase : testcases::tNamedCase {
    std::vector<std::string> args;
    int w, h;
    std::string input;  // what ends the run
};

class RunEnd : public testing::TestWithParam<tEndCase> {};

// Each case runs its own issue until its input ends the run, then checks what was printed and what
// was left in the folder.
TEST_P(RunEnd, WithTheFarewellLineAndStatusZero) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    const tEndCase& c = GetParam();
    tTestIssue dir;
    // Whatever follows the ending input never happens.
    const std::string script = "wait 100\n" + c.input + "wait 500\nsnap after.png\nwait 500\n";
    const process::tResult r = runReader(dir, c.args, script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, farewell);
    EXPECT_EQ(r.err, "");
    // The snapshot is asked for 500 ms after the ending input, so a picture here means the script
    // was still being played.
    EXPECT_FALSE(dir.exists("after.png")) << "the run went on after the ending input";
    // A run that ends well leaves no log, while the fatal runs below must keep theirs.
    EXPECT_FALSE(dir.exists("kelmo.log"));
}

// One layout for each screen size in the table. A case has to take its click points from the
// layout that fits its args: L640 goes with "/640", L1024 with "/1024", and L800 with no size
// switch.
const tLayout L800(800, 600), L640(640, 480), L1024(1024, 768);

INSTANTIATE_TEST_SUITE_P(
    Table, RunEnd,
    testing::Values(tEndCase{"Alt-X on the menu", {}, 800, 600, "key alt-x\n"},
                    tEndCase{"Alt-X in a section", {}, 800, 600, clickIn(L800.menuButton(2)) + "key alt-x\n"},
                    tEndCase{"Alt-X after the credits", {}, 800, 600, "key n\nkey k\nkey alt-x\n"},
                    tEndCase{"the fifth button", {}, 800, 600, clickIn(L800.menuButton(5))},
                    tEndCase{"the fifth button at 640 x 480", {"/640"}, 640, 480, clickIn(L640.menuButton(5))},
                    tEndCase{"the fifth button at 1024 x 768 after a section", {"/1024", "/nosound"}, 1024, 768,
                             clickIn(L1024.menuButton(3)) + clickIn(L1024.toMain()) + clickIn(L1024.menuButton(5))}));

struct tFatalCase : testcases::tNamedCase {
    tMembers extra;
    tMembers without;
    std::string input;  // the click that reaches the missing member
    // Written as the report prints it, folder included and not as the page links to it: "gone.htm"
    // is reported as "ARTICLES\gone.htm", and "..\IMAGES\gone.bmp" as "IMAGES\gone.bmp".
    std::string name;   // of the missing member
};

class MissingMember : public testing::TestWithParam<tFatalCase> {};

TEST_P(MissingMember, EndsTheRunWithTheFatalReportAndKeepsTheLog) {
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    const tFatalCase& c = GetParam();
    tTestIssue dir(c.extra, c.without);
    const process::tResult r = runReader(dir, {}, "wait 100\n" + c.input + "wait 500\nsnap after.png\n");
    // The report must be the whole output, so the farewell line may not follow it.
    EXPECT_EQ(r.out, "Fatal: Unable to open archive file - " + c.name + "\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_FALSE(dir.exists("after.png"));
    // An ASSERT, because the next line reads the log and has nothing to search without it.
    ASSERT_TRUE(dir.exists("kelmo.log"));
    EXPECT_NE(dir.read("kelmo.log").find("kelmo.dat opened\r\n"), std::string::npos);
}

// A std::string, so that the table can join plain literals on either side of it with +.
const std::string body = "<body style=\"color: rgb(236,232,212)\" link=\"#FFC800\">\n";

// The first two cases add pages with a dead reference and need two clicks, the menu button and
// then the link. The last two take a member out of the issue, and the menu click alone reaches it.
INSTANTIATE_TEST_SUITE_P(
    Table, MissingMember,
    testing::Values(
        tFatalCase{"a page link to a missing page",
                   {{"ARTICLES\\article.#00", "<title>A</title>" + body + "<a href=\"gone.htm\">Nowhere at all</a><br>x"}},
                   {},
                   clickIn(L800.menuButton(2)) + click(20, 46),
                   "ARTICLES\\gone.htm"},
        tFatalCase{"a contents link to a page with a missing picture",
                   {{"ARTICLES\\articles.htm", body + "<a href=\"pic.htm\">Pictures</a><br>"},
                    {"ARTICLES\\pic.htm", "<title>P</title>" + body + "<img src=\"..\\IMAGES\\gone.bmp\"><br>"}},
                   {},
                   clickIn(L800.menuButton(2)) + click(L800.R - 110, 18),
                   "IMAGES\\gone.bmp"},
        tFatalCase{"a menu button whose section has no first page", {}, {{"ARTICLES\\iview.#00", ""}},
                   clickIn(L800.menuButton(3)), "ARTICLES\\iview.#00"},
        tFatalCase{"a menu button with the to-main picture missing", {}, {{"IMAGES\\tomain.bmp", ""}},
                   clickIn(L800.menuButton(4)), "IMAGES\\tomain.bmp"}));

// The music keys: two modules told apart by their rhythm. The first sounds
// all the time; the second strikes once at its start and is silent for
// more than a second and a half after it.
class MusicKeys : public testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
        soundtest::tBeeps busy;
        busy.rows = 16;
        // Drops any notes a tBeeps starts with, so that only the loop's remain: one on each even
        // row from 0 to 14, eight in the 16 rows.
        busy.notes.clear();
        for (int row = 0; row < 16; row += 2) busy.notes.push_back({row, 60});
        // Keeps the notes a tBeeps starts with and changes only the number of rows.
        soundtest::tBeeps once;
        once.rows = 32;
        dir.write("kelmo#1.it", soundtest::beepModule(busy));
        dir.write("kelmo#2.it", soundtest::beepModule(once));
    }
    // Every test gets a new fixture object, and so a dir of its own, built before SetUp runs.
    tTestIssue dir;
};

TEST_F(MusicKeys, SwitchTheModuleHeardInTheWrittenMusic) {
    // Virtual seconds: 1 key 2, 2 key 2 again, 3 key 1, 4 the credits with
    // key 2 pressed in them at 4.2, 5.2 OK by key.
    const std::string script =
        "wait 1000\nkey 2\nwait 1000\nkey 2\nwait 1000\nkey 1\nwait 1000\nkey n\nwait 200\nkey 2\nwait 1000\nkey k\nwait 800\n";
    const process::tResult r = runReader(dir, {}, script, {{"KELMO_AUDIO_OUT", dir.file("out.wav")}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const soundtest::tWav w = soundtest::readWav(dir.file("out.wav"));
    ASSERT_TRUE(w.ok);
    // The script's waits add up to 6000 ms, which is 264600 frames at 44100 a second. The spans
    // below reach up to 5.9 s, so a shorter recording must stop the test here.
    ASSERT_GE(w.frames(), 6u * 44100);
    struct tSpan {
        const char* what;
        double from, to;
        bool sounding;
    };
    // The spans keep clear of the switches. Key 2 at 1.0 s is heard until 1.08, but silence is
    // asked for only from 1.25, which leaves the stroke time to die away.
    for (const tSpan& s : {tSpan{"the first module from the start", 0.0, 0.95, true},
                           tSpan{"key 2 strikes the second", 1.0, 1.08, true},
                           tSpan{"and the first is gone", 1.25, 1.95, false},
                           tSpan{"key 2 again starts it anew", 2.0, 2.08, true},
                           tSpan{"silent after its stroke", 2.25, 2.95, false},
                           tSpan{"key 1 brings the first back", 3.05, 4.15, true},
                           tSpan{"key 2 in the credits does nothing", 4.3, 5.15, true},
                           tSpan{"after OK the first still plays", 5.3, 5.9, true}}) {
        SCOPED_TRACE(s.what);
        if (s.sounding)
            EXPECT_GT(w.rms(s.from, s.to), 0.02);
        else
            EXPECT_EQ(w.rms(s.from, s.to), 0.0);
    }
}

TEST_F(MusicKeys, WithNoSoundAreTakenAndDoNothing) {
    const std::string script = "wait 200\nmove 797 597\nwait 20\nsnap before.png\nkey 1\nkey 2\nkey 1\nwait 300\nsnap after.png\n";
    // The output file is named even with "/nosound", so its absence below shows that the switch
    // wins over the variable.
    const process::tResult r = runReader(dir, {"/nosound"}, script, {{"KELMO_AUDIO_OUT", dir.file("out.wav")}});
    EXPECT_EQ(r.status, 0) << r.err;
    // No input here ends the run: when the script runs out, the reader still ends with the
    // farewell line and status 0.
    EXPECT_EQ(r.out, farewell);
    EXPECT_FALSE(dir.exists("out.wav"));
    const tShot before = readShot(dir.file("before.png")), after = readShot(dir.file("after.png"));
    // Both pictures must have loaded before they are compared, or two failed reads could pass as
    // equal.
    ASSERT_TRUE(before.ok() && after.ok());
    EXPECT_EQ(after.region(L800.still()), before.region(L800.still()));
}

}  // namespace
