// The reader's command line, start-up and shut-down, run as the real program
// in the headless backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

// Runs the reader as a child process in a temporary folder and checks its standard output, exit
// status and the files it leaves behind. tIssueDir prepares a folder with an archive in it, and
// runKelmo starts the program there with a controlled environment. A table pairs argument lists
// with the exact text and status expected. The mode test goes through a script instead and reads
// the resulting size from a snapshot's header, while the start-up tests spoil the archive or the
// log and look at what remains.
const std::string farewell = "\nThank you for reading Kelmo...\n";

// Compared byte for byte with the program's output, so spacing, spelling and the closing empty
// line all count.
std::string usage() {
    return "Kelmo - the electronic magazine of the Ferravox group, (c) 2000\n"
           "Syntax:  KELMO [options]\n"
           "   /640    work mode - 640x480x16 bits (on your risk)\n"
           "   /800    work mode - 800x600x16 bits (default)\n"
           "   /1024   work mode - 1024x768x16 bits (on your risk)\n"
           "   /nosound    disable sound\n"
           "   /soundsetup manualy configure sound system\n"
           "\n";
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A folder to run the reader in, with the sample issue's archive when the
// build has made it.
struct tIssueDir : process::tTempDir {
    tIssueDir() {
        // When the build has made no archive an empty kelmo.dat is written, so there is still a
        // file to open.
        std::string dat = std::string(KELMO_MAGAZINE_DIR) + "/kelmo.dat";
        write("kelmo.dat", std::filesystem::exists(dat) ? slurp(dat) : std::string());
    }
};

process::tResult runKelmo(const tIssueDir& dir, std::vector<std::string> args,
                          std::map<std::string, std::string> env = {}) {
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"KELMO_PLATFORM", "headless"}};
    // The caller's entries come after the default and replace it where the names match.
    for (auto& [k, v] : env) options.env[k] = v;
    // Keeps the tester's own settings out of the run. The mode test sets KELMO_SCRIPT although it
    // is listed here, so it depends on process::run removing names before it adds the new ones.
    options.unset = {"KELMO_SCRIPT", "KELMO_AUDIO_OUT", "IMSSETUP", "KELMO_TIME"};
    args.insert(args.begin(), KELMO_BINARY);
    return process::run(args, options);
}

struct tCase {
    std::vector<std::string> args;
    std::string out;
    int status;
};

void PrintTo(const tCase& c, std::ostream* os) {
    *os << "kelmo";
    // Cuts long arguments, otherwise the 5001 character one would flood a failure message.
    for (auto& a : c.args) *os << " " << (a.size() > 20 ? a.substr(0, 20) + "..." : a);
}

class CommandLine : public testing::TestWithParam<tCase> {};

TEST_P(CommandLine, PrintsAndEndsAsDescribed) {
    const tCase& c = GetParam();
    tIssueDir dir;
    auto r = runKelmo(dir, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    // Bad switches are reported on standard output too, so standard error stays empty even when
    // the status is 1.
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(dir.exists("kelmo.log"));
}

const std::string longArg = "/" + std::string(5000, 'q');

// Help counts only as the first argument: "/H" hides the "/garbage" after it, but "/?" after
// "/640" is a bad switch. The message shows "x" in upper case when it comes first, yet keeps
// "nosound" as typed when it follows "/800".
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(tCase{{}, farewell, 0}, tCase{{"/h"}, usage(), 0}, tCase{{"-h"}, usage(), 0},
                    tCase{{"/?"}, usage(), 0}, tCase{{"-?"}, usage(), 0}, tCase{{"/H", "/garbage"}, usage(), 0},
                    tCase{{"/640", "/?"}, "FATAL: Bad switch: /?\n", 1}, tCase{{"x"}, "FATAL: Bad switch: X\n", 1},
                    tCase{{"/nosound", "/foo"}, "FATAL: Bad switch: /FOO\n", 1},
                    tCase{{"/640/nosound"}, "FATAL: Bad switch: /640/NOSOUND\n", 1},
                    tCase{{"/"}, "FATAL: Bad switch: /\n", 1}, tCase{{""}, "FATAL: Bad switch: \n", 1},
                    tCase{{"/1024x"}, "FATAL: Bad switch: /1024X\n", 1},
                    tCase{{"/800", "nosound"}, "FATAL: Bad switch: nosound\n", 1},
                    tCase{{longArg}, "FATAL: Bad switch: /" + std::string(5000, 'Q') + "\n", 1},
                    tCase{{"/NoSound"}, farewell, 0}, tCase{{"-nosound", "/soundsetup"}, farewell, 0},
                    tCase{{"/640", "/640"}, farewell, 0}, tCase{{"/800", "/1024"}, farewell, 0},
                    tCase{{"-1024", "/NOSOUND"}, farewell, 0}));

