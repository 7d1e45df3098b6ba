// Continue reading: a run that ends in a section leaves its state, and C in
// the next run shows the same page at the same place; damaged, foreign and
// stale state files are ignored, and a folder that cannot be written is
// passed over with one line on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "app/continuestate.h"
#include "reading_issue.h"
#include "support/cases.h"

namespace {

using namespace readingtest;

// Runs the reader twice or more over a small issue and compares snapshots to see whether C brings
// back the page that was left. The first run, or the test itself, puts a state file where
// statePath expects it; the next run presses C and takes a picture. Equal regions mean the same
// page at the same scroll, or, for a state that must be ignored, that nothing opened. Further
// tests move the state folder through the environment. Where the sample issue could not be built
// the tests skip themselves.
const std::string start = "wait 300\n";

// The issue's state file, as the reader names it.
std::string statePath(const tReadingIssue& issue) {
    // The name is worked out from the archive's content with the reader's own functions, so it
    // follows any change to them.
    uint64_t hash = 0;
    EXPECT_TRUE(hashFile(issue.file("kelmo.dat").c_str(), hash));
    return issue.stateHome() + "/kelmo/" + stateFileName(hash);
}

std::string issueHash(const tReadingIssue& issue) {
    const std::string name = std::filesystem::path(statePath(issue)).filename().string();
    return name.substr(6, 16);  // "issue-" and 16 hex digits
}

tShot shotOf(const tReadingIssue& issue, const char* name) {
    tShot shot;
    EXPECT_TRUE(shot.load(issue.file(name))) << name;
    return shot;
}

void expectCleanEnd(const process::tResult& r) {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(platformtest::endsWith(r.out, platformtest::farewell)) << r.out;
    EXPECT_EQ(r.out.find("Fatal"), std::string::npos) << r.out;
}

TEST(ContinueReading, ShowsTheSamePageAtTheSamePlace) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    // Following the link and scrolling down leaves the first page and its top, so a matching
    // picture later needs the history and the scroll, not just the section.
    auto first = issue.run(start + openEditor + "snap top.png\n" + clickFirstLink + "key pgdn\nkey down\nwait 100\n" +
                           pointerAway + "snap left.png\n");
    expectCleanEnd(first);
    ASSERT_TRUE(std::filesystem::exists(statePath(issue)));
    // Nothing is left under a temporary name.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(issue.stateHome() + "/kelmo")) ++files, (void)e;
    EXPECT_EQ(files, 1);

    auto second = issue.run(start + pointerAway + "snap menu.png\nkey c\nwait 300\n" + pointerAway +
                            "snap continued.png\nkey backspace\nwait 200\nsnap back.png\n");
    expectCleanEnd(second);
    const auto left = regionOf(shotOf(issue, "left.png"), browserArea);
    EXPECT_TRUE(regionOf(shotOf(issue, "continued.png"), browserArea) == left);
    // Guards the comparison above: if the menu looked the same as the page, a C that did nothing
    // would pass.
    EXPECT_FALSE(regionOf(shotOf(issue, "menu.png"), browserArea) == left);
    // The history came back too: back leads to the editorial's top.
    const auto top = regionOf(shotOf(issue, "top.png"), browserArea);
    EXPECT_TRUE(regionOf(shotOf(issue, "back.png"), browserArea) == top);
}

TEST(ContinueReading, LastSectionClosedDuringTheRunIsKept) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    // The section is closed with the right button; the run ends on the menu.
    expectCleanEnd(issue.run(start + openEditor + "key end\nwait 100\n" + pointerAway + "snap end.png\n" +
                             "click right\nwait 200\n"));
    // Upper case here and lower case in the test above, so both forms of the key are covered.
    expectCleanEnd(issue.run(start + "key C\nwait 300\n" + pointerAway + "snap continued.png\n"));
    EXPECT_TRUE(regionOf(shotOf(issue, "continued.png"), browserArea) == regionOf(shotOf(issue, "end.png"), browserArea));
}

