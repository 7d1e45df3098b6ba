// Finding words in every page reachable from the sections, in this process
// over a small archive of pages.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/pagesearch.h"
#include "reading_issue.h"
#include "support/fixtures.h"

namespace {

using readingtest::defaultPages;

std::vector<fixture::tMember> searchPages() {
    auto pages = defaultPages();
    // A link to a member the archive lacks is passed by; a page no section
    // reaches is never searched.
    pages["ARTICLES\\blank.htm"] = "<a href=\"gone.htm\">Gone</a> <a href=\"long.htm\">Long</a><br>\n";
    pages["ARTICLES\\hidden.htm"] = "<title>Hidden</title>\nthe needle is hidden here<br>\n";
    std::string words;
    for (int i = 1; i <= 30; ++i) words += "word" + std::to_string(i) + " ";
    pages["ARTICLES\\long.htm"] = "<title>Long</title>\n" + words + "haystack " + words + "<br>\n";
    std::vector<fixture::tMember> members;
    for (const auto& [name, text] : pages) members.push_back({name, text});
    return members;
}

struct tHitWant {
    std::string page;
    int32_t line;
    uint16_t section;
};
struct tSearchCase {
    std::string query;
    std::vector<tHitWant> hits;  // the first ones, in order
    size_t count;
    bool more;
};
void PrintTo(const tSearchCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class PageSearch : public testing::TestWithParam<tSearchCase> {};

TEST_P(PageSearch, FindsTheLinesOfTheQuery) {
    const tSearchCase& c = GetParam();
    fixture::tArchive archive(searchPages());
    const tFindResult result = searchIssue(c.query);
    ASSERT_EQ(result.hits.size(), c.count);
    EXPECT_EQ(result.more, c.more);
    for (size_t i = 0; i < c.hits.size(); ++i) {
        EXPECT_EQ(result.hits[i].page, c.hits[i].page) << i;
        EXPECT_EQ(result.hits[i].line, c.hits[i].line) << i;
        EXPECT_EQ(result.hits[i].section, c.hits[i].section) << i;
    }
}

const std::string editor = "ARTICLES\\editor.htm";
INSTANTIATE_TEST_SUITE_P(
    Table, PageSearch,
    testing::Values(
        tSearchCase{"needle", {{editor, 41, cmEditor}}, 1, false},
        tSearchCase{"NEEDLE", {{editor, 41, cmEditor}}, 1, false},
        tSearchCase{"  the   needle  ", {{editor, 41, cmEditor}}, 1, false},
        tSearchCase{"needle stands", {{editor, 41, cmEditor}}, 1, false},
        tSearchCase{"stands needle", {}, 0, false},
        // Latin-1 letters of either case: the editorial has "Café Crème", the talk "CAFÉ".
        tSearchCase{"caf\xE9", {{editor, 21, cmEditor}, {"ARTICLES\\iview.#00", 0, cmIviews}}, 4, false},
        tSearchCase{"CR\xC8ME AU", {{editor, 21, cmEditor}}, 1, false},
        tSearchCase{"cafe", {}, 0, false},
        tSearchCase{"haystack", {{"ARTICLES\\long.htm", 0, cmChartz}}, 1, false},
        tSearchCase{"zebra", {}, 0, false},
        tSearchCase{"", {}, 0, false},
        tSearchCase{"   ", {}, 0, false},
        // 60 lines of "many charts": the search stops after 50.
        tSearchCase{"many", {{"ARTICLES\\chartz.htm", 0, cmChartz}}, 50, true},
        tSearchCase{"line 1", {{editor, 1, cmEditor}}, 11 + 11 + 2, false}));

TEST(PageSearch, HitCarriesTitleAndExcerpt) {
    fixture::tArchive archive(searchPages());
    const tFindResult result = searchIssue("haystack");
    ASSERT_EQ(result.hits.size(), 1u);
    const tFindHit& hit = result.hits[0];
    EXPECT_EQ(hit.title, "Long");
    EXPECT_NE(hit.excerpt.find("haystack"), std::string::npos) << hit.excerpt;
    EXPECT_EQ(hit.excerpt.compare(0, 3, "..."), 0) << hit.excerpt;
    EXPECT_EQ(hit.excerpt.compare(hit.excerpt.size() - 3, 3, "..."), 0) << hit.excerpt;
    EXPECT_LE(hit.excerpt.size(), excerptLength + 6);
    // Cut at blanks: whole words only.
    EXPECT_EQ(hit.excerpt[3], 'w') << hit.excerpt;
    // The contents page of the articles section has no title.
    const tFindResult untitled = searchIssue("First");
    ASSERT_EQ(untitled.hits.size(), 1u);
    EXPECT_EQ(untitled.hits[0].page, "ARTICLES\\articles.htm");
    EXPECT_EQ(untitled.hits[0].title, "No title");
    EXPECT_EQ(untitled.hits[0].excerpt, "First");
}

TEST(PageSearch, FoldsLatin1Letters) {
    const struct {
        uint8_t in, out;
    } cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {'@', '@'}, {'[', '['}, {0xC0, 0xE0}, {0xC9, 0xE9},
                 {0xDE, 0xFE}, {0xD7, 0xD7}, {0xDF, 0xDF}, {0xF7, 0xF7}, {0xFF, 0xFF}, {0xBF, 0xBF}};
    for (const auto& c : cases) EXPECT_EQ(foldLatin1(c.in), c.out) << int(c.in);
}

}  // namespace
