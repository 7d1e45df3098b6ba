// The reader's command line, start-up and shut-down, run as the real program
// in the headless backend.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sound_support.h"
#include "support/cases.h"
#include "support/process.h"
#include "support/required_tool.h"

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

std::string sampleArchive() {
    std::string dat = std::string(KELMO_MAGAZINE_DIR) + "/kelmo.dat";
    return std::filesystem::exists(dat) ? slurp(dat) : std::string();
}

// An issue in a folder: the archive under the given name and two small
// modules beside it.
void writeIssue(const process::tTempDir& dir, const std::string& folder, const std::string& archive = "kelmo.dat") {
    std::filesystem::create_directories(dir.file(folder));
    dir.write(folder + "/" + archive, sampleArchive());
    dir.write(folder + "/kelmo#1.it", soundtest::beepModule({}));
    dir.write(folder + "/kelmo#2.it", soundtest::beepModule({}));
}

// A folder to run the reader in, with the sample issue's archive when the
// build has made it, and its modules.
struct tIssueDir : process::tTempDir {
    tIssueDir() { writeIssue(*this, "."); }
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

// No issue here and none installed beside the program: the fatal
// line, then how to name one on standard error; the log is kept in the state
// folder, not in a folder that holds no issue.
TEST(StartUp, MissingArchiveIsFatalAndKeepsTheLogInTheStateFolder) {
    process::tTempDir dir, state;
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"KELMO_PLATFORM", "headless"}, {"XDG_STATE_HOME", state.path()}};
    auto r = process::run({KELMO_BINARY}, options);
    EXPECT_EQ(r.out, "Fatal: Unable to open file `kelmo.dat'\n");
    EXPECT_EQ(r.status, 255);
    const std::string installed =
        (std::filesystem::path(KELMO_BINARY).parent_path() / KELMO_ISSUE_FROM_BIN).lexically_normal().string();
    EXPECT_EQ(r.err, "kelmo: no kelmo.dat here and no issue installed in " + installed +
                         "; name one with: kelmo PATH\n");
    EXPECT_FALSE(dir.exists("kelmo.log"));
    ASSERT_TRUE(state.exists("kelmo/kelmo.log"));
    EXPECT_EQ(state.read("kelmo/kelmo.log"), "");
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

// ---- an issue named on the command line ----

// Folders of one test: the current folder "run" (empty), an issue in
// "issues/2", one under another name in "issues/other.kelmo", and a folder
// without an issue.
struct tIssues : process::tTempDir {
    tIssues() {
        std::filesystem::create_directories(file("run"));
        std::filesystem::create_directories(file("empty"));
        writeIssue(*this, "issues/2");
        writeIssue(*this, "issues", "other.kelmo");
    }
};

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "@" in an argument or an expected line stands for the test's folder.
struct tIssueCase : testcases::tNamedCase {
    std::vector<std::string> args;
    std::string out;  // "@" replaced; what follows a "^" is upper-cased
    int status;
};

std::string placed(std::string text, const std::string& root) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
    const size_t up = text.find('^');
    return up == std::string::npos ? text : text.substr(0, up) + upper(text.substr(up + 1));
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[std::filesystem::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? slurp(entry.path().string()) : std::string("(folder)");
    return files;
}

class IssueArgument : public testing::TestWithParam<tIssueCase> {};