struct tStateCase : testcases::tNamedCase {
    std::string text;  // HASH stands for the issue's own hash
    bool opens;        // a sound state: C opens the section
};

// Builds a complete state in which one part can be spoiled at a time. The pages must bring their
// own line ends, which lets a case cut the last one short.
std::string state(const std::string& issue, const std::string& section, const std::string& index,
                  const std::string& pages) {
    return "kelmo reading state 1\nissue " + issue + "\nsection " + section + "\nindex " + index +
           "\nscroll 48\n" + pages;
}
const std::string editorPage = "page ARTICLES\\editor.htm\n";

class ContinueState : public testing::TestWithParam<tStateCase> {};

TEST_P(ContinueState, IsUsedOnlyWhenSound) {
    const tStateCase& c = GetParam();
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    std::filesystem::create_directories(issue.stateHome() + "/kelmo");
    std::string text = c.text;
    // Ends because the replacement is made of lower case hex digits and so can't contain HASH
    // again.
    for (size_t at; (at = text.find("HASH")) != std::string::npos;) text.replace(at, 4, issueHash(issue));
    {
        // Binary keeps the line ends and the zero byte as the case gives them, and the enclosing
        // block closes the file before the reader starts.
        std::ofstream out(statePath(issue), std::ios::binary);
        out << text;
    }
    auto r = issue.run(start + pointerAway + "snap before.png\nkey c\nwait 300\n" + pointerAway + "snap after.png\n");
    expectCleanEnd(r);
    // Equal pictures mean C did nothing. The status line is left out, so a change there doesn't
    // count as a section opening.
    const bool same = regionOf(shotOf(issue, "before.png"), aboveStatusLine) ==
                      regionOf(shotOf(issue, "after.png"), aboveStatusLine);
    EXPECT_EQ(!same, c.opens);
}

// The index counts from 0, so 1 with a single page is already past the end. The zero byte case
// passes its length, 22 for the first line and 12 for the second, because a plain literal would
// end at the zero. The huge scroll doesn't fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, ContinueState,
    testing::Values(
        tStateCase{"sound", state("HASH", "editor", "0", editorPage), true},
        tStateCase{"sound, written on Windows", "kelmo reading state 1\r\nissue HASH\r\nsection editor\r\nindex 0\r\n"
                                                "scroll 0\r\npage ARTICLES\\editor.htm\r\n", true},
        tStateCase{"empty", "", false},
        tStateCase{"not a state", "hello\n", false},
        tStateCase{"cut short", state("HASH", "editor", "0", "page ARTICLES\\edi"), false},
        tStateCase{"with a zero byte", std::string("kelmo reading state 1\nissue HASH\0\n", 34) + "section editor\n", false},
        tStateCase{"of another issue", state("0123456789abcdef", "editor", "0", editorPage), false},
        tStateCase{"naming a page the archive lacks", state("HASH", "editor", "1", editorPage + "page ARTICLES\\gone.htm\n"),
                   false},
        tStateCase{"naming a page the archive lacks behind the shown one",
                   state("HASH", "editor", "0", editorPage + "page ARTICLES\\gone.htm\n"), false},
        tStateCase{"index past the history", state("HASH", "editor", "1", editorPage), false},
        tStateCase{"negative index", state("HASH", "editor", "-1", editorPage), false},
        tStateCase{"unknown section", state("HASH", "news", "0", editorPage), false},
        tStateCase{"no page", state("HASH", "editor", "0", ""), false},
        tStateCase{"huge scroll", "kelmo reading state 1\nissue HASH\nsection editor\nindex 0\nscroll 99999999999\n" +
                                      editorPage, false}));

