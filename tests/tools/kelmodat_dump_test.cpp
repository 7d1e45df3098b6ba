// kelmodat dump: a page of an archive as the JSON of its document, and the
// clean errors for a missing page, picture or font.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "html/htmlpage.h"
#include "html/jsonreader.h"
#include "support/fixtures.h"
#include "support/process.h"

#ifdef KELMODAT_BINARY

namespace {

using fixture::tMember;

// The page font of the HTML tests and the three other fonts the reader loads.
std::vector<tMember> withFonts(const std::vector<tMember>& pages) {
    // Eleven rows to match the height of 11 given to both Sans Serif fonts below, just as Bank
    // Gothic gets 25 rows for its 25.
    std::vector<std::string> rows(11, "#.");
    std::vector<tMember> m = htmltest::pageMembers(pages);
    m.push_back({"FONTS\\bgoth25b.sft", fixture::sft("Bank Gothic", 2, 25, {{0, std::vector<std::string>(25, "#")}})});
    m.push_back({"FONTS\\sanss11.sft", fixture::sft("Sans Serif", 0, 11, {{0, rows}})});
    m.push_back({"FONTS\\sanssb11.sft", fixture::sft("Sans Serif", 2, 11, {{0, rows}})});
    return m;
}

// Packs the members into a fresh archive and runs the tool on it. The caller never learns the
// archive's path, so a test that checks messages quoting it, or passes further options, must build
// its own command.
process::tResult dump(const std::vector<tMember>& members, const std::string& page) {
    process::tTempDir dir;
    dir.write("kelmo.dat", fixture::archive(members));
    return process::run({KELMODAT_BINARY, "dump", dir.file("kelmo.dat"), page});
}

TEST(KelmodatDump, APageAsJson) {
    // The \xe9 is one Latin-1 byte, and the space after it ends the hex escape. The second meta
    // has no name on purpose, and the link and the picture use relative paths.
    const std::string page =
        "<title>Caf\xe9 \"Nord\"</title><meta name=author content=\"A \\ B\"><meta content=x>\n"
        "<body style=\"background-color: rgb(0,0,64)\">"
        "<p align=center>Hi <a href=next.htm>go</a></p><img src=../images/big.bmp>";
    // The page is asked for in another case than it is stored in, so the lookup has to ignore
    // case.
    process::tResult r = dump(withFonts({{"ARTICLES\\p.htm", page}}), "articles\\P.HTM");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    bool ok = false;
    json::tValue doc = json::parse(r.out, ok);
    ASSERT_TRUE(ok) << r.out;
    EXPECT_EQ(doc["title"].text, "Café \"Nord\"");
    // Blue 64 of 255 on a five-bit scale is 64 * 31 / 255 = 7.78, cut to 7; a plain shift by three
    // would give 8.
    EXPECT_EQ(doc["background"].integer(), 7);
    ASSERT_EQ(doc["metas"].items.size(), 2u);
    EXPECT_EQ(doc["metas"][0]["name"].text, "author");
    EXPECT_EQ(doc["metas"][0]["content"].text, "A \\ B");
    // An attribute the page leaves out is null, which a reader can tell from an empty string.
    EXPECT_TRUE(doc["metas"][1]["name"].isNull());
    EXPECT_EQ(doc["metas"][1]["content"].text, "x");

    const auto& lines = doc["lines"].items;
    // An ASSERT, since the indexing below relies on there being three lines.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // The line before the paragraph: one space, in the page background.
    EXPECT_EQ(lines[0]["align"].integer(), 1);
    EXPECT_EQ(lines[0]["background"].integer(), 7);
    EXPECT_EQ(lines[0]["width"].integer(), htmltest::spaceWidth);
    EXPECT_EQ(lines[0]["height"].integer(), 16);
    // The centred paragraph: a word, a space and a link.
    const auto& centred = lines[1];
    EXPECT_EQ(centred["align"].integer(), 3);
    // "Hi" and "go" are two characters each, hence four character widths plus the one space.
    EXPECT_EQ(centred["width"].integer(), 4 * htmltest::charWidth + htmltest::spaceWidth);
    ASSERT_EQ(centred["elements"].items.size(), 3u);
    const auto& hi = centred["elements"][0];
    EXPECT_EQ(hi["kind"].text, "text");
    EXPECT_EQ(hi["text"].text, "Hi");
    EXPECT_EQ(hi["font"].text, "System");
    EXPECT_EQ(hi["height"].integer(), 16);
    EXPECT_EQ(hi["style"].integer(), 0);
    EXPECT_EQ(hi["colour"].integer(), 0);
    EXPECT_EQ(hi["width"].integer(), 2 * htmltest::charWidth);
    EXPECT_TRUE(hi["link"].isNull());
    const auto& go = centred["elements"][2];
    EXPECT_EQ(go["style"].integer(), 4);
    // The five blue bits all set in a 16-bit colour, the link colour when the body names none.
    EXPECT_EQ(go["colour"].integer(), 0x001F);
    // The href is resolved against the page's folder, which comes out as ARTICLES although the
    // command line said articles.
    EXPECT_EQ(go["link"].text, "ARTICLES\\next.htm");
    // The picture after the paragraph.
    ASSERT_EQ(lines[2]["elements"].items.size(), 1u);
    const auto& picture = lines[2]["elements"][0];
    EXPECT_EQ(picture["kind"].text, "image");
    EXPECT_EQ(picture["width"].integer(), 40);
    EXPECT_EQ(picture["height"].integer(), 30);
    EXPECT_TRUE(picture["link"].isNull());
    // The line is as high as its picture, not the 16 of a text line.
    EXPECT_EQ(lines[2]["height"].integer(), 30);
}

// An issue packed by the editors' own tool, its members compressed, dumps as
// the same archive stored does.
TEST(KelmodatDump, APackedCompressedIssueDumpsTheSame) {
    std::string page = "<title>Packed</title>\n";
    for (int i = 0; i < 50; ++i) page += "<p align=center>words and words <a href=p.htm>again</a></p>\n";
    std::vector<tMember> members = withFonts({{"ARTICLES\\p.htm", page}});
    process::tTempDir tree;
    for (const auto& m : members) {
        std::string path = m.name;
        size_t slash = path.find('\\');
        std::string folder = path.substr(0, slash);
        std::filesystem::create_directories(tree.file(folder));
        tree.write(folder + "/" + path.substr(slash + 1), m.data);
    }
    // The archive goes to a folder of its own, outside the tree being packed, so that it cannot
    // become one of its own members.
    process::tTempDir out;
    process::tResult packed =
        process::run({KELMODAT_BINARY, "pack", tree.path(), "-o", out.file("kelmo.dat"), "--lzw"});
    ASSERT_EQ(packed.status, 0) << packed.err;
    process::tResult fromPacked = process::run({KELMODAT_BINARY, "dump", out.file("kelmo.dat"), "ARTICLES\\p.htm"});
    process::tResult fromStored = dump(members, "ARTICLES\\p.htm");
    ASSERT_EQ(fromPacked.status, 0) << fromPacked.err;
    ASSERT_EQ(fromStored.status, 0) << fromStored.err;
    EXPECT_EQ(fromPacked.out, fromStored.out);
    // Equal outputs could both be empty or wrong, so one known field is looked for as well.
    EXPECT_NE(fromStored.out.find("\"title\": \"Packed\""), std::string::npos);
}

TEST(KelmodatDump, ControlBytesAndLatin1AreValidJson) {
    // Seven bytes: a, 0x01, 0x7F, 0xFF, a backslash, a quote and b. The last two before b must be
    // escaped in the JSON or the parse fails.
    std::string page = "a\x01\x7f\xff\\\"b";
    process::tResult r = dump(withFonts({{"ARTICLES\\p.htm", page}}), "ARTICLES\\p.htm");
    ASSERT_EQ(r.status, 0) << r.err;
    bool ok = false;
    json::tValue doc = json::parse(r.out, ok);
    ASSERT_TRUE(ok) << r.out;
    // Control bytes read as blanks; 0x7F and 0xFF are kept as Latin-1 characters.
    EXPECT_EQ(htmltest::compact(r.out), "a _ \x7fÿ\\\"b");
}

TEST(KelmodatDump, AMissingPageIsAnErrorNamingIt) {
    // The fonts are all there, so the page is the one thing missing.
    process::tResult r = dump(withFonts({}), "ARTICLES\\gone.htm");
    EXPECT_EQ(r.status, 1);
    // Nothing reaches standard output on failure, so a consumer never gets half a document.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ARTICLES\\gone.htm"), std::string::npos) << r.err;
}

// As render does: a picture the archive lacks is one warning line naming it,
// left out of the document, and the rest of the page is dumped.
TEST(KelmodatDump, AMissingPictureIsReportedAndLeftOut) {
    // The empty string is the run without the option. Both forms of the dump must give the same
    // warnings.
    for (const char* width : {"", "--width"}) {
        SCOPED_TRACE(width);
        process::tTempDir dir;
        dir.write("kelmo.dat", fixture::archive(withFonts(
                                   {{"ARTICLES\\p.htm", "before<img src=nothere.bmp>after<img src=gone.bmp>end"}})));
        std::vector<std::string> argv = {KELMODAT_BINARY, "dump", dir.file("kelmo.dat"), "ARTICLES\\p.htm"};
        if (*width) argv.insert(argv.end(), {"--width", "400"});
        process::tResult r = process::run(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "kelmodat: warning: " + dir.file("kelmo.dat") +
                             ": ARTICLES\\p.htm:1: no picture ARTICLES\\nothere.bmp, left out\n"
                             "kelmodat: warning: " + dir.file("kelmo.dat") +
                             ": ARTICLES\\p.htm:1: no picture ARTICLES\\gone.bmp, left out\n");
        bool ok = false;
        json::tValue doc = json::parse(r.out, ok);
        ASSERT_TRUE(ok) << r.out;
        EXPECT_NE(r.out.find("\"before\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\"end\""), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\"image\""), std::string::npos) << r.out;
    }
}

TEST(KelmodatDump, AMissingFontIsAnErrorNamingIt) {
    // Uses pageMembers without withFonts, so the three other fonts are absent. A page of one
    // letter still fails, and the message names Bank Gothic.
    std::vector<tMember> members = htmltest::pageMembers({{"ARTICLES\\p.htm", "a"}});
    process::tResult r = dump(members, "ARTICLES\\p.htm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("FONTS\\bgoth25b.sft"), std::string::npos) << r.err;
}

TEST(KelmodatDump, Usage) {
    // Status 2 is for wrong arguments and 1 for a failed dump. The archive named here does not
    // exist either, so the missing page argument must be noticed first.
    EXPECT_EQ(process::run({KELMODAT_BINARY, "dump", "only-one"}).status, 2);
    process::tResult help = process::run({KELMODAT_BINARY, "dump", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: kelmodat dump ARCHIVE PAGE"), std::string::npos);
}

}  // namespace

#else

// Built without the tool (no kelmodat target): its tests cannot run, and say so.
TEST(KelmodatDumpTool, NeedsTheProgram) { GTEST_SKIP() << "kelmodat was not built, so KELMODAT_BINARY names no program to run"; }

#endif