TEST_P(IssueArgument, OpensTheIssueOrIsABadSwitch) {
    const tIssueCase& c = GetParam();
    tIssues dir;
    process::tTempDir state;
    const auto before = contents(dir.path());
    process::tOptions options;
    options.cwd = dir.file("run");
    options.env = {{"KELMO_PLATFORM", "headless"}, {"XDG_STATE_HOME", state.path()}};
    options.unset = {"KELMO_SCRIPT", "KELMO_AUDIO_OUT", "IMSSETUP", "KELMO_TIME"};
    std::vector<std::string> args = {KELMO_BINARY};
    for (const std::string& a : c.args) args.push_back(placed(a, dir.path()));
    auto r = process::run(args, options);
    EXPECT_EQ(r.out, placed(c.out, dir.path()));
    EXPECT_EQ(r.status, c.status);
    // The modules were found beside the archive: nothing to say about the music.
    EXPECT_EQ(r.err, "");
    // Nothing written anywhere but the state folder, whose log a normal end removes.
    EXPECT_EQ(contents(dir.path()), before);
    EXPECT_FALSE(std::filesystem::exists(state.file("kelmo/kelmo.log")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IssueArgument,
    testing::Values(
        tIssueCase{"the archive", {"@/issues/2/kelmo.dat"}, farewell, 0},
        tIssueCase{"a folder", {"@/issues/2"}, farewell, 0},
        tIssueCase{"a folder with a slash", {"@/issues/2/"}, farewell, 0},
        tIssueCase{"a relative folder", {"../issues/2"}, farewell, 0},
        tIssueCase{"an archive of another name", {"@/issues/other.kelmo"}, farewell, 0},
        tIssueCase{"switches before", {"/640", "-NoSound", "@/issues/2"}, farewell, 0},
        tIssueCase{"switches after", {"@/issues/2/kelmo.dat", "/1024", "/nosound"}, farewell, 0},
        tIssueCase{"a missing path", {"@/issues/3/kelmo.dat"}, "FATAL: Bad switch: ^@/issues/3/kelmo.dat\n", 1},
        tIssueCase{"a missing relative path", {"issue.dat"}, "FATAL: Bad switch: ISSUE.DAT\n", 1},
        tIssueCase{"a missing path after a switch", {"/nosound", "issue.dat"}, "FATAL: Bad switch: issue.dat\n", 1},
        tIssueCase{"a folder without an issue", {"@/empty"}, "FATAL: Bad switch: ^@/empty\n", 1},
        tIssueCase{"a second issue", {"@/issues/2", "@/issues/other.kelmo"},
                   "FATAL: Bad switch: ^@/issues/other.kelmo\n", 1},
        tIssueCase{"a bad switch after the issue", {"@/issues/2", "/foo"}, "FATAL: Bad switch: /FOO\n", 1},
        tIssueCase{"--help", {"--help"}, usage(), 0},
        tIssueCase{"--help before an issue", {"--help", "@/issues/2"}, usage(), 0},
        tIssueCase{"--version", {"--version"}, "kelmo " KELMO_VERSION "\n", 0},
        tIssueCase{"--version after a switch", {"/640", "--version"}, "FATAL: Bad switch: --VERSION\n", 1},
        tIssueCase{"--Help", {"--Help"}, "FATAL: Bad switch: --HELP\n", 1}));

// ---- where the log goes ----

// A run that ends in a report after the log is open (the archive is empty,
// so its fonts are missing): the log stays where the reader put it.
process::tResult failingRun(const std::string& cwd, const std::string& state, std::vector<std::string> args,
                            bool asNobody = false) {
    process::tOptions options;
    options.cwd = cwd;
    options.env = {{"KELMO_PLATFORM", "headless"}, {"XDG_STATE_HOME", state}};
    options.unset = {"KELMO_SCRIPT", "KELMO_AUDIO_OUT", "IMSSETUP", "KELMO_TIME"};
    args.insert(args.begin(), KELMO_BINARY);
    if (asNobody) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return process::run(args, options);
}

TEST(LogPlace, BesideAnIssueInAWritableCurrentFolder) {
    process::tTempDir dir, state;
    dir.write("kelmo.dat", "");
    auto r = failingRun(dir.path(), state.path(), {});
    EXPECT_EQ(r.status, 255);
    ASSERT_TRUE(dir.exists("kelmo.log"));
    EXPECT_EQ(dir.read("kelmo.log"), "kelmo.dat opened\r\n");
    EXPECT_FALSE(std::filesystem::exists(state.file("kelmo")));
}

TEST(LogPlace, InTheStateFolderForAnIssueNamedOnTheCommandLine) {
    process::tTempDir dir, state;
    std::filesystem::create_directory(dir.file("issue"));
    dir.write("issue/kelmo.dat", "");
    for (const std::string& named : {dir.file("issue"), dir.file("issue/kelmo.dat"), std::string("kelmo.dat")}) {
        SCOPED_TRACE(named);
        auto r = failingRun(named == "kelmo.dat" ? dir.file("issue") : dir.path(), state.path(), {named});
        EXPECT_EQ(r.status, 255);
        EXPECT_FALSE(dir.exists("kelmo.log"));
        EXPECT_FALSE(dir.exists("issue/kelmo.log"));
        EXPECT_EQ(state.read("kelmo/kelmo.log"), "kelmo.dat opened\r\n");
        std::filesystem::remove(state.file("kelmo/kelmo.log"));
    }
}

// A folder the reader may not write: the issue's folder is left as it was,
// file by file. Run as nobody when the tests run as root, since root may
// write any folder.
TEST(LogPlace, InTheStateFolderForAnIssueInAReadOnlyFolder) {
    const bool root = geteuid() == 0;
    if (root) REQUIRE_TOOL("/usr/bin/setpriv");
    process::tTempDir dir, state;
    std::filesystem::create_directory(dir.file("issue"));
    dir.write("issue/kelmo.dat", "");
    chmod(dir.path().c_str(), 0755);
    chmod(dir.file("issue").c_str(), 0555);
    chmod(dir.file("issue/kelmo.dat").c_str(), 0444);
    chmod(state.path().c_str(), 0777);
    const auto before = contents(dir.path());
    auto r = failingRun(dir.file("issue"), state.path(), {}, root);
    chmod(dir.file("issue").c_str(), 0755);
    EXPECT_EQ(r.out.rfind("Fatal: ", 0), 0u) << r.out << r.err;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(contents(dir.path()), before);
    EXPECT_EQ(state.read("kelmo/kelmo.log"), "kelmo.dat opened\r\n");
}

}  // namespace
