// The page parser: page snippets and the structure each one becomes, seen
// through the JSON that the page dump prints.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/collection.h"
#include "core/stream.h"
#include "graphics/display.h"
#include "html/htmldocument.h"
#include "html/htmlpage.h"
#include "html/htmlparser.h"
#include "support/fatal.h"
#include "support/fixtures.h"

namespace {

// Pins down what the parser makes of a page, from whole pages down to single values. The large
// table is written into one archive, and each page is parsed and dumped to compact text, so a row
// needs only the source and the expected line. Separate tests cover fatal reports and parsing from
// a stream that is already open. The rest call the parts directly, in the order a page passes
// through them: readToken cuts the stream into tokens, nextWord cuts a token into words, and the
// colour, style and path functions read attribute values. Many rows hold odd results on purpose,
// and changing one changes how existing pages look.
struct tCase {
    const char* what;
    std::string page;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const tCase& c) { return os << c.what; }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::vector<tCase> cases() {
    // Seven blue paragraphs fill the background stack, so the three red ones inside them are not
    // taken: x is still banded blue. The band lasts through the sixth /p and is gone after the
    // seventh.
    const std::string blue7 = repeat("<p style=\"background-color: rgb(0,0,255)\">", 7);
    const std::string red3 = repeat("<p style=\"background-color: rgb(255,0,0)\">", 3);
    // "ARTICLES\" takes 9 of the 79 characters that a path may have, which leaves the first 70 of
    // these.
    const std::string longPath = repeat("abcdefghij", 10);  // 100 characters
    const std::string longTitle = repeat("T", 200);
    // A p closes the line before it even when that is empty, which is why many results begin with
    // "_ |". In the row of ten fonts the stack saves the colour before each tag: the first eight
    // save black and seven greens, the last two turn the text red but save nothing. So x is red,
    // the first seven /font bring back green and the eighth black. The links behave alike: after
    // ten a and seven /a one saved state is left, so u is still blue and v is plain.
    return {
        // Text, line ends and spaces.
        {"two words, a line end, a third word", "one two\nthree", "one _ two _ three"},
        {"tabs and carriage returns are blanks", "a\tb\r\nc", "a _ b _ c"},
        {"blanks at the start and end of a line go", "  a  \n", "a"},
        {"the > in text disappears", "a > b", "a _ b"},
        {"an ampersand is an ordinary character", "a&amp;b", "a&amp;b"},
        {"quotes and = are ordinary in text", "say \"hi\" x=1", "say _ \"hi\" _ x=1"},
        {"Latin-1 bytes are kept", "caf\xe9 \xbfs\xed?", "café _ ¿sí?"},
        {"two line ends in a row add one space", "a\n\nb", "a _ b"},
        {"a line end before any text adds nothing", "\n\nx", "x"},
        {"an empty page has no lines", "", ""},
        {"a page of line ends has no lines", "\n\n\n", ""},
        // Tag names and line breaks.
        {"tag names in any case", "a<BR>b<Br>c<br>d", "a | b | c | d"},
        {"br/ breaks nothing", "a<br/>b", "a b"},
        {"br / breaks the line", "a<br />b", "a | b"},
        {"two br leave one empty row", "a<br><br>b", "a | _ | b"},
        {"br at the start of a page closes an empty line", "<br>x", "_ | x"},
        {"unknown tags are skipped with their attributes", "<table border=1>a<td>b</table>", "a b"},
        {"a tag cut by a line end is read up to there", "<font color=\"#FF0000\"\n>x", "x{F800}"},
        {"a quote still open at the end of a tag does not keep the case", "<font color=\"#FF0000\nx", "x"},
        {"a lone < is a tag without a name", "a<\nb", "a _ b"},
        // Colours.
        {"a quoted capital colour", "<font color=\"#FF0000\">red</font>", "red{F800}"},
        {"an unquoted colour is lower-cased and reads black", "<font color=#FF0000>red</font>", "red"},
        {"digits only survive lower-casing", "<font color=#00FF00>g</font><font color=#008000>h</font>", "g h{03E0}"},
        {"color without # pushes but keeps the colour",
         "<font color=\"#FF0000\">a<font color=red>b</font>c</font>d", "a{F800} b{F800} c{F800} d"},
        {"font without color pushes nothing",
         "<font color=\"#FF0000\">a<font face=\"x\">b</font>c</font>d", "a{F800} b{F800} c d"},
        {"three digits fill from the left", "<font color=\"#FFF\">x</font>", "x{FF60}"},
        {"= is optional between name and value", "<font color \"#FF0000\">x", "x{F800}"},
        {"two colors in one font tag push twice",
         "<font color=\"#FF0000\" color=\"#00FF00\">a</font>b</font>c", "a{07E0} b{F800} c"},
        // Styles.
        {"style rgb", "<p style=\"color: rgb(255,0,0)\">x</p>", "_ | x{F800}"},
        {"style rgb with blanks after commas", "<p style=\"color: rgb(255, 0, 0)\">x</p>", "_ | x{F800}"},
        {"a part with a leading blank reads 0", "<p style=\"color: rgb(0, 255, 0)\">x</p>", "_ | x"},
        {"no blank after the colon", "<p style=\"color:rgb(255,0,0)\">x</p>", "_ | x{3000}"},
        {"paragraph background bands its line",
         "<p style=\"background-color: rgb(0,0,255); color: rgb(255,255,255)\">x</p>y", "_ | <bg=001F> x{FFFF} | y"},
        {"body sets the page background and text colour",
         "<body style=\"background-color: rgb(0,0,255); color: rgb(255,204,0)\">x<br>y",
         "page=001F; <bg=001F> x{FE40} | <bg=001F> y{FE40}"},
        {"a paragraph after body style closes with the page background",
         "<body style=\"background-color: rgb(0,0,64)\">a<p>b</p>", "page=0007; <bg=0007> a | <bg=0007> b"},
        {"unknown style names are ignored", "<p style=\"font-size: 12px; color: rgb(0,0,255)\">x</p>", "_ | x{001F}"},
        // Pictures and paths.
        {"img with ../ loads from the named directory", "<img src=../images/pic.bmp>", "[4x3]"},
        {"img without directory loads from ARTICLES", "<img src=pic.bmp>", "[2x2]"},
        {"image is another spelling of img, case is free", "<IMAGE SRC=\"../IMAGES/pic.bmp\" ALT=\"A B\">", "[4x3]"},
        {"a picture inside a link carries it", "<a href=p.htm><img src=pic.bmp></a>", "[2x2]{->ARTICLES\\p.htm}"},
        {"img without src is left out", "a<img alt=x>b", "a b"},
        {"img with src as its last word is left out", "a<img src>b", "a b"},
        // Links.
        {"a link is blue, underlined and carries its target", "<a href=page2.htm>go</a>",
         "go{001F,u,->ARTICLES\\page2.htm}"},
        {"after /a the colour and font before it return",
         "<font color=\"#FF0000\">x<a href=p.htm>y z</a>w</font>",
         "x{F800} y{001F,u,->ARTICLES\\p.htm} _{001F,u,->ARTICLES\\p.htm} z{001F,u,->ARTICLES\\p.htm} w{F800}"},
        {"body link sets the link colour", "<body link=\"#00FF00\"><a href=p.htm>y</a>", "y{07E0,u,->ARTICLES\\p.htm}"},
        {"href is not converted from / and ../ is dropped", "<a href=../x/y.htm>y</a>", "y{001F,u,->x/y.htm}"},
        {"an unquoted href is lower-cased", "<a href=Page.HTM>y</a>", "y{001F,u,->ARTICLES\\page.htm}"},
        {"two links with one blank between show a space",
         "<a href=x.htm>one</a> <a href=y.htm>two</a>",
         "one{001F,u,->ARTICLES\\x.htm} _ two{001F,u,->ARTICLES\\y.htm}"},
        {"two links with two blanks between touch",
         "<a href=x.htm>one</a>  <a href=y.htm>two</a>",
         "one{001F,u,->ARTICLES\\x.htm} two{001F,u,->ARTICLES\\y.htm}"},
        {"a second a replaces the open link", "<a href=x.htm>one<a href=y.htm>two</a>three</a>four",
         "one{001F,u,->ARTICLES\\x.htm} two{001F,u,->ARTICLES\\y.htm} three{001F,u} four"},
        {"a without href links nothing and changes nothing", "<a name=top>x</a>y", "x y"},
        {"a without href ends an open link", "<a href=x.htm>one<a>two</a>three</a>four",
         "one{001F,u,->ARTICLES\\x.htm} two{001F,u} three{001F,u} four"},
        // Paragraphs.
        {"two paragraphs are separated by one empty row", "<p>a</p>\n<p>b</p>", "_ | a | _ | b"},
        {"two line ends between paragraphs add nothing", "<p>a</p>\n\n<p>b</p>", "_ | a | _ | b"},
        {"/p right after p closes a line of one space", "<p></p>", "_ | _"},
        {"a centred paragraph", "<p align=center>a</p>b", "_ | <c> a | b"},
        {"alignment returns after /p across a p without align",
         "<p align=center>a<p>b</p>c</p>d", "_ | <c> a | <c> b | <c> c | d"},
        {"right and left", "<p align=right>a<p align=left>b</p>c</p>", "_ | <r> a | b | <r> c"},
        {"an unknown align value leaves the alignment", "<p align=justify>a</p>", "_ | a"},
        {"a quoted Center is not center", "<p align=\"Center\">a</p>", "_ | a"},
        {"paragraph colour ends with /p", "<p style=\"color: rgb(255,0,0)\">a</p>b", "_ | a{F800} | b"},
        // Title and metas.
        {"title and /title make the title", "<title>My  page</title>text", "title=My page; text"},
        {"title without /title leaves its words on the page", "<title>My page\nx", "My _ page _ x"},
        {"a later title replaces an earlier one", "<title>a</title><title>b</title>", "title=b; "},
        {"metas in page order, none for a missing attribute",
         "<meta name=\"author\" content=\"Ann Smith\"><meta content=x><meta name=Keywords>",
         "meta(author,Ann Smith); meta(null,x); meta(keywords,null); "},
        // Limits.
        {"a 600-character word is kept whole", repeat("a", 600) + "\nb", repeat("a", 600) + " _ b"},
        {"a run past the token buffer keeps its rest", repeat("a", 600) + " b<br>c", repeat("a", 600) + " _ b | c"},
        {"a 600-character tag is cut and what follows reads normally",
         "<font color=\"#FF0000\" " + repeat("x", 600) + ">y", "y{F800}"},
        {"a 30-character style value is cut at 23",
         "<p style=\"color: rgb(0000000255,0,000000000255)\">x</p>", "_ | x{F800}"},
        {"a 30-character style name is ignored and the next one works",
         "<p style=\"" + repeat("n", 30) + ": rgb(0,0,255); color: rgb(255,0,0)\">x</p>", "_ | x{F800}"},
        {"a 100-character path is cut at 79", "<a href=" + longPath + ">x</a>",
         "x{001F,u,->ARTICLES\\" + longPath.substr(0, 70) + "}"},
        {"a 200-character title is cut at 127", "<title>" + longTitle + "</title>", "title=" + repeat("T", 127) + "; "},
        {"10 nested paragraphs: the backgrounds of the last 3 are dropped",
         blue7 + red3 + "x</p>1</p>2</p>3</p>4</p>5</p>6</p>7</p>8</p>9</p>",
         repeat("_ | ", 10) +
             "<bg=001F> x | <bg=001F> 1 | <bg=001F> 2 | <bg=001F> 3 | <bg=001F> 4 | <bg=001F> 5 | <bg=001F> 6 | 7 | 8 | 9"},
        {"10 nested fonts: the colour stack holds 8",
         repeat("<font color=\"#00FF00\">", 7) + repeat("<font color=\"#FF0000\">", 3) +
             "x</font>1</font>2</font>3</font>4</font>5</font>6</font>7</font>8</font>9</font>z",
         "x{F800} 1{07E0} 2{07E0} 3{07E0} 4{07E0} 5{07E0} 6{07E0} 7{07E0} 8 9 z"},
        {"10 nested links: the font and colour stacks hold 8",
         repeat("<a href=x.htm>", 10) + "x" + repeat("</a>", 7) + "u</a>v</a></a>w", "x{001F,u,->ARTICLES\\x.htm} u{001F,u} v w"},
        {"pops from empty stacks change nothing", "</font></a></p>x", "_ | x"},
        {"a /font too many keeps the colour", "<body style=\"color: rgb(255,0,0)\"></font></font>x", "x{F800}"},
        {"a /p too many keeps alignment and background",
         "<p align=center style=\"background-color: rgb(0,0,255)\">a</p></p>b", "_ | <c> <bg=001F> a | _ | b"},
    };
}

class HtmlParserTable : public testing::Test {};

TEST(HtmlParserTable, PagesBecomeTheirStructure) {
    const std::vector<tCase> table = cases();
    std::vector<fixture::tMember> pages;
    // The row's index names the page, so that all rows can share one archive and one font.
    for (size_t i = 0; i < table.size(); ++i) pages.push_back({"ARTICLES\\case" + std::to_string(i) + ".htm", table[i].page});
    // Must come before the font, which is loaded from it, and stay in place while the pages and
    // their pictures are read.
    fixture::tArchive archive(htmltest::pageMembers(pages));
    htmltest::tPageFont font;
    for (size_t i = 0; i < table.size(); ++i) {
        std::string name = "ARTICLES\\case" + std::to_string(i) + ".htm";
        EXPECT_EQ(htmltest::parseCompact(name.c_str()), table[i].expected) << table[i];
    }
}

// The member is found by its upper-cased name, as every member is.
TEST(HtmlParser, PageNameCaseIsFree) {
    fixture::tArchive archive(htmltest::pageMembers({{"ARTICLES\\Page.htm", "hello"}}));
    htmltest::tPageFont font;
    EXPECT_EQ(htmltest::parseCompact("articles\\PAGE.HTM"), "hello");
}

TEST(HtmlParser, MissingPageIsTheArchivesFatalReport) {
    fixture::tArchive archive(htmltest::pageMembers({}));
    htmltest::tPageFont font;
    // The pattern is escaped twice, once for C++ and once for the regular expression: four
    // backslashes match one in the name. The anchors make sure that nothing else is printed. The
    // name appears as the caller wrote it, not upper-cased.
    EXPECT_FATAL(cHtmlDocument("ARTICLES\\missing.htm"), "^Fatal: Unable to open archive file - ARTICLES\\\\missing\\.htm\n$");
}

TEST(HtmlParser, StreamThatOpensBadIsFatal) {
    auto* stream = new cMemoryStream(0, 0);
    // The stream is put in the failed state by hand. No archive or font is set up in this test, so
    // the report has to come before either is needed.
    stream->error(stOpen, 0);
    EXPECT_FATAL(cHtmlDocument("ARTICLES\\x.htm", stream), "^Fatal: Can't open HTML document: ARTICLES\\\\x\\.htm\n$");
    destroy(stream);
}

TEST(HtmlParser, MissingPictureIsTheArchivesFatalReport) {
    // The picture is loaded while the page is parsed, so a missing one stops the constructor
    // itself and no document results.
    fixture::tArchive archive(htmltest::pageMembers({{"ARTICLES\\p.htm", "a<img src=nothere.bmp>"}}));
    htmltest::tPageFont font;
    EXPECT_FATAL(cHtmlDocument("ARTICLES\\p.htm"), "^Fatal: Unable to open archive file - ARTICLES\\\\nothere\\.bmp\n$");
}

// A page parsed from any stream, the same way as from the archive.
TEST(HtmlParser, ParsesAnOpenStream) {
    fixture::tArchive archive(htmltest::pageMembers({}));
    htmltest::tPageFont font;
    auto* stream = new cMemoryStream(0, 0);
    const char text[] = "<title>T</title>a<br>b";
    // Without the - 1 the string's closing null would be written as a character of the page.
    stream->write(text, sizeof text - 1);
    // Writing leaves the position at the end; parsing from there would find an empty page.
    stream->seek(0);
    // The archive has no member of this name, so the text can only have come from the stream.
    auto* document = new cHtmlDocument("ARTICLES\\x.htm", stream);
    ASSERT_NE(document->title, nullptr);
    EXPECT_STREQ(document->title, "T");
    // The br makes two lines, a and b; the title's word is in neither.
    EXPECT_EQ(document->lines->count, 2);
    destroy(document);
}

// ---- the token reader and the word splitter ----

std::vector<std::string> tokens(const std::string& text) {
    auto* stream = new cMemoryStream(0, 0);
    stream->write(text.data(), static_cast<uint32_t>(text.size()));
    stream->seek(0);
    // One parser serves all the calls because it carries a line end over from one to the next:
    // "cd\nef" gives "cd", then " " for the line end that closed it, then "ef".
    cHtmlParser parser;
    std::vector<std::string> out;
    // A token has at most tokenLimit characters, and its closing null needs one more.
    char buffer[tokenLimit + 1];
    // The limit ends the loop if the end of the input is never reported; the texts used here need
    // only a few tokens.
    for (int guard = 0; guard < 1000; ++guard) {
        parser.readToken(stream, buffer);
        EXPECT_LE(std::strlen(buffer), static_cast<size_t>(tokenLimit));
        // The end can be reported in two ways: with an empty buffer, which is no token, or
        // together with the last token, which has to be kept before the loop stops.
        if (parser.endOfInput && buffer[0] == '\0') break;
        out.push_back(buffer);
        if (parser.endOfInput) break;
    }
    // A line end still held back here would be a token that the caller never got.
    EXPECT_FALSE(parser.pendingNewline);
    destroy(stream);
    return out;
}

TEST(HtmlTokenReader, CutsTagsTextAndLineEnds) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens("ab<i>cd\nef"), (V{"ab", "<i>", "cd", " ", "ef"}));
    // A '>' ends the token in text too and stays in it; the word splitter removes it later.
    EXPECT_EQ(tokens("a>b"), (V{"a>", "b"}));
    EXPECT_EQ(tokens("\n\n"), (V{" ", " "}));
    // A line end cuts a tag, and what is left of the tag is then read as text.
    EXPECT_EQ(tokens("<a\nb>"), (V{"<a", " ", "b>"}));
    // Each control character becomes one blank, three here, while a byte of 0x80 or more is kept
    // as a character.
    EXPECT_EQ(tokens("x\t\r\x01y\x80"), (V{"x   y\x80"}));
    // A second '<' ends the tag that was open and starts a new one.
    EXPECT_EQ(tokens("<<b>"), (V{"<", "<b>"}));
    EXPECT_EQ(tokens(""), (V{}));
}

// A tag is cut at the limit; a text run that fills the buffer goes on as the
// next token.
TEST(HtmlTokenReader, LongTagsAreCutAndLongTextGoesOn) {
    // The 600 x come as 512 and 88. The tag keeps "<b " and 509 y, 512 in all, and loses its last
    // 4 y. The z and 1030 w are 1031 characters, which come as 512, 512 and 7.
    std::string text = std::string(600, 'x') + "<b " + std::string(513, 'y') + ">z" + std::string(1030, 'w');
    auto t = tokens(text);
    const std::vector<std::string> expected = {std::string(512, 'x'), std::string(88, 'x'),
                                               "<b " + std::string(509, 'y'),  // the > past the limit ends it but is dropped
                                               "z" + std::string(511, 'w'), std::string(512, 'w'), std::string(7, 'w')};
    EXPECT_EQ(t, expected);
}

// A token, the mode to split it in and the words that should come out.
struct tWords {
    const char* token;
    bool tag;
    const char* expected;  // words joined by |, each with [b] before or [a] after for the separator flags
};

std::ostream& operator<<(std::ostream& os, const tWords& c) { return os << c.token; }

TEST(HtmlWordSplitter, WordsAndTheirFlags) {
    // In a tag '=' and quotes separate words, and only a quoted value keeps its case. An '='
    // inside the quotes still splits, and the rest is lower-cased with the closing quote kept:
    // "A=B" gives A and b". The '>' counts as a separator, so the last word of a complete tag has
    // [a], and the p of "<p" has not. In text only blanks and '>' separate, and the case stays.
    const tWords table[] = {
        {"<FONT Color=\"Big Red\" x>", true, "font[a]|color[a]|Big Red[a]|x[b][a]"},
        {"<img src = pic.bmp>", true, "img[a]|src[a]|pic.bmp[b][a]"},
        {"<br/>", true, "br/[a]"},
        {"<br />", true, "br[a]|/[a]"},
        {"<a href=\"\" x>", true, "a[a]|href[a]| x[b][a]"},
        {"<meta content=\"A=B\">", true, "meta[a]|content[a]|A[a]|b\"[a]"},
        {"<p", true, "p"},
        {"<>", true, ""},
        {" a  b ", false, "a[b][a]|b[b][a]"},
        {"a=\"B\">c", false, "a=\"B\"[a]|c"},
        {" ", false, ""},
    };
    for (const auto& c : table) {
        // A new parser for each row, so that no quote or flag is left over from the row before.
        cHtmlParser parser;
        // Both modes go together here: tags are split at '=' and quotes and lower-cased, text is
        // neither.
        parser.tagMode = c.tag;
        parser.lowerCaseMode = c.tag;
        std::string token = c.token;
        // nextWord changes the token in place, lower-casing it and ending words with nulls, so it
        // needs a copy that can be written to.
        std::vector<char> buffer(token.begin(), token.end());
        buffer.push_back('\0');
        std::string got;
        // The next call starts one past the null that ended the last word, where its separator
        // stood.
        for (char* w = parser.nextWord(buffer.data()); w; w = parser.nextWord(w + std::strlen(w) + 1)) {
            if (!got.empty()) got += "|";
            got += w;
            // The flags belong to the word just returned, so they are read before the next call.
            if (parser.separatorBefore) got += "[b]";
            if (parser.separatorAfter) got += "[a]";
        }
        EXPECT_EQ(got, c.expected) << c;
    }
}

// ---- colours, styles and paths ----

struct tColour {
    // A colour as text and as the 16-bit value it becomes: 5 bits of red, 6 of green, 5 of blue.
    const char* text;
    uint16_t expected;
};

TEST(HtmlColours, HexColour) {
    // The values are scaled and rounded down, not shifted: 80 is 128, and 128 * 31 / 255 gives 15,
    // 128 * 63 / 255 gives 31, together 7BEF. Digits count from the left and missing ones are 0,
    // so FFF is read as FFF000: green F0 is 240, which becomes 59, and the result is FF60.
    // Lower-case letters and G count as 0, and a seventh digit is ignored.
    const tColour table[] = {
        {"FFFFFF", 0xFFFF}, {"FF0000", 0xF800}, {"00FF00", 0x07E0}, {"0000FF", 0x001F},
        {"808080", 0x7BEF}, {"ff0000", 0x0000}, {"FFF", 0xFF60},    {"", 0x0000},
        {"FF00007", 0xF800}, {"GG00FF", 0x001F}, {"FfFfFf", 0xEF7D},
    };
    for (const auto& c : table) EXPECT_EQ(parseHexColour(c.text), c.expected) << c.text;
}

TEST(HtmlColours, RgbColour) {
    // The first four characters are skipped without a look at them, so xyz( works like rgb(, while
    // "gb(255,0,0)" loses its first 2 and has a red of 55: 55 * 31 / 255 is 6, or 3000. Numbers
    // are taken modulo 256: 256 gives 0 and 511 gives 255. A part that starts with a blank reads
    // 0, a missing part is 0 and a fourth is ignored.
    const tColour table[] = {
        {"rgb(255,255,255)", 0xFFFF}, {"rgb(255,0,0)", 0xF800},  {"rgb(0,255,0)", 0x07E0},
        {"rgb(0,0,255)", 0x001F},     {"rgb(128,128,128)", 0x7BEF}, {"rgb(255, 0, 0)", 0xF800},
        {"rgb(0, 255, 0)", 0x0000},   {"rgb(256,0,0)", 0x0000},  {"rgb(511,0,0)", 0xF800},
        {"rgb(-255,0,0)", 0xF800},    {"rgb(255,255,255,0)", 0xFFFF}, {"rgb(255,0)", 0xF800},
        {"xyz(0,0,255]", 0x001F},     {"rgb()", 0x0000},         {"rgb", 0x0000},
        {"", 0x0000},                 {"rgb(99999999999999999999,0,0)", 0xF800},  // 10^20 - 1 is 255 modulo 256,
        {"gb(255,0,0)", 0x3000},
    };
    for (const auto& c : table) EXPECT_EQ(parseRgbColour(c.text), c.expected) << c.text;
}

