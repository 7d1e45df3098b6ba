// cmake --install: what lands where, the desktop entry, and the installed reader
// started the way the desktop starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "packaging/packaging_support.h"
#include "platform/png_file.h"

namespace {

namespace fs = std::filesystem;
using packaging::tInstall;

// Must be the very end of what the reader prints, its line breaks included.
const std::string farewell = "\nThank you for reading Kelmo...\n";

// Paths are relative to the prefix, in the form install.files() gives them. Each program brings
// its manual page, and the issue's files are expected only when this build makes them.
std::set<std::string> expectedFiles() {
    std::vector<std::string> programs = packaging::toolNames();
    programs.insert(programs.begin(), "kelmo");
    std::set<std::string> files;
    for (const std::string& p : programs) {
        files.insert("bin/" + p);
        files.insert("share/man/man1/" + p + ".1.gz");
    }
    files.insert("share/applications/kelmo.desktop");
    for (const char* size : {"48x48", "128x128", "256x256"})
        files.insert(std::string("share/icons/hicolor/") + size + "/apps/kelmo.png");
    files.insert("share/doc/kelmo/copyright");
    files.insert("share/doc/kelmo/changelog.gz");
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

// The entry names the issue's folder under whatever prefix the install used.
class DesktopEntry : public testing::TestWithParam<std::string> {};

TEST_P(DesktopEntry, StartsTheInstalledReaderInTheInstalledIssue) {
    const std::string prefix = GetParam();
    const tInstall install(prefix);
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    auto keys = packaging::desktopKeys(packaging::slurp(install.at("share/applications/kelmo.desktop")));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Icon"], "kelmo");
    EXPECT_EQ(keys["Terminal"], "false");
    EXPECT_EQ(keys["Path"], prefix + "/share/kelmo/issue");
    const std::string exec = keys["Exec"];
    ASSERT_FALSE(exec.empty());
    // In a desktop entry a percent sign starts a field code such as %f or %U, which the desktop
    // replaces with files or URLs.
    EXPECT_EQ(exec.find('%'), std::string::npos) << "the reader takes no files or URLs: " << exec;
    // The reader by its full path: the prefix's bin/ need not be on PATH.
    EXPECT_EQ(exec, prefix + "/bin/kelmo");
    // The skip comes after the checks of the entry itself, which hold with or without an issue.
    if (!packaging::issueBuilt()) GTEST_SKIP() << "this build makes no sample issue to open";

    // As the desktop does it: Exec started in Path (both below DESTDIR here).
    const std::string binary = install.dest.path() + exec;
    const std::string folder = install.dest.path() + keys["Path"];
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    process::tTempDir scratch;
    scratch.write("script.txt", "wait 1500\nsnap " + scratch.file("menu.png") + "\n");
    process::tOptions options;
    // The reader gets no arguments, so the working folder is its only pointer to the issue.
    options.cwd = folder;
    options.env["KELMO_PLATFORM"] = "headless";
    options.env["KELMO_SCRIPT"] = scratch.file("script.txt");
    // Removed so that the run does not depend on the session the tests are started from.
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP"};
    const process::tResult run = process::run({binary}, options);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The length is compared first, because the subtraction would wrap around on a shorter output.
    EXPECT_TRUE(run.out.size() >= farewell.size() && run.out.compare(run.out.size() - farewell.size(), farewell.size(),
                                                                     farewell) == 0)
        << "output: " << run.out << run.err;
    EXPECT_FALSE(fs::exists(folder + "/kelmo.log")) << "a normal run leaves no log";
    // Past the loading screen (black at the bottom): the status line runs
    // along the bottom edge in the panel colour 0x4285.
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(platform::readPngRgb(scratch.file("menu.png"), w, h, rgb)) << run.err;
    // No mode is passed on the command line, so this is the size the reader starts in by itself.
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    // Samples one pixel, three rows above the lower end and a third of the way across: x = 266, y
    // = 597.
    const uint8_t* status = &rgb[(static_cast<size_t>(h - 3) * w + w / 3) * 3];
    // 0x4285 splits into 8, 20 and 5. Widened by repeating the top bits, that is 64 + 2 = 66, 80 +
    // 1 = 81 and 40 + 1 = 41.
    EXPECT_EQ((std::vector<int>{status[0], status[1], status[2]}), (std::vector<int>{66, 81, 41}));
}

// Test names allow only letters, digits and underscores, so the prefixes cannot serve as names
// themselves.
INSTANTIATE_TEST_SUITE_P(Prefixes, DesktopEntry, testing::Values("/usr", "/opt/kelmo"),
                         [](const auto& info) { return info.param == "/usr" ? "usr" : "opt"; });

TEST(DesktopEntryFile, PassesDesktopFileValidate) {
    const std::string validate = packaging::onPath("desktop-file-validate");
    if (validate.empty()) GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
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
    for (int size : {48, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string path = install.at("share/icons/hicolor/" + name + "/apps/kelmo.png");
        const std::string bytes = packaging::slurp(path);
        // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together; the
        // colour type is at offset 25 within them.
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[25]), 6) << "colour type RGBA";
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(platform::readPngRgb(path, w, h, rgb));
        ASSERT_EQ(w, size);
        ASSERT_EQ(h, size);
        // Points at the three bytes of a pixel and checks no bounds, so x and y must lie inside
        // the picture.
        auto px = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; };
        // Strong red, fair green and little blue; a grey or white pixel fails on the blue.
        auto gold = [](const uint8_t* p) { return p[0] > 180 && p[1] > 110 && p[2] < 110; };
        // The decoded picture has three channels and no alpha, so a transparent corner is known by
        // being pure black.
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
            const uint8_t* p = px(x, y);
            EXPECT_EQ(p[0] + p[1] + p[2], 0) << "corner " << x << "," << y << " is see-through";
        }
        bool rim = false;
        // One gold pixel in the top tenth of the middle column is enough: 4 rows at size 48, 25 at
        // 256.
        for (int y = 0; y < size / 10; ++y) rim = rim || gold(px(size / 2, y));
        EXPECT_TRUE(rim) << "no gold rim at the top edge";
        int golden = 0;
        for (int y = size / 4; y < size * 3 / 4; ++y)
            for (int x = size / 4; x < size * 3 / 4; ++x) golden += gold(px(x, y));
        // The square counted above has half the icon's side. At 48 it holds 24 * 24 = 576 pixels,
        // of which more than 57 and fewer than 460 must be gold. The upper bound leaves at least a
        // fifth for the letter, the lower one fails an icon whose middle has hardly any gold.
        const int area = (size / 2) * (size / 2);
        EXPECT_GT(golden, area / 10);
        EXPECT_LT(golden, area * 8 / 10);
    }
}

}  // namespace
