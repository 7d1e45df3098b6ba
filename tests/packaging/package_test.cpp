// The Debian package that cpack makes from this build: its name, version,
// computed dependencies and descriptions, its files, and lintian's verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging/packaging_support.h"

namespace {

namespace fs = std::filesystem;

// Runs cpack on the finished build and examines the .deb with dpkg-deb and lintian. The expected
// version is read from CMakeCache.txt, while the expected files come from a real install under
// /usr, so neither is written down here. Each test that is not skipped makes its own tPackage,
// whose constructor does all the work; the test must look at the result and then at the file name
// before it uses the package.
std::string projectVersion() {
    std::istringstream cache(packaging::slurp(fs::path(KELMO_BUILD_DIR) / "CMakeCache.txt"));
    const std::string key = "CMAKE_PROJECT_VERSION:STATIC=";
    std::string line;
    while (std::getline(cache, line))
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return "";
}

// cpack run once into a folder of its own, so that nothing in the build folder
// but the install manifest is written (and that under the build lock).
struct tPackage {
    process::tTempDir out;
    process::tResult result;
    std::string deb;

    tPackage() {
        // Held until the constructor returns. A tInstall made while it is held would wait for
        // ever, because flock treats a second open of the lock file as another holder even within
        // one process.
        packaging::tBuildLock lock;
        process::tOptions options;
        options.timeoutSeconds = 240;
        options.cwd = out.path();
        result = process::run({packaging::buildTool("cpack"), "-G", "DEB", "--config",
                               std::string(KELMO_BUILD_DIR) + "/CPackConfig.cmake", "-B", out.path()},
                              options);
        // The file name depends on version and architecture, so the package is found by its
        // extension. deb stays empty when there is none.
        for (const auto& entry : fs::directory_iterator(out.path()))
            if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
};

// dpkg-deb ends the value with a line break, which is cut off so that callers can compare exactly.
// Breaks inside a value of several lines stay.
std::string field(const std::string& deb, const std::string& name) {
    process::tResult r = process::run({"/usr/bin/dpkg-deb", "--field", deb, name});
    while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
    return r.out;
}

TEST(Package, HasItsNameVersionComputedDependsDescriptionAndTheInstalledFiles) {
    if (!fs::exists("/usr/bin/dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
    const tPackage package;
    ASSERT_EQ(package.result.status, 0) << package.result.out << package.result.err;
    ASSERT_FALSE(package.deb.empty()) << "no .deb in " << package.out.path();

    const std::string version = projectVersion();
    ASSERT_FALSE(version.empty());
    const std::string arch = field(package.deb, "Architecture");
    // The architecture is asked of the package, as it differs between machines. Version 1.2.3 on
    // amd64 has to give kelmo_1.2.3_amd64.deb.
    EXPECT_EQ(fs::path(package.deb).filename().string(), "kelmo_" + version + "_" + arch + ".deb");

    const process::tResult info = process::run({"/usr/bin/dpkg-deb", "--info", package.deb});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(" Package: kelmo\n"), std::string::npos) << info.out;
    // The closing line break makes the match exact: 1.2 would not be found in a line that says
    // 1.2.1.
    EXPECT_NE(info.out.find(" Version: " + version + "\n"), std::string::npos) << info.out;
    EXPECT_EQ(field(package.deb, "Package"), "kelmo");
    EXPECT_EQ(field(package.deb, "Version"), version);
    EXPECT_FALSE(field(package.deb, "Maintainer").empty());
    // Found by dpkg-shlibdeps in the binaries, with versions.
    const std::string depends = field(package.deb, "Depends");
    // The opening "(>= " is part of each search, so a library listed without a least version
    // fails.
    for (const char* library : {"libc6 (>= ", "libsdl2-2.0-0 (>= ", "libopenmpt0 (>= ", "libpng16-16 (>= ",
                                "libfreetype6 (>= ", "libstdc++6 (>= "})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    // A one-line summary, then a long description of more than one line.
    const std::string description = field(package.deb, "Description");
    const size_t firstBreak = description.find('\n');
    ASSERT_NE(firstBreak, std::string::npos) << description;
    const std::string summary = description.substr(0, firstBreak);
    EXPECT_GT(summary.size(), 10u);
    EXPECT_LT(summary.size(), 80u);
    // In a control file a line with only a space and a dot is the blank line between paragraphs.
    EXPECT_NE(description.find("\n .\n"), std::string::npos) << "two paragraphs: " << description;
    // The search starts behind the first line, where the summary itself stands.
    EXPECT_EQ(description.find(summary, firstBreak), std::string::npos) << "the summary is not repeated";

    // The files are those of an install under /usr.
    const process::tResult contents = process::run({"/usr/bin/dpkg-deb", "--contents", package.deb});
    ASSERT_EQ(contents.status, 0) << contents.err;
    std::set<std::string> packaged;
    std::istringstream lines(contents.out);
    std::string line;
    while (std::getline(lines, line)) {
        // The text searched for is 7 characters long, so " ./usr/bin/kelmo" yields "bin/kelmo",
        // the same form that files() returns. Folders end in a slash and are left out, as files()
        // leaves them out.
        const size_t at = line.find(" ./usr/");
        if (at == std::string::npos || line.back() == '/') continue;
        packaged.insert(line.substr(at + 7));
    }
    // The prefix must be /usr, where the package puts its files; the default /usr/local may
    // install differently.
    const packaging::tInstall install("/usr");
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    EXPECT_EQ(packaged, install.files());
    EXPECT_TRUE(packaged.count("bin/kelmo"));
    EXPECT_TRUE(packaged.count("share/applications/kelmo.desktop"));
}

TEST(Package, LintianFindsNoErrors) {
    const std::string lintian = packaging::onPath("lintian");
    if (lintian.empty()) GTEST_SKIP() << "lintian is not installed (./build.sh test installs it)";
    const tPackage package;
    ASSERT_EQ(package.result.status, 0) << package.result.out << package.result.err;
    ASSERT_FALSE(package.deb.empty());
    process::tOptions options;
    options.timeoutSeconds = 240;
    // A display limit of 0 means no limit, so a tag that occurs many times is listed in full.
    const process::tResult r = process::run({lintian, "--tag-display-limit", "0", package.deb}, options);
    std::istringstream lines(r.out);
    std::string line, errors, warnings;
    while (std::getline(lines, line)) {
        if (line.rfind("E: ", 0) == 0) errors += line + "\n";
        if (line.rfind("W: ", 0) == 0) warnings += line + "\n";
    }
    EXPECT_EQ(errors, "") << r.err;
    // lintian exits 1 on errors only (its default --fail-on is error).
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Warnings are shown in the test's output but do not fail it.
    if (!warnings.empty()) std::printf("lintian warnings:\n%s", warnings.c_str());
}

}  // namespace