// The mode a run ends up in, read from the width and height of a snapshot.
std::pair<int, int> snapshotSize(const std::string& png) {
    // PNG stores numbers with the high byte first: 0, 0, 3, 32 gives 3 * 256 + 32 = 800. Without
    // the casts a signed char of 0x80 or more would spread its sign over the higher bits.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // The 8 byte signature, chunk length and chunk type take 16 bytes, then come 4 of width and 4
    // of height. A shorter or missing file gives 0 x 0, which matches no case.
    if (png.size() < 24) return {0, 0};
    return {be32(16), be32(20)};
}

TEST(CommandLineModes, LaterModeSwitchWins) {
    struct tModeCase {
        std::vector<std::string> args;
        int w, h;
    };
    for (const auto& c : {tModeCase{{}, 800, 600}, tModeCase{{"/640"}, 640, 480}, tModeCase{{"/800", "/1024"}, 1024, 768},
                          tModeCase{{"/1024", "/640", "/nosound"}, 640, 480}}) {
        tIssueDir dir;
        dir.write("script.txt", "snap shot.png\n");
        auto r = runKelmo(dir, c.args, {{"KELMO_SCRIPT", dir.file("script.txt")}});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(snapshotSize(dir.read("shot.png")), std::make_pair(c.w, c.h)) << c.args.size();
    }
}

TEST(StartUp, MissingArchiveIsFatalAndKeepsTheLog) {
    // A plain temporary folder, since tIssueDir would put an archive in it.
    process::tTempDir dir;
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"KELMO_PLATFORM", "headless"}};
    auto r = process::run({KELMO_BINARY}, options);
    EXPECT_EQ(r.out, "Fatal: Unable to open file `kelmo.dat'\n");
    EXPECT_EQ(r.status, 255);
    ASSERT_TRUE(dir.exists("kelmo.log"));
    EXPECT_EQ(dir.read("kelmo.log"), "");
}

TEST(StartUp, UnreadableArchiveIsFatal) {
    tIssueDir dir;
    std::filesystem::remove(dir.file("kelmo.dat"));
    std::filesystem::create_directory(dir.file("kelmo.dat"));  // opens, but cannot be read as a file
    auto r = runKelmo(dir, {});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Fatal: "), std::string::npos);
    EXPECT_TRUE(dir.exists("kelmo.log"));
}

TEST(StartUp, NormalRunSaysGoodbyeLastAndDeletesTheLog) {
    tIssueDir dir;
    auto r = runKelmo(dir, {});
    EXPECT_EQ(r.status, 0);
    // Must stop the test here, because the subtraction below would wrap around on shorter output
    // and substr would throw.
    ASSERT_GE(r.out.size(), farewell.size());
    EXPECT_EQ(r.out.substr(r.out.size() - farewell.size()), farewell);
    EXPECT_FALSE(dir.exists("kelmo.log"));
}

TEST(StartUp, LogThatCannotBeWrittenIsSilentlyMissing) {
    tIssueDir dir;
    // A folder named kelmo.log (with something in it) cannot be opened as the log, nor deleted.
    std::filesystem::create_directory(dir.file("kelmo.log"));
    dir.write("kelmo.log/keep", "x");
    auto r = runKelmo(dir, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, farewell);
    EXPECT_EQ(dir.read("kelmo.log/keep"), "x");
}

}  // namespace
