// The real reader on the headless backend, driven by KELMO_SCRIPT.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "issue_dir.h"
#include "platform/headless/headless.h"
#include "support/cases.h"
#include "support/process.h"

namespace {

using platformtest::endsWith;
using platformtest::farewell;
using platformtest::tIssueDir;

// Runs the reader to its end in the test's folder, so relative names in a script land there. The
// unset list keeps the caller's shell from steering the run; a test that passes KELMO_SCRIPT or
// KELMO_TIME in env relies on that value still reaching the program.
process::tResult runHeadless(const tIssueDir& dir, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env) {
    process::tOptions options;
    options.cwd = dir.path();
    options.env = env;
    // Set after env is copied, so no test can choose another platform by accident.
    options.env["KELMO_PLATFORM"] = "headless";
    options.unset = {"KELMO_SCRIPT", "KELMO_TIME", "KELMO_AUDIO_OUT", "IMSSETUP"};
    std::vector<std::string> argv = {KELMO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return process::run(argv, options);
}

TEST(HeadlessProgram, EndOfTheScriptClosesTheReader) {
    tIssueDir dir;
    dir.write("s.txt",
              "# a short look around\nmove 10 10\nclick left\nkey up\ntext hi\nwait 600\nsnap shot.png\n");
    auto r = runHeadless(dir, {"/640"}, {{"KELMO_SCRIPT", dir.file("s.txt")}});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(endsWith(r.out, farewell)) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.exists("kelmo.log"));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::headless::readPng(dir.file("shot.png"), w, h, rgb));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST(HeadlessProgram, SameScriptGivesTheSameFrames) {
    // Each run gets its own folder, so the second cannot pick up pictures of the first, and
    // KELMO_TIME pins the time of day, which would otherwise differ between the runs.
    std::string shots[2];
    for (std::string& shot : shots) {
        tIssueDir dir;
        dir.write("s.txt", "wait 700\nmove 300 200\nsnap a.png\nclick right\nwait 1200\nsnap b.png\n");
        auto r = runHeadless(dir, {}, {{"KELMO_SCRIPT", dir.file("s.txt")}, {"KELMO_TIME", "08:30:00"}});
        EXPECT_EQ(r.status, 0) << r.err;
        shot = dir.read("a.png") + dir.read("b.png");
    }
    // Two empty results would also be equal, so the comparison below means something only after
    // this check.
    EXPECT_FALSE(shots[0].empty());
    EXPECT_EQ(shots[0], shots[1]);
}

// The memory figures: one line per command, appended, and a file that
// cannot be written is reported without stopping the run.
TEST(HeadlessProgram, MemoryCommandAppendsTheHeapInUseAndThePeak) {
    tIssueDir dir;
    // A line already in the file shows that the command appends: it must still be there as the
    // first of three.
    dir.write("heap.txt", "heap 1 peak 2\n");
    dir.write("s.txt", "wait 100\nmemory heap.txt\nwait 100\nmemory heap.txt\nmemory no/such/dir/heap.txt\n");
    auto r = runHeadless(dir, {}, {{"KELMO_SCRIPT", dir.file("s.txt")}});
    EXPECT_EQ(r.status, 0);
    // The failing command is the script's fifth line. The status above is still 0, so the error is
    // only reported.
    EXPECT_EQ(r.err, dir.file("s.txt") + ":5: cannot append to 'no/such/dir/heap.txt'\n");
    std::istringstream lines(dir.read("heap.txt"));
    std::string heapWord, peakWord;
    // The heap is given in bytes but the peak in units of 1024 bytes, hence the division below:
    // 960000 / 1024 gives 937.
    size_t bytes[3] = {}, peakKb[3] = {};
    for (int i = 0; i < 3; ++i) {
        lines >> heapWord >> bytes[i] >> peakWord >> peakKb[i];
        EXPECT_EQ(heapWord, "heap");
        EXPECT_EQ(peakWord, "peak");
    }
    EXPECT_EQ(bytes[0], 1u);
    EXPECT_EQ(peakKb[0], 2u);
    // The reader holds at least its frame of 800 x 600 16-bit pixels, and
    // the peak never falls.
    EXPECT_GT(peakKb[1], 800u * 600 * 2 / 1024);
    EXPECT_GE(peakKb[2], peakKb[1]);
#ifndef KELMO_SANITIZE
    // (Under AddressSanitizer the allocator is its own and the heap reads 0.)
    EXPECT_GT(bytes[1], 800u * 600 * 2);
    EXPECT_GT(bytes[2], 800u * 600 * 2);
#endif
    // Nothing follows the third line: the seeded one and one for each of the two commands that
    // could write.
    EXPECT_FALSE(lines >> heapWord);
}

// One way of starting the reader with bad input, and the single error line it must give.
struct tStartCase : testcases::tNamedCase {
    std::string script;                  // written to s.txt when not empty
    std::map<std::string, std::string> env;
    std::string err;                     // with DIR for the folder
};

class HeadlessProgramStart : public testing::TestWithParam<tStartCase> {};

TEST_P(HeadlessProgramStart, RefusesBadInputBeforeAnythingElse) {
    const tStartCase& c = GetParam();
    tIssueDir dir;
    std::map<std::string, std::string> env = c.env;
    if (!c.script.empty()) {
        dir.write("s.txt", c.script);
        env["KELMO_SCRIPT"] = dir.file("s.txt");
    }
    // The folder is known only at run time, so the table writes DIR for it. Only the three letters
    // are replaced and the slash stays: "DIR/none.txt" becomes the folder's path followed by
    // "/none.txt".
    for (auto& [k, v] : env)
        if (v.rfind("DIR/", 0) == 0) v = dir.path() + v.substr(3);
    std::string want = c.err;
    if (want.rfind("DIR/", 0) == 0) want = dir.path() + want.substr(3);
    auto r = runHeadless(dir, {"/nosound"}, env);
    // Status 2, nothing on the standard output and no log: the reader stops before it has started
    // up.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, want + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(dir.exists("kelmo.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessProgramStart,
    testing::Values(tStartCase{"unknown command", "wait 5\n\njump 3\nmove 1 1\n", {}, "DIR/s.txt:3: unknown command 'jump'"},
                    tStartCase{"bad argument", "click middle\n", {},
                               "DIR/s.txt:1: 'click': unknown button 'middle' (left or right)"},
                    tStartCase{"missing script", "", {{"KELMO_SCRIPT", "DIR/none.txt"}},
                               "DIR/none.txt: cannot read the script (No such file or directory)"},
                    tStartCase{"bad time", "", {{"KELMO_TIME", "25:00:00"}},
                               "KELMO_TIME: '25:00:00' is not a time of day (HH:MM:SS)"}));

TEST(HeadlessProgram, TerminationSignalClosesTheReaderProperly) {
    tIssueDir dir;
    // The script must not end first: its end closes the reader with the same status and farewell,
    // and the test could not tell that from the signal.
    dir.write("s.txt", "wait 3600000\n");
    // The log appears once the program has started up, long after the
    // signal handlers are in place: the signal is sent then.
    process::tJob job{.argv = {KELMO_BINARY, "/nosound"},
                      .cwd = dir.path(),
                      .env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("s.txt")}},
                      .unset = {"KELMO_TIME", "KELMO_AUDIO_OUT"},
                      .readerEnvFromJob = false,
                      .timeoutMs = 60000,
                      .signal = SIGTERM,
                      .signalWhenFile = "kelmo.log"};
    const process::tResult o = process::runOne(job);
    // Checked before the status, because a run that never got the signal would say nothing about
    // how it is handled.
    ASSERT_TRUE(o.signalled) << "no log appeared: " << o.err;
    ASSERT_NE(o.status, 124) << "the signal did not end the run";
    // A process killed by the signal itself would neither return 0 nor say farewell, so both show
    // that the reader's own shut-down ran.
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(endsWith(o.out, farewell)) << o.out;
    // The log had to exist for the signal to be sent, so its absence now means the shut-down
    // removed it.
    EXPECT_FALSE(dir.exists("kelmo.log"));
}

}  // namespace
