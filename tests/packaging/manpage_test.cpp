// The manual pages: they lint clean, every program has one, and each documents
// what its program says it takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "packaging/packaging_support.h"
#include "support/required_tool.h"

namespace {

namespace fs = std::filesystem;

// The tests compare the roff sources in manDir with something made apart from them: groff's
// diagnostics, a program's usage output, the README or an installed tree. programs() supplies the
// names that tie a page to its binary, rendered() turns a page into plain text, and mentions()
// searches that text. optionsIn() takes the option names from live help output, so a new option in
// a tool is demanded of its page with no change here. The tests share no mutable state and can run
// in any order.
const fs::path manDir = fs::path(KELMO_SOURCE_DIR) / "doc" / "man";

// The size of this list is also the number of .1 files that the lint test expects in manDir.
std::vector<std::string> programs() {
    std::vector<std::string> names = packaging::toolNames();
    names.insert(names.begin(), "kelmo");
    return names;
}

std::string groff() {
    const std::string g = packaging::onPath("groff");
    return g;
}

// The page as man shows it, as plain text on lines long enough never to break.
std::string rendered(const std::string& page) {
    // The 3000n line length keeps a searched phrase from being split by a line break. The letters
    // after -P go to the terminal driver and turn off colour, bold, underline and overstrike
    // sequences, which would otherwise sit between the letters of a word.
    const process::tResult r =
        process::run({groff(), "-man", "-Tascii", "-P-cbou", "-rLL=3000n", (manDir / (page + ".1")).string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Whole words only: "-o" must not be found inside "--output".
bool mentions(const std::string& text, const std::string& word) {
    // A refused hit moves the search on by one character. For "-o" in "--output, -o" the hit at 1
    // has a dash before it and is refused; the one at 10 has a space before it and the end of the
    // text after it, and counts.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
        const bool before = at > 0 && part(text[at - 1]);
        const bool after = at + word.size() < text.size() && part(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The options a usage text names: words that start with one or two dashes.
std::set<std::string> optionsIn(const std::string& help) {
    std::set<std::string> options;
    // The first group demands a separator before the dash, so the dash inside a hyphenated word
    // starts no option. Only the second group is kept: "[--out=FILE]" yields "--out".
    const std::regex option(R"((^|[\s\[|(,])(--?[A-Za-z][A-Za-z0-9-]*))");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) options.insert((*it)[2]);
    return options;
}

std::string toolBinary(const std::string& tool) { return std::string(KELMO_BUILD_DIR) + "/tools/" + tool + "/" + tool; }

TEST(ManPages, LintCleanWithGroffWarningsOn) {
    REQUIRE_TOOL("groff");
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(manDir)) {
        if (entry.path().extension() != ".1") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++pages;
        // -z drops the formatted page, so whatever is printed is a diagnostic. The output is
        // checked as well as the status because groff exits with 0 after mere warnings.
        const process::tResult r = process::run({groff(), "-ww", "-z", "-man", entry.path().string()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        const std::string mandoc = packaging::onPath("mandoc");
        // mandoc is an optional second opinion: without it on PATH the groff check stands alone.
        if (!mandoc.empty()) {
            const process::tResult m = process::run({mandoc, "-T", "lint", "-W", "warning", entry.path().string()});
            EXPECT_EQ(m.status, 0) << m.out << m.err;
        }
    }
    // Catches a page that belongs to no program, which the test below cannot see since it starts
    // from the names.
    EXPECT_EQ(pages, static_cast<int>(programs().size()));
}

TEST(ManPages, EveryProgramHasOneUnderItsName) {
    for (const std::string& name : programs()) {
        SCOPED_TRACE(name);
        const std::string text = packaging::slurp(manDir / (name + ".1"));
        ASSERT_FALSE(text.empty()) << "no doc/man/" << name << ".1";
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // rfind from position 0 tests the very start of the page: kelmodat needs ".TH KELMODAT 1
        // ".
        EXPECT_EQ(text.rfind(".TH " + upper + " 1 ", 0), 0u) << "the page starts with its .TH line";
        EXPECT_NE(text.find(".SH NAME\n" + name + " \\- "), std::string::npos);
        for (const char* section : {".SH SYNOPSIS", ".SH DESCRIPTION", ".SH EXIT STATUS", ".SH EXAMPLES"})
            EXPECT_NE(text.find(section), std::string::npos) << section;
    }
}

// Every option that a tool's --help names is in its page, and for kelmodat
// every subcommand with the options of its own --help.
TEST(ManPages, ToolPagesDocumentEveryOptionTheirHelpNames) {
    REQUIRE_TOOL("groff");
    for (const std::string& tool : packaging::toolNames()) {
        SCOPED_TRACE(tool);
        const process::tResult help = process::run({toolBinary(tool), "--help"});
        ASSERT_EQ(help.status, 0) << help.err;
        const std::string page = rendered(tool);
        std::set<std::string> options = optionsIn(help.out);
        EXPECT_FALSE(options.empty());
        if (tool == "kelmodat") {
            const size_t start = help.out.find("Commands:\n");
            ASSERT_NE(start, std::string::npos);
            // A row is indented by exactly two spaces. Deeper continuation lines do not match,
            // because the third character must already be a letter.
            const std::regex row(R"(\n  ([a-z]+) )");
            const std::string table = help.out.substr(start);
            int commands = 0;
            for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) {
                const std::string command = (*it)[1];
                ++commands;
                EXPECT_NE(page.find("kelmodat " + command + " "), std::string::npos) << "no synopsis of " << command;
                // A subcommand's options come from its own help, so they are checked here and not
                // added to the tool's set.
                const process::tResult sub = process::run({toolBinary(tool), command, "--help"});
                EXPECT_EQ(sub.status, 0) << command << ": " << sub.err;
                for (const std::string& o : optionsIn(sub.out))
                    if (o != "--help") EXPECT_TRUE(mentions(page, o)) << command << " " << o;
            }
            // A lower bound, so that a changed table layout which matches no row cannot pass by
            // checking nothing.
            EXPECT_GE(commands, 6);
        }
        for (const std::string& o : options) EXPECT_TRUE(mentions(page, o)) << o;
    }
}

// The reader's page: every switch of its usage text, the headless variables
// of the README, the files, the exit statuses and the keys.
TEST(ManPages, TheReaderPageDocumentsSwitchesVariablesFilesStatusesAndKeys) {
    REQUIRE_TOOL("groff");
    const std::string page = rendered("kelmo");
    const process::tResult usage = process::run({KELMO_BINARY, "/?"});
    ASSERT_EQ(usage.status, 0);
    const std::regex switchLine(R"(\n   (/[a-z0-9]+) )");
    // The pattern takes lower-case letters and digits only, so /? and /H never count among the
    // five and are looked for by hand below.
    int switches = 0;
    for (std::sregex_iterator it(usage.out.begin(), usage.out.end(), switchLine), end; it != end; ++it, ++switches)
        EXPECT_TRUE(mentions(page, (*it)[1])) << (*it)[1];
    EXPECT_EQ(switches, 5);
    for (const char* s : {"/?", "/H"}) EXPECT_NE(page.find(s), std::string::npos) << s;

    const std::string readme = packaging::slurp(fs::path(KELMO_SOURCE_DIR) / "README.md");
    const std::regex variable(R"(KELMO_[A-Z_]+|IMSSETUP)");
    std::set<std::string> variables;
    for (std::sregex_iterator it(readme.begin(), readme.end(), variable), end; it != end; ++it) variables.insert((*it)[0]);
    EXPECT_GE(variables.size(), 5u);
    for (const std::string& v : variables) EXPECT_TRUE(mentions(page, v)) << v;

    // The headings stand alone on their lines. The slices rely on the page's order, FILES before
    // EXIT STATUS before EXAMPLES, since each length is a difference of positions.
    const size_t files = page.find("\nFILES\n"), status = page.find("\nEXIT STATUS\n");
    ASSERT_NE(files, std::string::npos);
    ASSERT_NE(status, std::string::npos);
    const std::string filesPart = page.substr(files, status - files);
    for (const char* f : {"kelmo.dat", "kelmo#1.it", "kelmo#2.it", "kelmo.log"})
        EXPECT_NE(filesPart.find(f), std::string::npos) << f;
    const std::string statusPart = page.substr(status, page.find("\nEXAMPLES\n") - status);
    // The line break, the indent and the closing space pin the whole number: "2" is not satisfied
    // by the line for 255.
    for (const char* code : {"0", "1", "2", "3", "255"})
        EXPECT_NE(statusPart.find(std::string("\n       ") + code + " "), std::string::npos) << "status " << code;

    // Whole words matter here: "Up" is not found in "PgUp", nor "N" inside another word.
    for (const char* key : {"Up", "Down", "PgUp", "PgDn", "wheel", "Right mouse button", "Alt-X", "Alt-Enter", "F11",
                            "PrintScreen", "F12", "N"})
        EXPECT_TRUE(mentions(page, key)) << key;
}

// What cmake --install puts in share/man/man1 is the source page, compressed.
TEST(ManPages, InstalledCompressedAsWritten) {
    REQUIRE_TOOL("gzip");
    const std::string gzip = packaging::onPath("gzip");
    const packaging::tInstall install;
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    for (const std::string& name : programs()) {
        SCOPED_TRACE(name);
        const process::tResult r = process::run({gzip, "-dc", install.at("share/man/man1/" + name + ".1.gz")});
        EXPECT_EQ(r.status, 0) << r.err;
        // Compared unpacked, since compressed bytes also depend on gzip's settings. A plain ==
        // keeps a failure from printing two whole pages.
        EXPECT_TRUE(r.out == packaging::slurp(manDir / (name + ".1")));
    }
}

}  // namespace
