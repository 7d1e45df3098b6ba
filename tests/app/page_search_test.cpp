// Finding words in every page reachable from the sections, in this process
// over a small archive of pages.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/pagesearch.h"
#include "app/pagewalk.h"
#include "reading_issue.h"
#include "support/fixtures.h"

namespace {

using readingtest::defaultPages;

// Builds the members every case in the first suite searches: the default pages with one replaced
// and two added. The pages are edited by name before they become members, so replacing one cannot
// leave two members of the same name.
std::vector<fixture::tMember> searchPages() {
    auto pages = defaultPages();
    // A link to a member the archive lacks is passed by; a page no section
    // reaches is never searched.
    pages["ARTICLES\\blank.htm"] = "<a href=\"gone.htm\">Gone</a> <a href=\"long.htm\">Long</a><br>\n";
    // This page holds "needle" too, so the rows that expect one hit for it would get two if the
    // search ever read pages that nothing links to.
    pages["ARTICLES\\hidden.htm"] = "<title>Hidden</title>\nthe needle is hidden here<br>\n";
    std::string words;
    for (int i = 1; i <= 30; ++i) words += "word" + std::to_string(i) + " ";
    // Each run of words is 201 characters long, so "haystack" has far more text on both sides than
    // an excerpt shows. The other words all begin with "w", which lets a test tell a cut at a
    // blank from one inside a word.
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
    // Total number of hits, which may exceed the list above: "cafe" names two of its four.
    size_t count;
    bool more;
};
// googletest finds this by argument type and uses it in failure messages. The quotes keep the
// empty query and the one of blanks apart.
void PrintTo(const tSearchCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class PageSearch : public testing::TestWithParam<tSearchCase> {};

TEST_P(PageSearch, FindsTheLinesOfTheQuery) {
    const tSearchCase& c = GetParam();
    // searchIssue is given only the query, so the archive has to be set up before the call and
    // stay alive until the test ends.
    fixture::tArchive archive(searchPages());
    const tFindResult result = searchIssue(c.query);
    // Fatal on purpose: the loop below indexes result.hits by the expected list and must not run
    // past a shorter result.
    ASSERT_EQ(result.hits.size(), c.count);
    EXPECT_EQ(result.more, c.more);
    for (size_t i = 0; i < c.hits.size(); ++i) {
        EXPECT_EQ(result.hits[i].page, c.hits[i].page) << i;
        EXPECT_EQ(result.hits[i].line, c.hits[i].line) << i;
        // From the main menu: the first section in the buttons' order whose walk reaches the page.
        tPageLinks links = result.links;
        // The result is const, so the links are passed as a copy, made anew for each hit. The last
        // argument, 0, means that no section is open.
        EXPECT_EQ(sectionOfPage(result.members, links, result.hits[i].page.c_str(), 0), c.hits[i].section) << i;
    }
}

const std::string editor = "ARTICLES\\editor.htm";
// The rows fix how a query is read: blanks at its ends are dropped, a run of blanks counts as one,
// and the order of the words matters. A query with nothing but blanks finds nothing instead of
// matching every line.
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
        // Accents are left out on both sides.
        tSearchCase{"cafe", {{editor, 21, cmEditor}, {"ARTICLES\\iview.#00", 0, cmIviews}}, 4, false},
        tSearchCase{"Cafe creme", {{editor, 21, cmEditor}}, 1, false},
        tSearchCase{"c\xC0" "f\xC9", {{editor, 21, cmEditor}}, 4, false},
        tSearchCase{"haystack", {{"ARTICLES\\long.htm", 0, cmChartz}}, 1, false},
        tSearchCase{"zebra", {}, 0, false},
        tSearchCase{"", {}, 0, false},
        tSearchCase{"   ", {}, 0, false},
        // 60 lines of "many charts": the search stops after 50.
        tSearchCase{"many", {{"ARTICLES\\chartz.htm", 0, cmChartz}}, 50, true},
        tSearchCase{"line 1", {{editor, 1, cmEditor}}, 11 + 11 + 2, false}));

