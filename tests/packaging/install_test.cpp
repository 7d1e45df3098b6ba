// cmake --install: what lands where, the desktop entry, and the installed reader
// started the way the desktop starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "packaging/packaging_support.h"
#include "platform/png_file.h"
#include "support/required_tool.h"

namespace {

namespace fs = std::filesystem;
using packaging::tInstall;

const std::string farewell = "\nThank you for reading Kelmo...\n";
const std::vector<int> iconSizes = {16, 24, 32, 48, 64, 128, 256};

std::set<std::string> expectedFiles() {
    std::vector<std::string> programs = packaging::toolNames();
    programs.insert(programs.begin(), "kelmo");
    std::set<std::string> files;
    for (const std::string& p : programs) {
        files.insert("bin/" + p);
        files.insert("share/man/man1/" + p + ".1.gz");
    }
    files.insert("share/applications/kelmo.desktop");
    files.insert("share/mime/packages/kelmo.xml");
    files.insert("share/metainfo/org.ferravox.kelmo.metainfo.xml");
    for (int size : iconSizes)
        files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/kelmo.png");
    files.insert("share/doc/kelmo/LICENSE");
    files.insert("share/doc/kelmo/LICENSE-fonts.txt");
    if (packaging::issueBuilt())
        for (const char* f : {"kelmo.dat", "kelmo#1.it", "kelmo#2.it"}) files.insert(std::string("share/kelmo/issue/") + f);
    return files;
}

std::string listed(const std::set<std::string>& files) {
    std::string out;
    for (const auto& f : files) out += "  " + f + "\n";
    return out;
}

TEST(Install, PutsExactlyTheExpectedFilesBelowThePrefix) {
    // The constructor runs the install into a temporary root, so the prefix is a path below
    // install.dest and the real one is not touched.
    const tInstall install("/opt/kelmo");
    ASSERT_EQ(install.result.status, 0) << install.result.out << install.result.err;
    const std::set<std::string> expected = expectedFiles(), found = install.files();
    std::set<std::string> missing, extra;
    // Both differences are worked out before anything is reported, so one run names each missing
    // and each surplus file.
    for (const auto& f : expected)
        if (!found.count(f)) missing.insert(f);
    for (const auto& f : found)
        if (!expected.count(f)) extra.insert(f);
    EXPECT_TRUE(missing.empty()) << "missing:\n" << listed(missing);
    EXPECT_TRUE(extra.empty()) << "not expected:\n" << listed(extra);
    // Nothing outside the prefix.
    for (const auto& entry : fs::directory_iterator(install.dest.path())) EXPECT_EQ(entry.path().filename(), "opt");

    for (const auto& f : found)
        if (f.rfind("bin/", 0) == 0) {
            struct stat info = {};
            ASSERT_EQ(::stat(install.at(f).c_str(), &info), 0) << f;
            // Tests the bit for others, since the person who starts the reader need not be the one
            // who installed it.
            EXPECT_TRUE(info.st_mode & S_IXOTH) << f << " is not executable by everyone";
        }
}

TEST(Install, TheIssueIsTheOneTheBuildMade) {
    if (!packaging::issueBuilt()) GTEST_SKIP() << "this build makes no sample issue";
    const tInstall install;
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    for (const char* f : {"kelmo.dat", "kelmo#1.it", "kelmo#2.it"}) {
        const std::string built = packaging::slurp(fs::path(KELMO_MAGAZINE_DIR) / f);
        // Two empty strings would compare equal below and hide a file that was never built.
        ASSERT_FALSE(built.empty()) << f;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name; EXPECT_EQ would
        // dump both binaries.
        EXPECT_TRUE(packaging::slurp(install.at(std::string("share/kelmo/issue/") + f)) == built) << f;
    }
}

// Every file below a folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        files[fs::relative(it->path(), root).string()] =
            it->is_regular_file() ? packaging::slurp(it->path()) : std::string("(not a file)");
    return files;
}

