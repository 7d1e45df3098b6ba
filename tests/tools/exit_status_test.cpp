// The editors' tools end alike: 0 when the work was done or --help or
// --version answered, 1 when the work failed, 2 for a usage error (nothing is
// written to standard output then), and every manual page says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tools as child processes and compares their exit status and output with what is
// expected. One parameterised suite takes a row per command line and checks where the usage text
// and the error message go; the other takes a tool's name and checks the help and version answers,
// then the exit statuses listed in its manual page. Both find the binary through binaryOf and skip
// a tool that is not built, except for the manual page check, which needs only the source folder.
std::string binaryOf(const std::string& tool) { return std::string(KELMO_BUILD_DIR) + "/tools/" + tool + "/" + tool; }

// A name here serves as the binary's folder and file name, the manual page's name and the test's
// suffix, so a new entry needs a page as well as a tool.
const char* const everyTool[] = {"kelmodat", "kelmosft", "kelmoart", "kelmoit", "kelmochart"};

// usageNowhere checks only that standard output is empty; what standard error holds is then left
// to errStart.
enum tUsage { usageNowhere, usageOnOut, usageOnErr };

struct tStatusCase {
    const char* tool;
    const char* what;
    std::vector<std::string> args;  // "OUT" stands for a file in the test's folder
    int status;
    tUsage usage;          // where the usage text goes
    std::string errStart;  // what standard error starts with ("" when it must be empty)
};
// GoogleTest finds this by argument-dependent lookup and prints a failing row as "kelmodat
// nothing" instead of a dump of its bytes, so it must stay in the namespace of tStatusCase.
void PrintTo(const tStatusCase& c, std::ostream* os) { *os << c.tool << " " << c.what; }

class ToolStatus : public testing::TestWithParam<tStatusCase> {};

