// Text runs longer than the token buffer: no character of the page is lost,
// and a word that the buffer's limit cuts is one word again, in the dump's
// JSON and in the rows the page view lays out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/collection.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"
#include "html/htmlline.h"
#include "html/htmlpage.h"
#include "html/htmlparser.h"
#include "html/htmltext.h"
#include "html/htmlview.h"
#include "support/fixtures.h"

namespace {

// Checks text runs around and beyond the 512 characters of one token, where the reader has to go
// on with a second token in the middle of a word. Each case from cases() is one parameterised test
// that looks at the page in three ways: the compact dump, the bare characters of the document
// against those of the page source, and the rows of a view. The last two are skipped for cases
// they do not suit.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A word of n letters running through the alphabet, so that a lost, doubled
// or moved piece shows.
std::string word(int n) {
    std::string w;
    // The letter at index 512 is 's' (512 % 26 = 18), so a second piece that went missing or
    // started over from 'a' would not match.
    for (int i = 0; i < n; ++i) w += static_cast<char>('a' + i % 26);
    return w;
}

// What the compact form adds to every element of a link, the spaces included: blue, underlined,
// with its target.
const std::string link = "{001F,u,->ARTICLES\\x.htm}";

struct tRunCase {
    const char* what;
    std::string page;
    std::string words;  // htmltest::compact of the dump
    int32_t width = 0;  // the view's width for rows, or 0 for no layout
    std::string rows;   // the first line's rows: "TOP@X WxH [elements]; ..."
};
// A failure prints the short description instead of a page of many hundred characters.
std::ostream& operator<<(std::ostream& os, const tRunCase& c) { return os << c.what; }

std::vector<tRunCase> cases() {
    // Ten characters with the blank, so 51 of them make 510 and the cut at 512 falls after the
    // "lo" of "longword". In the rows, 511 letters of 8 pixels are 4088 wide; such a word keeps
    // one row even in a view of 100, and the next word starts at top 16 as element 2, the space
    // between them being element 1.
    const std::string nine = "abcdefghi ";
    return {
        {"a run of 511", word(511), word(511), 100, "0@0 4088x16 [0]"},
        {"a run of 512", word(512), word(512), 100, "0@0 4096x16 [0]"},
        {"a run of 513", word(513), word(513), 100, "0@0 4104x16 [0]"},
        {"a run of 1500", word(1500), word(1500), 100, "0@0 12000x16 [0]"},
        {"the cut one character into a word", word(510) + " bcd", word(510) + " _ bcd", 100,
         "0@0 4080x16 [0]; 16@0 24x16 [2]"},
        {"the cut inside a word of a sentence", repeat(nine, 51) + "longword end",
         repeat("abcdefghi _ ", 51) + "longword _ end", 0, ""},
        {"the cut at a space", word(511) + " next", word(511) + " _ next", 100, "0@0 4088x16 [0]; 16@0 32x16 [2]"},
        {"the cut right before a space", word(512) + " next", word(512) + " _ next", 100,
         "0@0 4096x16 [0]; 16@0 32x16 [2]"},
        {"a run of 1500 in words, cut three times", repeat(nine, 150), repeat("abcdefghi _ ", 149) + "abcdefghi", 0,
         ""},
        {"the cut inside a word of a link", "<a href=x.htm>" + repeat(nine, 51) + "longword</a> after",
         repeat("abcdefghi" + link + " _" + link + " ", 51) + "longword" + link + " _ after", 0, ""},
        {"an entity across the cut", word(509) + " &amp;x", word(509) + " _ &amp;x", 100,
         "0@0 4072x16 [0]; 16@0 48x16 [2]"},
        {"a > right after the cut", word(512) + ">b", word(512) + " _ b", 0, ""},
        {"a line end right after the cut", word(512) + "\nb", word(512) + " _ b", 0, ""},
        {"a tag right after the cut", word(512) + "<br>b", word(512) + " | b", 0, ""},
        {"the cut inside a title", "<title>" + word(600) + "</title>x", "title=" + word(127) + "; x", 0, ""},
    };
}

// The page's characters that are not blanks, '>' or inside tags, in order.
std::string visibleCharacters(const std::string& page) {
    std::string out;
    bool inTag = false;
    for (char c : page) {
        // A '>' is dropped in text as well, as the parser does. The cast keeps bytes from 0x80 up
        // from counting as negative and so as blanks.
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag && static_cast<unsigned char>(c) > 32) out += c;
    }
    return out;
}

std::string textOf(cHtmlDocument* document) {
    std::string out;
    for (int32_t i = 0; i < document->lines->count; ++i) {
        cCollection* e = document->lines->at<cHtmlLine>(i)->elements;
        for (int32_t j = 0; j < e->count; ++j) {
            auto* element = e->at<cHtmlElement>(j);
            // The kind is checked first because only a text element may be cast to cHtmlText.
            if (element->kind == hkText && !isSpaceElement(element)) out += static_cast<cHtmlText*>(element)->text;
        }
    }
    return out;
}

std::string rowsOf(cHtmlView* view) {
    std::string out;
    const std::vector<cHtmlRow> rows = view->lineRows(0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const cHtmlRow& row = rows[r];
        out += (r ? "; " : "") + std::to_string(row.top) + "@" + std::to_string(row.x) + " " + std::to_string(row.width) +
               "x" + std::to_string(row.height) + " [";
        // A row holds a range of elements; first 2 and count 1 print as "[2]".
        for (int32_t k = 0; k < row.count; ++k) out += (k ? " " : "") + std::to_string(row.first + k);
        out += "]";
    }
    return out;
}

class HtmlLongTextRun : public testing::TestWithParam<tRunCase> {};

TEST_P(HtmlLongTextRun, LosesNoCharacterAndJoinsTheCutWord) {
    const tRunCase& c = GetParam();
    fixture::tArchive archive(htmltest::pageMembers({{"ARTICLES\\t.htm", c.page}}));
    htmltest::tPageFont font;
    EXPECT_EQ(htmltest::parseCompact("ARTICLES\\t.htm"), c.words);
    auto* document = new cHtmlDocument("ARTICLES\\t.htm");
    // Title words leave the lines and are cut at 127, so the page's characters cannot be compared
    // with them.
    if (c.page.rfind("<title>", 0) != 0) {
        EXPECT_EQ(textOf(document), visibleCharacters(c.page));
    }
    destroy(document);
    if (c.width > 0) {
        // The right edge is the last pixel, so a width of 100 runs from 0 to 99. The view parses
        // the page again by its name.
        auto* view = new cHtmlView(cRect(0, 0, c.width - 1, 99), "ARTICLES\\t.htm", nullptr);
        EXPECT_EQ(rowsOf(view), c.rows);
        destroy(view);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, HtmlLongTextRun, testing::ValuesIn(cases()), [](const auto& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores here, and names must differ, so two
    // descriptions may not differ in punctuation alone.
    for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace
