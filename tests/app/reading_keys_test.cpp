// The reading keys through runs of the real reader on a small issue: each key
// against the old keys or buttons it stands for, and the history it leaves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "reading_issue.h"
#include "support/cases.h"

namespace {

using namespace readingtest;

// The browser window after a script that opens the editorial and goes on.
std::vector<uint8_t> browserAfter(const std::string& steps, const char* name = "a.png") {
    tReadingIssue issue;
    auto r = issue.run(std::string("wait 300\n") + openEditor + steps + pointerAway + "snap " + name + "\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    tShot shot;
    EXPECT_TRUE(shot.load(issue.file(name))) << steps;
    return regionOf(shot, browserArea);
}

struct tKeyCase : testcases::tNamedCase {
    std::string keys;       // with the new keys
    std::string reference;  // the same with the reader's own keys and buttons
    bool atStart;           // the editorial at its top is shown afterwards
};

class ReadingKeys : public testing::TestWithParam<tKeyCase> {
protected:
    static void SetUpTestSuite() {
        if (tReadingIssue().ready()) start = browserAfter("");
    }
    static std::vector<uint8_t> start;
};
std::vector<uint8_t> ReadingKeys::start;

TEST_P(ReadingKeys, ActAsTheKeysAndButtonsTheyStandFor) {
    if (!tReadingIssue().ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    const tKeyCase& c = GetParam();
    const auto withKeys = browserAfter(c.keys);
    const auto reference = browserAfter(c.reference);
    ASSERT_FALSE(withKeys.empty());
    EXPECT_TRUE(withKeys == reference);
    EXPECT_EQ(withKeys == start, c.atStart);
}

const std::string link = clickFirstLink;
const std::string back = clickBack;
const std::string forward = clickForward;

INSTANTIATE_TEST_SUITE_P(
    Table, ReadingKeys,
    testing::Values(
        tKeyCase{"End scrolls to the end", "key end\nwait 100\n", "key pgdn\nkey pgdn\nkey pgdn\nwait 100\n", false},
        tKeyCase{"Home after End scrolls to the top", "key end\nkey home\nwait 100\n", "", true},
        tKeyCase{"Home after PgDn scrolls to the top", "key pgdn\nkey home\nwait 100\n", "", true},
        tKeyCase{"Space is PgDn", "key space\nwait 100\n", "key pgdn\nwait 100\n", false},
        tKeyCase{"Shift-Space is PgUp", "key end\nkey shift-space\nwait 100\n",
                 "key pgdn\nkey pgdn\nkey pgdn\nkey pgup\nwait 100\n", false},
        tKeyCase{"Shift-Space at the top stays", "key shift-space\nwait 100\n", "", true},
        tKeyCase{"Backspace is back", link + "key backspace\nwait 100\n", link + back, true},
        tKeyCase{"Alt-Left is back", link + "key alt-left\nwait 100\n", link + back, true},
        tKeyCase{"Alt-Right is forward", link + back + "key alt-right\nwait 100\n", link + back + forward, false},
        tKeyCase{"Backspace on the first page does nothing", "key backspace\nwait 100\n", "", true},
        tKeyCase{"Alt-Right on the last page does nothing", link + "key alt-right\nwait 100\n", link, false},
        tKeyCase{"Back, then a link: forward does nothing",
                 link + "key backspace\nwait 100\n" + link + "key alt-right\nkey backspace\nwait 100\n", "", true}));

TEST(ReadingKeysOnTheMenu, DoNothing) {
    tReadingIssue issue;
    if (!issue.ready()) GTEST_SKIP() << "the build has not made the sample issue's tree";
    auto r = issue.run(std::string("wait 300\n") + pointerAway +
                       "snap before.png\n"
                       "key home\nkey end\nkey space\nkey shift-space\nkey backspace\nkey alt-left\nkey alt-right\n"
                       "wait 300\nsnap after.png\n");
    EXPECT_EQ(r.status, 0) << r.err;
    tShot before, after;
    ASSERT_TRUE(before.load(issue.file("before.png")));
    ASSERT_TRUE(after.load(issue.file("after.png")));
    EXPECT_TRUE(regionOf(before, aboveStatusLine) == regionOf(after, aboveStatusLine));
    // Nothing of a section was left to continue from.
    EXPECT_TRUE(std::filesystem::is_empty(issue.stateHome()));
}

}  // namespace