TEST_P(ToolStatus, EndsWithTheStatusOfItsKind) {
    const tStatusCase& c = GetParam();
    const std::string binary = binaryOf(c.tool);
    if (!fs::exists(binary)) GTEST_SKIP() << c.tool << " is not built";
    process::tTempDir dir;
    std::vector<std::string> argv{binary};
    // Only an argument that is exactly "OUT" is replaced; "OUT/x" would reach the tool as it
    // stands.
    for (const std::string& a : c.args) argv.push_back(a == "OUT" ? dir.file("out") : a);
    const process::tResult r = process::run(argv);
    EXPECT_EQ(r.status, c.status) << r.err;
    // kelmoit alone writes a capital U. The std::string makes this a comparison of text; two const
    // char* would compare addresses.
    const std::string usageStart = std::string(c.tool == std::string("kelmoit") ? "Usage: " : "usage: ") + c.tool;
    if (c.usage == usageOnOut)
        EXPECT_EQ(r.out.rfind(usageStart, 0), 0u) << r.out;
    else
        EXPECT_EQ(r.out, "");
    // The usage text may follow a message, so it is looked for anywhere in standard error, whereas
    // errStart must match from the first byte.
    if (c.usage == usageOnErr) EXPECT_NE(r.err.find(usageStart), std::string::npos) << r.err;
    if (c.errStart.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
    // Holds for the status 1 rows too: a tool that fails on its input must not leave a half-made
    // output behind. It can catch something only in rows that pass "OUT".
    EXPECT_FALSE(dir.exists("out")) << "nothing is written";
}

// The rows with status 1 are well-formed command lines that name a file or folder which is not
// there; those with status 2 are wrong in themselves.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolStatus,
    testing::Values(
        tStatusCase{"kelmodat", "-h", {"-h"}, 0, usageOnOut, ""},
        tStatusCase{"kelmodat", "nothing", {}, 2, usageOnErr, "usage: kelmodat"},
        tStatusCase{"kelmodat", "an unknown command", {"frob"}, 2, usageNowhere, "kelmodat: unknown command 'frob'"},
        tStatusCase{"kelmodat", "a command without its archive", {"list"}, 2, usageOnErr, "usage: kelmodat list"},
        tStatusCase{"kelmodat", "an archive that is not there", {"list", "/nonexistent/kelmo.dat"}, 1, usageNowhere,
                    "kelmodat: /nonexistent/kelmo.dat: "},
        tStatusCase{"kelmosft", "-h", {"-h"}, 0, usageOnOut, ""},
        tStatusCase{"kelmosft", "nothing", {}, 2, usageNowhere, "kelmosft: no font file given"},
        tStatusCase{"kelmosft", "an unknown option", {"--bold"}, 2, usageNowhere, "kelmosft: unknown option --bold"},
        tStatusCase{"kelmosft", "an option without its value", {"--height"}, 2, usageNowhere,
                    "kelmosft: --height needs a value"},
        tStatusCase{"kelmosft", "a bad value", {"f.ttf", "--height", "0"}, 2, usageNowhere, "kelmosft: --height wants"},
        tStatusCase{"kelmosft", "a font that is not there",
                    {"/nonexistent/f.ttf", "--height", "11", "--face", "X", "-o", "OUT"}, 1, usageNowhere,
                    "kelmosft: cannot read the font"},
        tStatusCase{"kelmoart", "-h", {"-h"}, 0, usageOnOut, ""},
        tStatusCase{"kelmoart", "nothing", {}, 2, usageNowhere, "kelmoart: --out is required"},
        tStatusCase{"kelmoart", "an unknown option", {"--colour"}, 2, usageNowhere, "kelmoart: unknown option --colour"},
        tStatusCase{"kelmoart", "an option without its value", {"--out"}, 2, usageNowhere,
                    "kelmoart: --out needs a folder"},
        tStatusCase{"kelmoart", "an item it does not have", {"--out", "OUT", "nosuchitem"}, 2, usageNowhere,
                    "kelmoart: no item called nosuchitem"},
        tStatusCase{"kelmoart", "fonts that are not there", {"--out", "OUT", "--fonts", "/nonexistent"}, 1,
                    usageNowhere, "kelmoart: font label16.sft not found"},
        tStatusCase{"kelmoit", "-h", {"-h"}, 0, usageOnOut, ""},
        tStatusCase{"kelmoit", "nothing", {}, 2, usageOnErr, "Usage: kelmoit"},
        tStatusCase{"kelmoit", "an unknown option", {"--loud"}, 2, usageNowhere, "kelmoit: unknown option --loud"},
        tStatusCase{"kelmoit", "an option without its value", {"1", "-o"}, 2, usageNowhere,
                    "kelmoit: -o needs a file name"},
        tStatusCase{"kelmoit", "a song it does not have", {"3", "-o", "OUT"}, 2, usageNowhere, "kelmoit: no song 3"},
        tStatusCase{"kelmoit", "an output that cannot be made", {"1", "-o", "/nonexistent/x.it"}, 1, usageNowhere,
                    "kelmoit: cannot write /nonexistent/x.it"},
        tStatusCase{"kelmochart", "-h", {"-h"}, 0, usageOnOut, ""},
        tStatusCase{"kelmochart", "nothing", {}, 2, usageOnErr, "usage: kelmochart"},
        tStatusCase{"kelmochart", "an unknown option", {"--colour"}, 2, usageNowhere,
                    "kelmochart: unknown option --colour"},
        tStatusCase{"kelmochart", "an operand", {"chart"}, 2, usageNowhere, "kelmochart: unexpected argument chart"},
        tStatusCase{"kelmochart", "an option without both its values", {"--page", "in.htm"}, 2, usageNowhere,
                    "kelmochart: --page needs a template and an output"},
        tStatusCase{"kelmochart", "an archive that is not there",
                    {"--archive", "/nonexistent/a.dat", "--font", "f.sft", "--module", "1.it", "--module", "2.it",
                     "--list"},
                    1, usageNowhere, "kelmochart: cannot read /nonexistent/a.dat"}),
    [](const testing::TestParamInfo<tStatusCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and wants names unique in
        // the suite: "-h" for kelmodat becomes "kelmodat__h". Two rows of one tool therefore need
        // descriptions that still differ once their punctuation is replaced. The cast is there
        // because isalnum is undefined for a negative char.
        std::string name = std::string(info.param.tool) + "_";
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

class EveryTool : public testing::TestWithParam<const char*> {};

// --help and --version are the whole command line's answer, whatever follows
// them, and a usage text that cannot be written is a failed work.
TEST_P(EveryTool, AnswersHelpAndVersionFirstAndFailsOnAFullDisk) {
    const std::string tool = GetParam();
    const std::string binary = binaryOf(tool);
    if (!fs::exists(binary)) GTEST_SKIP() << tool << " is not built";
    // The unknown option after --help would be a usage error, status 2, if the tool read the whole
    // line before answering.
    const process::tResult help = process::run({binary, "--help", "--no-such-option"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, process::run({binary, "-h"}).out);
    const process::tResult version = process::run({binary, "--version", "--no-such-option"});
    EXPECT_EQ(version.status, 0) << version.err;
    // KELMO_VERSION must be a string literal: it is joined to its neighbours at compile time,
    // before the + applies.
    EXPECT_EQ(version.out, tool + " " KELMO_VERSION "\n");
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to write to";
    for (const char* option : {"--help", "--version"}) {
        // The shell is there only for the redirection. Binary and option arrive as $0 and $1, so a
        // path with spaces needs no escaping, and exec makes the status the tool's own. Writes to
        // /dev/full fail with "no space left", but buffered output may not meet that error until
        // it is flushed, so a tool has to check the flush as well to end with 1.
        const process::tResult full = process::run({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", binary, option});
        EXPECT_EQ(full.status, 1) << option << ": " << full.err;
    }
}

// The manual page of every tool gives the same three statuses.
TEST_P(EveryTool, ManualPageGivesTheThreeStatuses) {
    const std::string tool = GetParam();
    std::ifstream page(fs::path(KELMO_SOURCE_DIR) / "doc" / "man" / (tool + ".1"));
    ASSERT_TRUE(page) << tool << ".1";
    std::stringstream text;
    text << page.rdbuf();
    const std::string all = text.str();
    const size_t from = all.find(".SH EXIT STATUS\n");
    ASSERT_NE(from, std::string::npos);
    // The section ends at the next .SH heading, or at the end of the page when it is the last one.
    const size_t to = all.find("\n.SH ", from + 1);
    std::istringstream section(all.substr(from, to == std::string::npos ? std::string::npos : to - from));
    std::vector<std::string> statuses;
    for (std::string line; std::getline(section, line);)
        if (line.rfind(".B ", 0) == 0 && line.size() > 3 && std::isdigit(static_cast<unsigned char>(line[3])))
            statuses.push_back(line.substr(3));
    EXPECT_EQ(statuses, (std::vector<std::string>{"0", "1", "2"}));
}

// The tool's name is used unchanged as the test's suffix, so a name with a hyphen would need the
// replacement made for the rows above.
INSTANTIATE_TEST_SUITE_P(Tools, EveryTool, testing::ValuesIn(everyTool),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