// A plain test can share the suite's name because the parameterised one is registered with its
// prefix, as Table/PageSearch.
TEST(PageSearch, HitCarriesTitleAndExcerpt) {
    fixture::tArchive archive(searchPages());
    const tFindResult result = searchIssue("haystack");
    ASSERT_EQ(result.hits.size(), 1u);
    const tFindHit& hit = result.hits[0];
    EXPECT_EQ(hit.title, "Long");
    EXPECT_NE(hit.excerpt.find("haystack"), std::string::npos) << hit.excerpt;
    EXPECT_EQ(hit.excerpt.compare(0, 3, "..."), 0) << hit.excerpt;
    EXPECT_EQ(hit.excerpt.compare(hit.excerpt.size() - 3, 3, "..."), 0) << hit.excerpt;
    // The limit applies to the text alone; the three dots at each end add the 6.
    EXPECT_LE(hit.excerpt.size(), excerptLength + 6);
    // Cut at blanks: whole words only.
    EXPECT_EQ(hit.excerpt[3], 'w') << hit.excerpt;
    // The contents page of the articles section has no title.
    const tFindResult untitled = searchIssue("First");
    ASSERT_EQ(untitled.hits.size(), 1u);
    EXPECT_EQ(untitled.hits[0].page, "ARTICLES\\articles.htm");
    EXPECT_EQ(untitled.hits[0].title, "No title");
    // The whole line fits, so no dots are added.
    EXPECT_EQ(untitled.hits[0].excerpt, "First");
}

struct tFoldCase {
    uint8_t in;
    // A string and not a character, as one letter can fold to two: 0xDF gives "ss".
    const char* out;
};
// The cast makes the stream print a number; a uint8_t would come out as a raw character.
void PrintTo(const tFoldCase& c, std::ostream* os) { *os << "0x" << std::hex << int(c.in); }

class FoldLatin1 : public testing::TestWithParam<tFoldCase> {};

TEST_P(FoldLatin1, GivesTheBaseLetters) { EXPECT_STREQ(foldLatin1(GetParam().in), GetParam().out); }

// The rows sit at the edges of the ranges: '@' and '[' are the neighbours of 'A' and 'Z', and 0xD7
// and 0xF7 lie among the accented letters without being letters.
INSTANTIATE_TEST_SUITE_P(
    Table, FoldLatin1,
    testing::Values(tFoldCase{'A', "a"}, tFoldCase{'Z', "z"}, tFoldCase{'a', "a"}, tFoldCase{'@', "@"},
                    tFoldCase{'[', "["}, tFoldCase{'5', "5"}, tFoldCase{0xC0, "a"}, tFoldCase{0xC5, "a"},
                    tFoldCase{0xE0, "a"}, tFoldCase{0xE5, "a"}, tFoldCase{0xC6, "ae"}, tFoldCase{0xE6, "ae"},
                    tFoldCase{0xC7, "c"}, tFoldCase{0xE7, "c"}, tFoldCase{0xC9, "e"}, tFoldCase{0xE9, "e"},
                    tFoldCase{0xEB, "e"}, tFoldCase{0xCC, "i"}, tFoldCase{0xEF, "i"}, tFoldCase{0xD0, "d"},
                    tFoldCase{0xF0, "d"}, tFoldCase{0xD1, "n"}, tFoldCase{0xF1, "n"}, tFoldCase{0xD2, "o"},
                    tFoldCase{0xF6, "o"}, tFoldCase{0xD8, "o"}, tFoldCase{0xF8, "o"}, tFoldCase{0xD9, "u"},
                    tFoldCase{0xDC, "u"}, tFoldCase{0xFC, "u"}, tFoldCase{0xDD, "y"}, tFoldCase{0xFD, "y"},
                    tFoldCase{0xFF, "y"}, tFoldCase{0xDE, "th"}, tFoldCase{0xFE, "th"}, tFoldCase{0xDF, "ss"},
                    // Not letters: as they are.
                    tFoldCase{0xD7, "\xD7"}, tFoldCase{0xF7, "\xF7"}, tFoldCase{0xBF, "\xBF"}, tFoldCase{0xA0, "\xA0"},
                    tFoldCase{0xB5, "\xB5"}));

