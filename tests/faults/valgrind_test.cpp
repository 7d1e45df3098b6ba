// The reader under valgrind's memcheck through every screen of the issue with
// the music on and written out: no error, and nothing definitely or
// indirectly lost. Skipped where valgrind is missing and in the address
// sanitizer's build, which valgrind cannot run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

#include "faults/test_issue.h"
#include "platform/address_sanitizer.h"
#include "support/process.h"
#include "support/required_tool.h"

namespace faults {
namespace {

#ifdef KELMO_ASAN
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The count in "definitely lost: N bytes", or -1 when the line is missing.
long lost(const std::string& log, const char* kind) {
    std::smatch m;
    const std::regex line(std::string(kind) + " lost: ([0-9,]+) bytes");
    if (!std::regex_search(log, m, line)) return log.find("All heap blocks were freed") != std::string::npos ? 0 : -1;
    std::string digits = m[1];
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::stol(digits);
}

TEST(Memcheck, EveryScreenWithTheMusicOnHasNoErrorAndLosesNothing) {
    if (sanitized) GTEST_SKIP() << "valgrind does not run the sanitizer's build";
    REQUIRE_TOOL("valgrind");
    const std::string valgrind = testtool::find("valgrind");
    process::tTempDir dir;
    const tIssue issue = tIssue::standard();
    if (issue.module1.empty()) GTEST_SKIP() << "the build made no modules";
    issue.writeTo(dir);
    // The tour, short: both modules played into the music file.
    dir.write("script.txt", tourScript());
    tJob j;
    j.argv = {valgrind, "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=definite,indirect",
              "--errors-for-leak-kinds=definite,indirect", "--log-file=" + dir.file("memcheck.txt"), readerPath()};
    j.cwd = dir.path();
    j.env = {{"KELMO_PLATFORM", "headless"},
             {"KELMO_SCRIPT", dir.file("script.txt")},
             {"KELMO_AUDIO_OUT", dir.file("m.wav")}};
    j.timeoutMs = 240000;
    const tResult o = runOne(j);
    const std::string log = dir.read("memcheck.txt");
    ASSERT_NE(o.status, 124) << "the run under valgrind hung";
    EXPECT_EQ(o.status, 0) << log;
    EXPECT_EQ(o.out, "\nThank you for reading Kelmo...\n");
    EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
    EXPECT_EQ(lost(log, "definitely"), 0) << log;
    EXPECT_EQ(lost(log, "indirectly"), 0) << log;
    // The music played: the file holds more than silence.
    const std::vector<int16_t> samples = wavSamples(dir.file("m.wav"));
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }));
}

}  // namespace
}  // namespace faults