// The menu of the installed issue after a run of an installed reader with no
// issue named, from a folder that holds none: the issue beside the program.
void expectTheMenu(const std::string& png, const process::tResult& run) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, farewell);
    EXPECT_EQ(run.err, "");
    // Past the loading screen (black at the bottom): the status line runs
    // along the bottom edge in the panel colour 0x4285.
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::readPngRgb(png, w, h, rgb)) << run.err;
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    const uint8_t* status = &rgb[(static_cast<size_t>(h - 3) * w + w / 3) * 3];
    EXPECT_EQ((std::vector<int>{status[0], status[1], status[2]}), (std::vector<int>{66, 81, 41}));
}

process::tResult runInstalled(const std::string& binary, const std::string& cwd, const std::string& script,
                              const std::string& state, std::vector<std::string> args = {}) {
    process::tOptions options;
    options.cwd = cwd;
    options.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", script}, {"XDG_STATE_HOME", state}};
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP", "KELMO_AUDIO_OUT"};
    args.insert(args.begin(), binary);
    return process::run(args, options);
}

// The entry starts the reader by its full path under whatever prefix the
// install used, with the file to open; with none the reader finds the
// installed issue, from a folder that holds none, and writes nothing there.
class DesktopEntry : public testing::TestWithParam<std::string> {};

TEST_P(DesktopEntry, StartsTheInstalledReaderOnTheInstalledIssue) {
    const std::string prefix = GetParam();
    const tInstall install(prefix);
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    auto keys = packaging::desktopKeys(packaging::slurp(install.at("share/applications/kelmo.desktop")));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Icon"], "kelmo");
    EXPECT_EQ(keys["Terminal"], "false");
    EXPECT_EQ(keys.count("Path"), 0u) << "the reader finds its issue itself";
    EXPECT_EQ(keys["MimeType"], "application/x-kelmo-issue;");
    // The reader by its full path: the prefix's bin/ need not be on PATH.
    EXPECT_EQ(keys["Exec"], prefix + "/bin/kelmo %f");
    EXPECT_EQ(keys["TryExec"], prefix + "/bin/kelmo");
    if (!packaging::issueBuilt()) GTEST_SKIP() << "this build makes no sample issue to open";

    // As the desktop does it, with no file for %f, in the home folder (below DESTDIR here).
    const std::string binary = install.dest.path() + keys["TryExec"];
    process::tTempDir home, scratch;
    scratch.write("script.txt", "wait 1500\nsnap " + scratch.file("menu.png") + "\n");
    const auto issueBefore = snapshot(install.at("share/kelmo/issue"));
    const process::tResult run = runInstalled(binary, home.path(), scratch.file("script.txt"), scratch.file("state"));
    expectTheMenu(scratch.file("menu.png"), run);
    EXPECT_EQ(snapshot(home.path()), (std::map<std::string, std::string>{}));
    EXPECT_EQ(snapshot(install.at("share/kelmo/issue")) == issueBefore, true);
}

// Test names allow only letters, digits and underscores, so the prefixes cannot serve as names
// themselves.
INSTANTIATE_TEST_SUITE_P(Prefixes, DesktopEntry, testing::Values("/usr", "/opt/kelmo"),
                         [](const auto& info) { return info.param == "/usr" ? "usr" : "opt"; });

// The installed issue is found from the program's own place: under two
// prefixes, and after the whole tree has been moved elsewhere.
class InstalledIssue : public testing::TestWithParam<std::string> {};

