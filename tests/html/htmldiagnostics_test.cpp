// What the parser tells an editor's tool about a page: warnings with their
// lines, the pictures and link targets it names. The reader passes no sink.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/collection.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmldump.h"
#include "html/htmlpage.h"
#include "support/fixtures.h"

namespace {

// Parses small pages with a sink that notes each call as "line:value", then compares the joined
// notes with what the page should cause. The sink is called while cHtmlDocument is being
// constructed, so a recorder is complete as soon as the constructor returns. Each test sets up the
// archive first and the page font second, because the font is loaded from the current archive. The
// last two tests also look at the document, since the sink's answer about a picture decides
// whether it appears there.
class tRecorder : public cHtmlDiagnostics {
public:
    std::vector<std::string> warnings, pictures, links;
    // The answer given for every picture: true lets the parser load it, false leaves it out of the
    // document.
    bool loadPictures = true;
    void warning(int32_t line, const char* code, const char* text) override {
        // Only the code is recorded, so the wording can change without touching the tables, but it
        // must not be empty.
        EXPECT_NE(text[0], '\0');
        warnings.push_back(std::to_string(line) + ":" + code);
    }
    bool picture(int32_t line, const char* path) override {
        pictures.push_back(std::to_string(line) + ":" + path);
        return loadPictures;
    }
    void link(int32_t line, const char* href) override { links.push_back(std::to_string(line) + ":" + href); }
};

// No items give "", which is what the table expects of a page without warnings.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : " ") + s;
    return out;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct tCase {
    const char* what;
    std::string page;
    std::string warnings;
};

std::ostream& operator<<(std::ostream& os, const tCase& c) { return os << c.what; }

TEST(HtmlDiagnostics, WarningsForSurprisingMarkup) {
    // Lines count from 1: two line ends stand before the br/ of "a\n\nb<br/>c", hence
    // "3:br-slash". Several rows sit right at a limit: a title of 127 passes and one of 128 warns,
    // and a path of 71 becomes 80 characters with "ARTICLES\" in front, one more than the 79 that
    // fit.
    const tCase table[] = {
        {"a quoted capital colour is fine", "<font color=\"#FF0000\">x</font>", ""},
        {"an unquoted capital colour reads black", "<font color=#FF0000>x", "1:colour-unquoted"},
        {"lower-case hex letters count for nothing", "<font color=\"#ff0000\">x", "1:colour-lowercase"},
        {"so do unquoted ones written in lower case", "<font color=#00ff00>x", "1:colour-lowercase"},
        {"digits alone are fine unquoted", "<font color=#008000>x", ""},
        {"br/ breaks nothing", "a\n\nb<br/>c", "3:br-slash"},
        {"br / is fine", "a<br />b", ""},
        {"an unquoted link colour", "<body link=#0000FF>", "1:link-unquoted"},
        {"a quoted link colour is fine", "<body link=\"#0000FF\">", ""},
        {"no space after a style colon", "x\n<p style=\"color:rgb(1,2,3)\">", "2:style-colon-space"},
        {"no space after a style semicolon", "<p style=\"color: rgb(1,2,3);color: rgb(0,0,0)\">",
         "1:style-semicolon-space"},
        {"a long style value", "<p style=\"color: rgb(0000000255,0,000000000255)\">", "1:style-value-long"},
        {"a long style name", "<body style=\"" + repeat("n", 30) + ": x\">", "1:style-name-long"},
        {"nesting deeper than the stacks",
         repeat("<p>", 10),
         "1:nesting 1:nesting 1:nesting 1:nesting 1:nesting 1:nesting 1:nesting"},
        {"nine fonts", repeat("<font color=\"#00FF00\">", 9), "1:nesting"},
        {"a long title", "<title>" + repeat("T", 128) + "</title>", "1:title-long"},
        {"a title of 127 is fine", "<title>" + repeat("T", 127) + "</title>", ""},
        {"img without src", "<img alt=x>", "1:img-no-src"},
        {"a without href", "<a name=top>x</a>", "1:a-no-href"},
        {"a long tag", "<" + repeat("w", 513) + ">", "1:token-long"},
        {"a long text run loses nothing and is fine", repeat("w", 1500), ""},
        {"a long path", "<a href=" + repeat("p", 71) + ">x</a>", "1:path-long"},
        {"a page without surprises", "<title>T</title>\n<p align=center>a <a href=x.htm>b</a></p>", ""},
    };
    std::vector<fixture::tMember> pages;
    // One archive holds all the pages, each named by its row's index; the second loop builds the
    // same names again.
    for (size_t i = 0; i < std::size(table); ++i)
        pages.push_back({"ARTICLES\\w" + std::to_string(i) + ".htm", table[i].page});
    fixture::tArchive archive(htmltest::pageMembers(pages));
    htmltest::tPageFont font;
    for (size_t i = 0; i < std::size(table); ++i) {
        // A new recorder for each page keeps one row's warnings out of the next.
        tRecorder recorder;
        std::string name = "ARTICLES\\w" + std::to_string(i) + ".htm";
        destroy(new cHtmlDocument(name.c_str(), &recorder));
        EXPECT_EQ(joined(recorder.warnings), table[i].warnings) << table[i];
    }
}

TEST(HtmlDiagnostics, PicturesAndLinksWithTheirLines) {
    const char* page = "<img src=../images/pic.bmp>\n<a href=x.htm>a</a>\n\n<IMG SRC=\"pic.bmp\"><a href=../y.htm>";
    fixture::tArchive archive(htmltest::pageMembers({{"ARTICLES\\p.htm", page}}));
    htmltest::tPageFont font;
    tRecorder recorder;
    auto* document = new cHtmlDocument("ARTICLES\\p.htm", &recorder);
    EXPECT_EQ(joined(recorder.pictures), "1:images\\pic.bmp 4:ARTICLES\\pic.bmp");
    EXPECT_EQ(joined(recorder.links), "2:ARTICLES\\x.htm 4:y.htm");
    // Taken before the document is destroyed, to compare with a parse that has no sink.
    std::string withSink = htmlDocumentJson(document);
    destroy(document);
    // With pictures loaded the sink changes nothing of the document.
    document = new cHtmlDocument("ARTICLES\\p.htm");
    EXPECT_EQ(htmlDocumentJson(document), withSink);
    destroy(document);
}

TEST(HtmlDiagnostics, APictureTheSinkRefusesIsLeftOut) {
    // The archive has no missing.bmp and opening it would be fatal, so this passes only if the
    // sink is asked before the picture is loaded.
    fixture::tArchive archive(htmltest::pageMembers({{"ARTICLES\\p.htm", "a<img src=missing.bmp>b"}}));
    htmltest::tPageFont font;
    tRecorder recorder;
    recorder.loadPictures = false;
    auto* document = new cHtmlDocument("ARTICLES\\p.htm", &recorder);
    EXPECT_EQ(joined(recorder.pictures), "1:ARTICLES\\missing.bmp");
    EXPECT_EQ(htmltest::compact(htmlDocumentJson(document)), "a b");
    destroy(document);
}

}  // namespace