// A style text, the two colours after it is parsed and the notes about what was odd in it.
struct tStyle {
    const char* text;
    uint16_t colour, background;
    uint32_t notes;
};

TEST(HtmlColours, Style) {
    // One character after a colon or semicolon is taken to be the blank. Without it "rgb(255,0,0)"
    // is read as "gb(255,0,0)", hence 3000, and a name right after a semicolon is not recognised.
    // "color:" with no value sets black, but "color" without a colon sets nothing. The long value
    // is cut at 23 characters, within the zeros of its last number, so blue reads 0 and F800
    // remains.
    const tStyle table[] = {
        {"color: rgb(255,204,0); background-color: rgb(0,0,64)", 0xFE40, 0x0007, 0},
        {"background-color: rgb(0,0,64)", 0x1234, 0x0007, 0},
        {"color:rgb(255,0,0)", 0x3000, 0x5678, snNoSpaceAfterColon},
        {"color: rgb(0,0,255);background-color: rgb(0,0,64)", 0x001F, 0x5678, snNoSpaceAfterSemicolon},
        {"Color: rgb(0,0,255)", 0x1234, 0x5678, 0},
        {"color", 0x1234, 0x5678, snNoColon},
        {"color:", 0x0000, 0x5678, 0},
        {"", 0x1234, 0x5678, 0},
        {"colour-of-the-text-today: rgb(1,2,3)", 0x1234, 0x5678, snNameCut},
        {"color: rgb(0000000255,0,000000000255)", 0xF800, 0x5678, snValueCut},
    };
    for (const auto& c : table) {
        // Start values that no style in the table produces, so a row that expects 0x1234 or 0x5678
        // says that this colour must be left alone.
        uint16_t colour = 0x1234, background = 0x5678;
        uint32_t notes = 0;
        parseStyle(c.text, colour, background, &notes);
        EXPECT_EQ(colour, c.colour) << c.text;
        EXPECT_EQ(background, c.background) << c.text;
        EXPECT_EQ(notes, c.notes) << c.text;
    }
}