TEST(ContinueReading, AnotherIssueNeverInheritsTheState) {
    tReadingIssue first;
    if (!first.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    expectCleanEnd(first.run(start + openEditor + "key end\nwait 100\n"));
    ASSERT_TRUE(std::filesystem::exists(statePath(first)));
    // Another issue (one page differs) reads from the same folder.
    auto pages = defaultPages();
    // One more line changes the archive and with it the hash, so the second issue looks for a
    // state file of another name.
    pages["ARTICLES\\article.#00"] += "one more line<br>\n";
    tReadingIssue second(pages);
    auto r = second.run(start + pointerAway + "snap before.png\nkey c\nwait 300\n" + pointerAway + "snap after.png\n",
                        {{"XDG_STATE_HOME", first.stateHome()}});
    expectCleanEnd(r);
    EXPECT_TRUE(regionOf(shotOf(second, "before.png"), aboveStatusLine) ==
                regionOf(shotOf(second, "after.png"), aboveStatusLine));
}

TEST(ContinueReading, FolderThatCannotBeWrittenChangesNothingElse) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    issue.write("blocker", "a file where the folder would go\n");
    const std::string script = start + openEditor + "key pgdn\nwait 100\n" + pointerAway + "snap a.png\n";
    auto blocked = issue.run(script, {{"XDG_STATE_HOME", issue.file("blocker")}});
    expectCleanEnd(blocked);
    // Said in one line, and nothing else changes.
    EXPECT_EQ(blocked.err, "kelmo: no reading position saved in " + issue.file("blocker") + "/kelmo: Not a directory\n");
    EXPECT_FALSE(issue.exists("kelmo.log"));
    const auto shot = regionOf(shotOf(issue, "a.png"), aboveStatusLine);
    auto normal = issue.run(script);
    expectCleanEnd(normal);
    EXPECT_EQ(blocked.out, normal.out);
    EXPECT_TRUE(regionOf(shotOf(issue, "a.png"), aboveStatusLine) == shot);
    EXPECT_TRUE(std::filesystem::exists(statePath(issue)));
}

TEST(ContinueReading, WithoutXdgStateHomeUsesTheHomeFolder) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    const std::string home = issue.file("home");
    std::filesystem::create_directory(home);
    // An empty XDG_STATE_HOME counts as not set. The home folder starts out empty, so the reader
    // has to create .local/state/kelmo itself.
    expectCleanEnd(issue.run(start + openEditor, {{"XDG_STATE_HOME", ""}, {"HOME", home}}));
    uint64_t hash = 0;
    ASSERT_TRUE(hashFile(issue.file("kelmo.dat").c_str(), hash));
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/state/kelmo/" + stateFileName(hash)));
}

}  // namespace

namespace {

using namespace readingtest;

// The status text's part of the status line (the timer and the clock, which
// move, stay out), and how far right its white letters reach.
constexpr tArea statusText{0, 576, 590, 599};
int textReach(const tShot& shot) {
    int reach = -1;
    for (int y = statusText.top; y <= statusText.bottom; ++y)
        for (int x = statusText.left; x <= statusText.right; ++x) {
            const uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) reach = std::max(reach, x);
        }
    return reach;
}

// Nothing saved: C says so on the status line for two seconds, then "Ready"
// is back; the screen above is left alone.
TEST(ContinueReading, NothingToContinueIsShownForTwoSeconds) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    auto r = issue.run(start + pointerAway + "snap before.png\nkey c\nwait 300\nsnap during.png\nwait 1500\n"
                       "snap still.png\nwait 700\nsnap after.png\n");
    expectCleanEnd(r);
    const tShot before = shotOf(issue, "before.png"), during = shotOf(issue, "during.png"),
                still = shotOf(issue, "still.png"), after = shotOf(issue, "after.png");
    // "Ready" is short; "Nothing to continue" reaches more than twice as far.
    ASSERT_GT(textReach(before), 10);
    EXPECT_GT(textReach(during), 2 * textReach(before));
    EXPECT_EQ(regionOf(still, statusText), regionOf(during, statusText));
    EXPECT_EQ(regionOf(after, statusText), regionOf(before, statusText));
    EXPECT_EQ(regionOf(during, aboveStatusLine), regionOf(before, aboveStatusLine));
}

}  // namespace
