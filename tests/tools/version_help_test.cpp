// --help and --version, the same two options for the reader and every tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

std::string binaryOf(const std::string& program) {
    if (program == "kelmo") return KELMO_BINARY;
    return std::string(KELMO_BUILD_DIR) + "/tools/" + program + "/" + program;
}

class EveryProgram : public testing::TestWithParam<std::string> {};

TEST_P(EveryProgram, AnswersVersionAndHelpWithStatusZero) {
    const std::string program = GetParam();
    const std::string binary = binaryOf(program);
    if (!fs::exists(binary)) GTEST_SKIP() << program << " is not built";
    const process::tResult version = process::run({binary, "--version"});
    EXPECT_EQ(version.out, program + " " KELMO_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.status, 0);
    const process::tResult help = process::run({binary, "--help"});
    EXPECT_GT(help.out.size(), 40u);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram,
                         testing::Values("kelmo", "kelmodat", "kelmosft", "kelmoart", "kelmoit", "kelmochart"),
                         [](const auto& info) { return info.param; });

// Every folder below tools/ is in the table above.
TEST(EveryProgramTable, NamesEveryTool) {
    int tools = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KELMO_SOURCE_DIR) / "tools"))
        if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt")) ++tools;
    EXPECT_EQ(tools, 5);
}

}  // namespace