TEST(HtmlPaths, Resolve) {
    // A value that starts with a dot loses its first three characters, whatever they are:
    // "../x/y.htm" gives x/y.htm, but ".\p.htm" gives only .htm, and "." gives nothing. Other
    // values get "ARTICLES\" in front. The result holds 79 characters: 9 and 70 just fit, 9 and 71
    // are cut.
    struct {
        std::string value, expected;
        bool cut;
    } table[] = {
        {"..\\images\\pic.bmp", "images\\pic.bmp", false},
        {"../x/y.htm", "x/y.htm", false},
        {"pic.bmp", "ARTICLES\\pic.bmp", false},
        {".", "", false},
        {".\\p.htm", ".htm", false},
        {std::string(70, 'p'), "ARTICLES\\" + std::string(70, 'p'), false},
        {std::string(71, 'p'), "ARTICLES\\" + std::string(70, 'p'), true},
        {"../" + std::string(100, 'q'), std::string(79, 'q'), true},
    };
    for (const auto& c : table) {
        // Starts as the opposite of the expected answer, so the check fails if resolvePath leaves
        // the flag unset, in the rows without a cut as well.
        bool cut = !c.cut;
        EXPECT_EQ(std::string(resolvePath(c.value.c_str(), &cut)), c.expected) << c.value;
        EXPECT_EQ(cut, c.cut) << c.value;
    }
}

}  // namespace