TEST_P(InstalledIssue, IsFoundBesideTheProgramAlsoInAMovedTree) {
    if (!packaging::issueBuilt()) GTEST_SKIP() << "this build makes no sample issue";
    const std::string prefix = GetParam();
    const tInstall install(prefix);
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    process::tTempDir cwd, scratch;
    scratch.write("script.txt", "wait 1500\nsnap " + scratch.file("menu.png") + "\n");
    expectTheMenu(scratch.file("menu.png"),
                  runInstalled(install.at("bin/kelmo"), cwd.path(), scratch.file("script.txt"), scratch.file("state")));
    const std::string moved = install.dest.path() + "/moved";
    fs::rename(install.dest.path() + prefix, moved);
    fs::remove(scratch.file("menu.png"));
    expectTheMenu(scratch.file("menu.png"),
                  runInstalled(moved + "/bin/kelmo", cwd.path(), scratch.file("script.txt"), scratch.file("state")));
    EXPECT_EQ(snapshot(cwd.path()), (std::map<std::string, std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(Prefixes, InstalledIssue, testing::Values("/usr", "/opt/kelmo"),
                         [](const auto& info) { return info.param == "/usr" ? "usr" : "opt"; });

// Run in the installed issue's own folder, as root may well do: the log
// goes to the state folder, never into the installed issue. The archive is
// cut short here so that the run ends in a report and its log stays.
TEST(InstalledIssueLog, NeverGoesIntoTheInstalledIssuesFolder) {
    if (!packaging::issueBuilt()) GTEST_SKIP() << "this build makes no sample issue";
    const tInstall install("/usr");
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    const std::string issue = install.at("share/kelmo/issue");
    {
        std::ofstream cut(issue + "/kelmo.dat", std::ios::binary | std::ios::trunc);
    }
    process::tTempDir elsewhere, state;
    const auto before = snapshot(issue);
    for (const std::string& cwd : {issue, elsewhere.path()}) {
        SCOPED_TRACE(cwd);
        const process::tResult r = runInstalled(install.at("bin/kelmo"), cwd, "", state.path());
        EXPECT_EQ(r.status, 255) << r.out << r.err;
        EXPECT_EQ(r.out.rfind("Fatal: ", 0), 0u) << r.out;
        EXPECT_EQ(snapshot(issue) == before, true) << "the installed issue's folder changed";
        EXPECT_EQ(snapshot(elsewhere.path()), (std::map<std::string, std::string>{}));
        EXPECT_EQ(state.read("kelmo/kelmo.log"), "kelmo.dat opened\r\n");
        fs::remove(state.file("kelmo/kelmo.log"));
    }
}

TEST(DesktopEntryFile, PassesDesktopFileValidate) {
    REQUIRE_TOOL("desktop-file-validate");
    const std::string validate = packaging::onPath("desktop-file-validate");
    const tInstall install("/usr");
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    const process::tResult r = process::run({validate, install.at("share/applications/kelmo.desktop")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "") << "hints count too";
}

// Each icon is an RGBA PNG of its size: transparent corners, the gold rim at
// the top edge, and the chrome letter filling a good part of the middle.
TEST(Icons, AreTheLogoLetterAtTheirSizes) {
    const tInstall install;
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    for (int size : iconSizes) {
        SCOPED_TRACE(size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string path = install.at("share/icons/hicolor/" + name + "/apps/kelmo.png");
        const std::string bytes = packaging::slurp(path);
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[25]), 6) << "colour type RGBA";
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(platform::readPngRgb(path, w, h, rgb));
        ASSERT_EQ(w, size);
        ASSERT_EQ(h, size);
        auto px = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; };
        auto gold = [](const uint8_t* p) { return p[0] > 180 && p[1] > 110 && p[2] < 110; };
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
            const uint8_t* p = px(x, y);
            EXPECT_EQ(p[0] + p[1] + p[2], 0) << "corner " << x << "," << y << " is see-through";
        }
        // The rim is finer than a pixel in the small icons: a duller gold there.
        auto rimGold = [](const uint8_t* p) { return p[0] > 90 && p[0] >= p[1] && p[2] * 3 < p[0]; };
        bool rim = false;
        for (int y = 0; y < std::max(3, size / 10); ++y) rim = rim || rimGold(px(size / 2, y));
        EXPECT_TRUE(rim) << "no gold rim at the top edge";
        int golden = 0;
        for (int y = size / 4; y < size * 3 / 4; ++y)
            for (int x = size / 4; x < size * 3 / 4; ++x) golden += gold(px(x, y));
        const int area = (size / 2) * (size / 2);
        EXPECT_GT(golden, area / 10);
        EXPECT_LT(golden, area * 8 / 10);
    }
}

}  // namespace
