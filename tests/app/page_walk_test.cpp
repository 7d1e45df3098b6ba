// The member index and what find builds on it: a page opened from the record
// the index found is the page the walk from the first record opens, a search
// stops between pages when asked to, and a hit's section by the sections' own
// walks; in this process over small archives made here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/pagesearch.h"
#include "app/pagewalk.h"
#include "archive/archive.h"
#include "archive/lzw_reference.h"
#include "html/htmldocument.h"
#include "core/collection.h"
#include "reading_issue.h"
#include "support/fixtures.h"

namespace {

using fixture::tMember;

std::string readAll(cArchiveStream& s) {
    std::string out(s.getSize(), '\0');
    if (!out.empty()) s.read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

std::string record(uint8_t type, uint32_t length, const std::string& body) {
    std::string r;
    fixture::put8(r, type);
    fixture::put32(r, length);
    return r + body;
}

struct tIndexCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> inside;   // names the index holds (asked for in other cases too)
    std::vector<std::string> outside;  // names it does not
};
void PrintTo(const tIndexCase& c, std::ostream* os) { *os << c.label; }

class MemberIndex : public testing::TestWithParam<tIndexCase> {};

TEST_P(MemberIndex, OpensWhatTheWalkOpens) {
    const tIndexCase& c = GetParam();
    fixture::tArchive archive(c.bytes);
    tMemberIndex index;
    index.build();
    for (const std::string& name : c.outside) EXPECT_FALSE(index.has(name.c_str())) << name;
    for (const std::string& name : c.inside) {
        ASSERT_TRUE(index.has(name.c_str())) << name;
        uint32_t start = 0;
        ASSERT_TRUE(index.recordOf(name.c_str(), start)) << name;
        cArchiveStream walked(name.c_str());
        cArchiveStream direct(name.c_str(), cArchiveStream::tAtRecord{start});
        EXPECT_EQ(readAll(direct), readAll(walked)) << name;
    }
}

const std::string other = record(7, 3, "xyz");

INSTANTIATE_TEST_SUITE_P(
    Table, MemberIndex,
    testing::Values(
        tIndexCase{"plain members", fixture::archive({{"A", "first"}, {"B", "second"}}), {"A", "b"}, {"C"}},
        tIndexCase{"the first record of a name wins, whatever the case",
                   fixture::archive({{"pages\\Page.htm", "one"}, {"PAGES\\PAGE.HTM", "two"}, {"Pages\\page.HTM", "3"}}),
                   {"PAGES\\PAGE.HTM", "pages\\page.htm", "Pages\\Page.Htm"}, {"PAGES\\PAGE"}},
        tIndexCase{"records of other types are passed by",
                   other + fixture::member({"X", "x"}) + other + fixture::member({"x", "later"}), {"X"}, {"Y"}},
        tIndexCase{"LZW members", fixture::archive({{"Z", reference::encode("a page of text, a page of text"), amLzw,
                                                     30}, {"z", "stored"}}),
                   {"z"}, {}},
        tIndexCase{"a damaged first record hides the good one",
                   fixture::member({"Y", "y"}) + fixture::member({"GOOD", "tiny", amStored, 99}) + fixture::member({"GOOD", "fine"}),
                   {"Y"}, {"GOOD", "good"}},
        tIndexCase{"only letters a-z are upper-cased",
                   fixture::archive({{"caf\xE9", "small"}, {"CAF\xC9", "capital"}}), {"CAF\xE9", "caf\xC9"}, {"CAFE"}}));

TEST(MemberIndex, RecordOfAnotherNameIsOpenedByTheWalk) {
    fixture::tArchive archive(fixture::archive({{"A", "first"}, {"B", "second"}}));
    tMemberIndex index;
    index.build();
    uint32_t startOfA = 0, startOfB = 0;
    ASSERT_TRUE(index.recordOf("A", startOfA));
    ASSERT_TRUE(index.recordOf("B", startOfB));
    EXPECT_NE(startOfA, startOfB);
    // Another member's record, the middle of a record, beyond the file.
    for (uint32_t wrong : {startOfA, startOfB + 3, 0xFFFFFFF0u}) {
        cArchiveStream b("B", cArchiveStream::tAtRecord{wrong});
        EXPECT_EQ(readAll(b), "second") << wrong;
    }
}

// ---- the search over pages with names of both cases ----

std::vector<tMember> membersOf(const std::map<std::string, std::string>& pages) {
    std::vector<tMember> members;
    for (const auto& [name, text] : pages) members.push_back({name, text});
    return members;
}

struct tDuplicateCase {
    std::string query;
    std::vector<std::string> pages;  // the hits' pages, in order
};
void PrintTo(const tDuplicateCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class SearchByIndex : public testing::TestWithParam<tDuplicateCase> {};

TEST_P(SearchByIndex, ReadsThePagesTheWalkOpens) {
    const tDuplicateCase& c = GetParam();
    auto pages = readingtest::defaultPages();
    pages.erase("ARTICLES\\article.#01");
    std::vector<tMember> members = membersOf(pages);
    // The editorial links to "article.#01": its first record is in lower
    // case, and later records of the name (either case) are never read.
    members.insert(members.begin(), {"articles\\ARTICLE.#01", "<title>First</title>\nthe first record<br>\n"});
    members.push_back({"ARTICLES\\article.#01", "<title>Later</title>\nthe later record<br>\n"});
    members.push_back({"ARTICLES\\EDITOR.HTM", "the later editorial<br>\n"});
    fixture::tArchive archive(members);
    const tFindResult result = searchIssue(c.query);
    std::vector<std::string> found;
    for (const tFindHit& hit : result.hits) found.push_back(hit.page);
    EXPECT_EQ(found, c.pages);
    // Each page read is the page the walk from the first record opens.
    for (const auto& [name, links] : result.links) {
        cHtmlDocument* walked = new cHtmlDocument(name.c_str());
        cHtmlDocument* direct = result.members.openPage(name.c_str());
        ASSERT_NE(direct, nullptr) << name;
        EXPECT_EQ(direct->lines->count, walked->lines->count) << name;
        EXPECT_STREQ(direct->title ? direct->title : "", walked->title ? walked->title : "") << name;
        destroy(direct);
        destroy(walked);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SearchByIndex,
                         testing::Values(tDuplicateCase{"first record", {"ARTICLES\\article.#01"}},
                                         tDuplicateCase{"later record", {}}, tDuplicateCase{"later editorial", {}},
                                         tDuplicateCase{"needle", {"ARTICLES\\editor.htm"}}));

// ---- Esc between pages ----

struct tStopCase {
    const char* query;
    int askedBeforeStop;  // how many times stop answers false first; -1: never true
    size_t hits;
    bool stopped;
};
void PrintTo(const tStopCase& c, std::ostream* os) { *os << '"' << c.query << "\" " << c.askedBeforeStop; }

class SearchStop : public testing::TestWithParam<tStopCase> {};

TEST_P(SearchStop, EndsWithTheHitsSoFar) {
    const tStopCase& c = GetParam();
    fixture::tArchive archive(membersOf(readingtest::defaultPages()));
    int asked = 0;
    const tFindResult result = searchIssue(c.query, maxFindHits, [&] { return c.askedBeforeStop >= 0 && asked++ >= c.askedBeforeStop; });
    EXPECT_EQ(result.hits.size(), c.hits);
    EXPECT_EQ(result.stopped, c.stopped);
}

// The pages in the walk's order: editor.htm (the needle, "line 1" on 11
// lines), blank2.htm, article.#00, articles.htm, iview.#00 ("talk" on 3
// lines), iviews.htm (one more "Talk"), chartz.htm, blank.htm, article.#01.
INSTANTIATE_TEST_SUITE_P(Table, SearchStop,
                         testing::Values(tStopCase{"needle", 0, 1, true}, tStopCase{"talk", 0, 0, true},
                                         tStopCase{"talk", 3, 0, true}, tStopCase{"talk", 4, 3, true},
                                         tStopCase{"talk", -1, 4, false}, tStopCase{"line 1", 0, 11, true},
                                         tStopCase{"line 1", -1, 24, false},
                                         // Asked between pages only: never after the last.
                                         tStopCase{"line 1", 8, 24, false}));

// ---- the section a hit opens in ----

// editor: blank2.htm, editor.htm -> article.#04, ed2.htm
// articles: articles.htm -> article.#00, article.#04
// iviews: iviews.htm, iview.#00 -> shared.htm
// chartz: blank.htm, chartz.htm -> shared.htm, only.htm -> deep.htm
// hidden.htm: no section reaches it.
std::map<std::string, std::string> sectionIssue() {
    std::map<std::string, std::string> pages;
    pages["ARTICLES\\blank2.htm"] = "<a href=\"editor.htm\">Editorial</a><br>\n";
    pages["ARTICLES\\editor.htm"] = "<a href=\"article.#04\">Four</a> <a href=\"ed2.htm\">More</a><br>\n";
    pages["ARTICLES\\ed2.htm"] = "the second editorial<br>\n";
    pages["ARTICLES\\articles.htm"] = "<a href=\"article.#00\">First</a> <a href=\"ARTICLE.#04\">Four</a><br>\n";
    pages["ARTICLES\\article.#00"] = "the first article<br>\n";
    pages["ARTICLES\\article.#04"] = "the fourth article<br>\n";
    pages["ARTICLES\\iviews.htm"] = "<a href=\"iview.#00\">Talk</a><br>\n";
    pages["ARTICLES\\iview.#00"] = "<a href=\"shared.htm\">Shared</a><br>\n";
    pages["ARTICLES\\shared.htm"] = "a shared page<br>\n";
    pages["ARTICLES\\blank.htm"] = "<br>\n";
    pages["ARTICLES\\chartz.htm"] = "<a href=\"shared.htm\">Shared</a> <a href=\"only.htm\">Only</a><br>\n";
    pages["ARTICLES\\only.htm"] = "<a href=\"deep.htm\">Deep</a><br>\n";
    pages["ARTICLES\\deep.htm"] = "deep in the charts<br>\n";
    pages["ARTICLES\\hidden.htm"] = "nobody links here<br>\n";
    return pages;
}

struct tSectionCase {
    const char* page;
    uint16_t open;  // 0: the main menu
    uint16_t section;
};
void PrintTo(const tSectionCase& c, std::ostream* os) { *os << c.page << " from " << c.open; }

class HitSection : public testing::TestWithParam<tSectionCase> {};

TEST_P(HitSection, IsTheOpenSectionOrTheFirstWhoseWalkReachesIt) {
    const tSectionCase& c = GetParam();
    fixture::tArchive archive(membersOf(sectionIssue()));
    // With no page read yet, and with the links of a search that read every page.
    tMemberIndex members;
    members.build();
    tPageLinks none;
    EXPECT_EQ(sectionOfPage(members, none, c.page, c.open), c.section) << "no links known";
    tFindResult all = searchIssue("nothing like this");
    ASSERT_FALSE(all.links.empty());
    EXPECT_EQ(sectionOfPage(all.members, all.links, c.page, c.open), c.section) << "after a search";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitSection,
    testing::Values(tSectionCase{"ARTICLES\\article.#04", 0, cmEditor},
                    tSectionCase{"ARTICLES\\article.#04", cmArticles, cmArticles},
                    tSectionCase{"articles\\ARTICLE.#04", cmArticles, cmArticles},
                    tSectionCase{"ARTICLES\\article.#04", cmChartz, cmEditor},
                    tSectionCase{"ARTICLES\\article.#04", cmEditor, cmEditor},
                    tSectionCase{"ARTICLES\\article.#00", cmEditor, cmArticles},
                    tSectionCase{"ARTICLES\\ed2.htm", cmArticles, cmEditor},
                    tSectionCase{"ARTICLES\\shared.htm", 0, cmIviews},
                    tSectionCase{"ARTICLES\\shared.htm", cmEditor, cmIviews},
                    tSectionCase{"ARTICLES\\shared.htm", cmChartz, cmChartz},
                    tSectionCase{"ARTICLES\\deep.htm", cmIviews, cmChartz},
                    // A section's own pages.
                    tSectionCase{"ARTICLES\\blank.htm", cmEditor, cmChartz},
                    tSectionCase{"ARTICLES\\editor.htm", cmArticles, cmEditor},
                    // Reached by no section, or not in the archive.
                    tSectionCase{"ARTICLES\\hidden.htm", cmEditor, 0},
                    tSectionCase{"ARTICLES\\gone.htm", 0, 0}));

}  // namespace
