// The parser over pages held in memory: tokens read in place give what the
// stream's own byte reads give, a picture shown many times is the same
// picture in each place, and texts of every length keep their words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/collection.h"
#include "core/stream.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"
#include "html/htmlimage.h"
#include "html/htmlline.h"
#include "html/htmlpage.h"
#include "html/htmlparser.h"
#include "html/htmltext.h"
#include "support/fixtures.h"

namespace {

struct tToken {
    std::string text;
    int32_t line;
    uint32_t position;  // the stream's position after the token
    bool operator==(const tToken&) const = default;
};

void PrintTo(const tToken& t, std::ostream* os) { *os << '"' << t.text << "\" line " << t.line << " at " << t.position; }

std::vector<tToken> tokensOf(cStream* stream) {
    cHtmlParser parser;
    std::vector<tToken> out;
    char buffer[tokenLimit + 1];
    for (int guard = 0; guard < 100000; ++guard) {
        parser.readToken(stream, buffer);
        if (parser.endOfInput && buffer[0] == '\0') break;
        out.push_back({buffer, parser.tokenLine, stream->getPos()});
        if (parser.endOfInput) break;
    }
    return out;
}

// A stream of another class is not read in place: each byte comes through
// read(), here the memory stream's own.
class tByteReads : public cMemoryStream {
public:
    tByteReads() : cMemoryStream(0, 4096) {}
};

std::vector<tToken> tokensByRead(const std::string& text) {
    auto* stream = new tByteReads;
    stream->write(text.data(), static_cast<uint32_t>(text.size()));
    stream->seek(0);
    std::vector<tToken> tokens = tokensOf(stream);
    destroy(stream);
    return tokens;
}

std::vector<tToken> tokensInMemory(const std::string& text, uint32_t blockSize) {
    auto* memory = new cMemoryStream(0, blockSize);
    memory->write(text.data(), static_cast<uint32_t>(text.size()));
    memory->seek(0);
    std::vector<tToken> tokens = tokensOf(memory);
    destroy(memory);
    return tokens;
}

std::string pages[] = {
    "",
    "<",
    "ab<i>cd\nef",
    "<<b>x<<",
    "a>b\n\n<p align=center>\tc\r\nd\x01\x80<br>",
    std::string(600, 'x') + "<b>" + std::string(513, 'y') + ">z\n" + std::string(1030, 'w') + "<",
    "<title>T</title>\n<p>" + std::string(40, 'a') + " <a href=\"x.htm\">b</a>\n</p>",
};

// Blocks of one, two, three and seven bytes put '<', '>' and line ends on
// every side of a block's edge.
TEST(HtmlTokenReaderInMemory, GivesTheTokensAndPositionsOfByteReads) {
    for (const std::string& page : pages) {
        const std::vector<tToken> expected = tokensByRead(page);
        for (uint32_t blockSize : {1u, 2u, 3u, 7u, 4096u})
            EXPECT_EQ(tokensInMemory(page, blockSize), expected) << "block size " << blockSize << ", page " << page.substr(0, 40);
    }
}

// The same page from the archive (an archive member) gives the same tokens.
TEST(HtmlTokenReaderInMemory, AnArchiveMemberReadsLikeItsBytes) {
    const std::string& page = pages[5];
    fixture::tArchive archive({{"ARTICLES\\x.htm", page}});
    auto* member = new cArchiveStream("ARTICLES\\x.htm");
    EXPECT_EQ(tokensOf(member), tokensByRead(page));
    destroy(member);
}

// A stream in error gives no token, however its bytes are held.
TEST(HtmlTokenReaderInMemory, AStreamInErrorEndsAtOnce) {
    auto* memory = new cMemoryStream(0, 4);
    memory->write("abcdef", 6);
    memory->error(stPosition, 0);
    EXPECT_TRUE(tokensOf(memory).empty());
    destroy(memory);
}

std::vector<const cImage*> picturesOf(cHtmlDocument* document) {
    std::vector<const cImage*> out;
    for (int32_t i = 0; i < document->lines->count; ++i) {
        cCollection* e = document->lines->at<cHtmlLine>(i)->elements;
        for (int32_t j = 0; j < e->count; ++j)
            if (e->at<cHtmlElement>(j)->kind == hkImage) out.push_back(e->at<cHtmlImage>(j)->image);
    }
    return out;
}

std::vector<uint16_t> pixelsOf(const cImage* image) {
    if (!image->pixels) return {};
    return {image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height};
}

// Each element owns a picture of its own with the member's pixels, whether
// it was the first on the page to show it or not.
TEST(HtmlParserPictures, APictureShownAgainIsTheSamePicture) {
    fixture::tArchive archive(htmltest::pageMembers(
        {{"ARTICLES\\x.htm",
          "<img src=\"../images/pic.bmp\">a<img src=\"pic.bmp\"><br><img src=\"../images/pic.bmp\">"
          "<img src=\"../images/big.bmp\"><img src=\"pic.bmp\"><img src=\"../images/pic.bmp\">"
          "<img src=\"../fonts/system16.sft\"><img src=\"../fonts/system16.sft\">"}}));
    htmltest::tPageFont font;
    const cImage small("IMAGES\\pic.bmp");
    const cImage tiny("ARTICLES\\pic.bmp");
    const cImage big("IMAGES\\big.bmp");
    auto* document = new cHtmlDocument("ARTICLES\\x.htm");
    const std::vector<const cImage*> shown = picturesOf(document);
    const std::vector<const cImage*> expected = {&small, &tiny, &small, &big, &tiny, &small};
    ASSERT_EQ(shown.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i]->width, expected[i]->width) << i;
        EXPECT_EQ(shown[i]->height, expected[i]->height) << i;
        EXPECT_EQ(pixelsOf(shown[i]), pixelsOf(expected[i])) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(shown[i]->pixels, shown[j]->pixels) << i << " shares with " << j;
    }
    // A member that is not a picture is empty each time.
    for (size_t i = expected.size(); i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->pixels, nullptr);
        EXPECT_EQ(shown[i]->width, 0);
    }
    destroy(document);
}

