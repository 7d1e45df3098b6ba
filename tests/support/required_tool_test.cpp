// The tests' outside programs: each one's package is among those ./build.sh
// installs, and a missing one fails the test that needs it under CI.
#include "support/required_tool.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "support/process.h"

namespace {

// The words of build.sh's package lists (PACKAGES=( ... ) and WEB_PACKAGES=( ... )).
std::set<std::string> buildScriptPackages() {
    std::istringstream script(process::readFile(std::string(KELMO_SOURCE_DIR) + "/build.sh"));
    std::set<std::string> packages;
    std::string line;
    bool inList = false;
    while (std::getline(script, line)) {
        if (!inList && (line.rfind("PACKAGES=(", 0) == 0 || line.rfind("WEB_PACKAGES=(", 0) == 0)) {
            inList = true;
            line = line.substr(line.find('(') + 1);
        }
        if (!inList) continue;
        const size_t end = line.find(')');
        std::istringstream words(line.substr(0, end));
        for (std::string w; words >> w;) packages.insert(w);
        if (end != std::string::npos) inList = false;
    }
    return packages;
}

TEST(RequiredTool, EveryPackageIsInstalledByTheBuildScript) {
    const std::set<std::string> packages = buildScriptPackages();
    ASSERT_TRUE(packages.count("xvfb")) << "build.sh's lists were not found";
    for (const testtool::tTool& t : testtool::known()) EXPECT_TRUE(packages.count(t.package)) << t.program << ": " << t.package;
}

TEST(RequiredTool, AMissingProgramNamesItsPackageAndAnUnknownOneSaysSo) {
    EXPECT_EQ(testtool::missing("/nonexistent/groff"), "missing /nonexistent/groff: install the Debian package groff-base");
    EXPECT_EQ(testtool::missing("kelmo-no-such-tool"),
              "the tests know no package for kelmo-no-such-tool (add it to tests/support/required_tool.cpp)");
    // A folder is not a program.
    EXPECT_EQ(testtool::find("/usr/bin"), "");
    EXPECT_EQ(testtool::find("/nonexistent/groff"), "");
    EXPECT_EQ(testtool::find("sh").empty(), false);
}

void needsAnAbsentGroff() { REQUIRE_TOOL("/nonexistent/groff"); }

// The CI variable set for the one check and put back after it.
class UnderCi : public testing::Test {
protected:
    void SetUp() override {
        if (const char* ci = std::getenv("CI")) before = ci, had = true;
        setenv("CI", "true", 1);
    }
    void TearDown() override {
        if (had) setenv("CI", before.c_str(), 1);
        else unsetenv("CI");
    }
    std::string before;
    bool had = false;
};

TEST_F(UnderCi, AMissingProgramFailsTheTestAndNamesThePackage) {
    ASSERT_TRUE(testtool::underCi());
    EXPECT_FATAL_FAILURE(needsAnAbsentGroff(), "missing /nonexistent/groff: install the Debian package groff-base");
}

}  // namespace