TEST(FoldLatin1, KeepsWhereEachFoldedCharacterCameFrom) {
    std::string folded;
    std::vector<uint32_t> origin;
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and "e" is one.
    foldText("Stra\xDF" "e \xC6on", folded, origin);
    EXPECT_EQ(folded, "strasse aeon");
    // One entry per folded character, holding its index in the source: both letters of "ss" point
    // to 4 and both of "ae" to 7, so 10 source characters give 12 entries.
    EXPECT_EQ(origin, (std::vector<uint32_t>{0, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9}));
}

// Words with accents and without, a line each, on the editorial; the hit's
// excerpt shows the line as written.
struct tAccentCase {
    std::string query;
    int32_t line;        // -1: no hit
    std::string shown;   // in the excerpt
};
void PrintTo(const tAccentCase& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class AccentSearch : public testing::TestWithParam<tAccentCase> {};

TEST_P(AccentSearch, IgnoresAccentsOnBothSides) {
    const tAccentCase& c = GetParam();
    auto pages = defaultPages();
    std::string ss;
    for (int i = 0; i < 40; ++i) ss += "\xDF";
    pages["ARTICLES\\editor.htm"] = "<title>Words</title>\n"
                                    "Herr M\xFCller orders<br>\n"           // 0
                                    "un gar\xE7on et une cafe<br>\n"         // 1
                                    "Stra\xDF" "e und SM\xD8RREBR\xD8" "D<br>\n"  // 2
                                    "\xC6sop and the ma\xF1" "ana<br>\n"   // 3
                                    + ss + " " + ss + " the last words here " + ss + "<br>\n";  // 4
    std::vector<fixture::tMember> members;
    for (const auto& [name, text] : pages) members.push_back({name, text});
    fixture::tArchive archive(members);
    const tFindResult result = searchIssue(c.query);
    if (c.line < 0) {
        // The message is evaluated only when the check fails, and then there is a first hit to
        // show.
        EXPECT_TRUE(result.hits.empty()) << result.hits[0].excerpt;
        return;
    }
    ASSERT_FALSE(result.hits.empty());
    // Only the first hit is checked: other default pages can match as well, as with "café", but
    // the editorial is searched first.
    EXPECT_EQ(result.hits[0].page, "ARTICLES\\editor.htm");
    EXPECT_EQ(result.hits[0].line, c.line);
    EXPECT_NE(result.hits[0].excerpt.find(c.shown), std::string::npos) << result.hits[0].excerpt;
}

// "mueller" finds nothing because ü folds to a plain "u", while Æ does become "ae". The match for
// "ss ss" spans the blank between two runs and starts in the middle of neither ß.
INSTANTIATE_TEST_SUITE_P(
    Table, AccentSearch,
    testing::Values(tAccentCase{"Muller", 0, "M\xFCller"}, tAccentCase{"M\xDCLLER", 0, "M\xFCller"},
                    tAccentCase{"garcon", 1, "gar\xE7on"}, tAccentCase{"caf\xE9", 1, "cafe"},
                    tAccentCase{"strasse", 2, "Stra\xDF" "e"}, tAccentCase{"STRA\xDF" "E", 2, "Stra\xDF" "e"},
                    tAccentCase{"smorrebrod", 2, "SM\xD8RREBR\xD8" "D"}, tAccentCase{"aesop", 3, "\xC6sop"},
                    tAccentCase{"manana", 3, "ma\xF1" "ana"},
                    // 80 folded characters of ß before the words: the excerpt still shows them.
                    tAccentCase{"last words", 4, "the last words here"}, tAccentCase{"ss ss", 4, "\xDF \xDF"},
                    tAccentCase{"mueller", -1, ""}, tAccentCase{"garcxn", -1, ""}));

}  // namespace