// A picture first shown in the title goes with the title's elements when the
// title ends; the page's later uses of it are pictures of their own all the
// same (under the sanitizers: nothing freed is read).
TEST(HtmlParserPictures, APictureFirstShownInTheTitleIsStillShownAfterIt) {
    fixture::tArchive archive(htmltest::pageMembers(
        {{"ARTICLES\\x.htm",
          "<title>T<img src=\"../images/pic.bmp\"></title><img src=\"../images/pic.bmp\"><br>"
          "<title><img src=\"../images/big.bmp\"></title><img src=\"../images/big.bmp\"><img "
          "src=\"../images/pic.bmp\">"}}));
    htmltest::tPageFont font;
    const cImage small("IMAGES\\pic.bmp");
    const cImage big("IMAGES\\big.bmp");
    auto* document = new cHtmlDocument("ARTICLES\\x.htm");
    const std::vector<const cImage*> shown = picturesOf(document);
    const std::vector<const cImage*> expected = {&small, &big, &small};
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i]->width, expected[i]->width) << i;
        EXPECT_EQ(pixelsOf(shown[i]), pixelsOf(expected[i])) << i;
    }
    destroy(document);
}

// Texts of every length around the short-word size, made and freed in a
// mixed order many times over, keep their words and widths.
TEST(HtmlTextStorage, WordsOfEveryLengthSurviveMixedFrees) {
    fixture::tArchive archive(htmltest::pageMembers({}));
    htmltest::tPageFont font;
    auto word = [](int n, int k) {
        std::string w;
        for (int i = 0; i < n; ++i) w += static_cast<char>('a' + (i + k) % 26);
        return w;
    };
    std::vector<std::unique_ptr<cHtmlText, void (*)(cHtmlText*)>> texts;
    auto make = [&](int k) {
        const std::string w = word(k % 40, k);
        texts.emplace_back(new cHtmlText(w.c_str(), htmlFont, 0, nullptr), [](cHtmlText* t) { destroy(t); });
    };
    for (int k = 0; k < 5000; ++k) make(k);
    // Every third freed, then as many made again, twice.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = round; i < texts.size(); i += 3) texts[i].reset();
        for (size_t i = 0; i < texts.size(); ++i)
            if (!texts[i]) {
                const std::string w = word(static_cast<int>(i) % 40, static_cast<int>(i));
                texts[i].reset(new cHtmlText(w.c_str(), htmlFont, 0, nullptr));
            }
    }
    int wrong = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string w = word(static_cast<int>(i) % 40, static_cast<int>(i));
        if (texts[i]->text != w || texts[i]->width != textWidth(w.c_str(), htmlFont) ||
            texts[i]->width != htmltest::charWidth * static_cast<int>(w.size()))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    const cHtmlText none(nullptr, nullptr, 0, nullptr);
    EXPECT_STREQ(none.text, "");
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

}  // namespace

namespace {

// Empty lines in a row that cannot be told apart are one line at several
// places; a line of one space that differs in anything (alignment, band,
// colour, link) is a line of its own, and so is every line with a word.
TEST(HtmlEmptyLines, LinesOfOneSpaceInARowAreHeldOnce) {
    const std::string page =
        "<p><p><br>x<br><br><br><p align=center><p align=center></p></p>"
        "<font color=\"#FF0000\"><br><br></font><a href=a.htm><br><br></a><a href=b.htm><br></a><br>";
    fixture::tArchive archive(htmltest::pageMembers({{"ARTICLES\\e.htm", page}}));
    htmltest::tPageFont font;
    EXPECT_EQ(htmltest::parseCompact("ARTICLES\\e.htm"),
              "_ | _ | _ | x | _ | _ | _ | <c> _ | <c> _ | <c> _ | _{F800} | _{F800} | _{001F,u,->ARTICLES\\a.htm} | "
              "_{001F,u,->ARTICLES\\a.htm} | _{001F,u,->ARTICLES\\b.htm} | _");
    auto* document = new cHtmlDocument("ARTICLES\\e.htm");
    std::string shared;
    for (int32_t i = 1; i < document->lines->count; ++i)
        shared += document->lines->at<cHtmlLine>(i) == document->lines->at<cHtmlLine>(i - 1) ? '=' : '.';
    EXPECT_EQ(shared, "==..==.==.=.=..");
    destroy(document);
}

}  // namespace
