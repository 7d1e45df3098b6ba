// Member names from an archive reach the terminal with their controls
// escaped, in every command that prints them: list, verify, extract.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/process.h"

#ifdef KELMODAT_BINARY

namespace {

// C0 controls, BEL, the 8-bit CSI and OSC, and the same two in UTF-8.
const std::string hostile = "A\x1b]0;owned\x07\x9b" "2J\x9d\xc2\x9b\xc2\x9d.htm";
const std::string hostileShown = "A\\x1b]0;owned\\x07\\x9b2J\\x9d\\xc2\\x9b\\xc2\\x9d.htm";
// One that is a safe file name: no C0 control, only C1 ones.
const std::string eightBit = "B\x9b" "2J\xc2\x9d.htm";
const std::string eightBitShown = "B\\x9b2J\\xc2\\x9d.htm";

void expectNoTerminalControls(const std::string& text) {
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && (c < 0x7F || c > 0x9F))) << int(c);
}

struct tCommand {
    const char* label;
    std::vector<std::string> args;  // after the archive's path; "OUT" is a folder
    std::string shown;              // what must be printed
};
void PrintTo(const tCommand& c, std::ostream* os) { *os << c.label; }

class KelmodatNames : public ::testing::TestWithParam<tCommand> {};

TEST_P(KelmodatNames, ArePrintedWithTheirControlsEscaped) {
    process::tTempDir t;
    // Each name twice: the second record is one verify warns about.
    t.write("kelmo.dat", fixture::archive({{hostile, "x"}, {eightBit, "y"}, {hostile, "z"}, {eightBit, "w"}}));
    std::filesystem::create_directory(t.file("out"));
    std::vector<std::string> argv = {KELMODAT_BINARY};
    argv.push_back(GetParam().args[0]);
    argv.push_back(t.file("kelmo.dat"));
    for (size_t i = 1; i < GetParam().args.size(); ++i)
        argv.push_back(GetParam().args[i] == "OUT" ? t.file("out") : GetParam().args[i]);
    const process::tResult r = process::run(argv);
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(GetParam().shown), std::string::npos) << all;
    expectNoTerminalControls(r.out);
    expectNoTerminalControls(r.err);
}

INSTANTIATE_TEST_SUITE_P(
    Kelmodat, KelmodatNames,
    ::testing::Values(tCommand{"list", {"list"}, hostileShown}, tCommand{"list, 8-bit", {"list"}, eightBitShown},
                      tCommand{"verify", {"verify"}, "warning: " + hostileShown + ": a second record of this name"},
                      tCommand{"verify, 8-bit", {"verify"}, "warning: " + eightBitShown + ": a second record"},
                      tCommand{"extract refusing", {"extract", "-C", "OUT"}, "refusing to extract \"" + hostileShown},
                      tCommand{"extract, a name asked for", {"extract", "-C", "OUT", "no\x1b[2J\x9bmember"},
                               "no member no\\x1b[2J\\x9bmember"},
                      tCommand{"cat, a name asked for", {"cat", "\x9d" "0;x\x07"}, "no member \\x9d0;x\\x07"}));

}  // namespace

#endif
