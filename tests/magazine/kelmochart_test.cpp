// kelmochart on a small archive made here: the figures it writes into a page
// template are those of that archive, the word figures those of the pages it is
// given and fills, a template naming no figure is refused,
// and every picture it draws is an 8-bit BMP that fits the narrowest page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/process.h"

namespace {

const std::string tool = std::string(KELMO_BUILD_DIR) + "/tools/kelmochart/kelmochart";
const std::string fonts = std::string(KELMO_BUILD_DIR) + "/magazine/tree/FONTS/";
const std::string music = std::string(KELMO_BUILD_DIR) + "/magazine/music/";

struct tChart {
    process::tTempDir dir;
    process::tResult result;
    // By default two members: one stored as it is (5 bytes), one of 1,000 bytes as 40 bytes of code.
    tChart(const std::string& templateText, bool images = false, std::string archive = "",
           const std::string& textPage = "") {
        if (archive.empty())
            archive = fixture::archive({{"FONTS\\a.sft", "abcde"}, {"IMAGES\\big.bmp", std::string(40, 'x'), 1, 1000}});
        dir.write("a.dat", archive);
        dir.write("page.htm.in", templateText);
        std::vector<std::string> argv = {tool, "--archive", dir.file("a.dat")};
        for (const char* f : {"bgoth25b.sft", "sanss11.sft", "sanssb11.sft", "system16.sft"}) {
            argv.push_back("--font");
            argv.push_back(fonts + f);
        }
        for (const char* m : {"kelmo-1.it", "kelmo-2.it"}) {
            argv.push_back("--module");
            argv.push_back(music + m);
        }
        if (images) {
            argv.push_back("--images");
            argv.push_back(dir.path());
        }
        argv.insert(argv.end(), {"--page", dir.file("page.htm.in"), dir.file("page.htm")});
        if (!textPage.empty()) {
            dir.write("text.htm", textPage);
            argv.insert(argv.end(), {"--text", dir.file("text.htm")});
        }
        result = process::run(argv);
    }
};

TEST(Kelmochart, FillsATemplateWithTheFiguresOfItsArchive) {
    // The sums behind the expected text: 5 + 1,000 bytes make 1,005, 5 + 40 stored make 45, and 45
    // of 1,005 is 4.48%, printed as 4.5.
    tChart c("<p>{{members_count}} members, {{members_size}} bytes, {{members_stored}} packed, "
             "{{members_percent}}%; largest {{largest_name}}</p>\n{{member_rows}}");
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    EXPECT_EQ(c.dir.read("page.htm"),
              "<p>2 members, 1,005 bytes, 45 packed, 4.5%; largest IMAGES\\big.bmp</p>\n"
              "FONTS\\a.sft: 5 bytes, packed 5 (100.0%)<br>\n"
              "IMAGES\\big.bmp: 1,000 bytes, packed 40 (4.0%)<br>\n");
}

// The words of a page as the reader shows it: the title and the markup left out, a
// line break parting words. The filled page counts too, with the word it names.
TEST(Kelmochart, CountsTheWordsOfThePagesItFillsAndIsGiven) {
    tChart c("<title>Not counted here</title>\n<p>{{words_total}} words, most {{top_word_1}} {{top_word_1_uses}}, "
             "{{reading_minutes}} minutes</p>\n",
             false, "",
             "<title>Nor here</title>\n<p align=center>zebra zebra <font color=\"#FFFFFF\">zebra</font> and<br>the "
             "lion's 12 share</p>\n");
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    // Seven words on the given page (12 holds no letter), four on the filled one; the
    // filled page's own "zebra" makes four.
    EXPECT_EQ(c.dir.read("page.htm"), "<title>Not counted here</title>\n<p>11 words, most zebra 4, 0 minutes</p>\n");
}

TEST(Kelmochart, RefusesAFigureItDoesNotKnow) {
    // The second template opens a figure and never closes it.
    const char* table[] = {"{{no_such_figure}}", "text {{members_count"};
    for (const char* t : table) {
        SCOPED_TRACE(t);
        tChart c(t);
        EXPECT_EQ(c.result.status, 1);
        EXPECT_EQ(c.result.err.rfind("kelmochart: ", 0), 0u) << c.result.err;
        // The first line break must be the last character. Empty output would match too, since
        // find gives npos and 0 - 1 wraps to the same value, but the prefix check above rules that
        // out.
        EXPECT_EQ(c.result.err.find('\n'), c.result.err.size() - 1) << "one line";
    }
}

TEST(Kelmochart, RefusesADamagedArchive) {
    std::string whole = fixture::archive({{"FONTS\\a.sft", "abcde"}});
    // One copy loses its last byte, the other keeps three bytes, fewer than the five that start a
    // record.
    const std::string table[] = {whole.substr(0, whole.size() - 1), whole.substr(0, 3)};
    for (const auto& damaged : table) {
        tChart c("{{members_count}}", false, damaged);
        EXPECT_EQ(c.result.status, 1);
        EXPECT_NE(c.result.err.find("a.dat"), std::string::npos) << c.result.err;
        EXPECT_FALSE(c.dir.exists("page.htm"));
    }
}

TEST(Kelmochart, DrawsEightBitPicturesThatFitThePage) {
    tChart c("", true);
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    for (const char* name : {"chsizes", "chratio", "chnotes", "chinst", "chglyphs", "chwords", "chpages", "record", "lzwwidth", "pixel565",
                             "swatches", "glyphs", "specimen", "waves", "roll", "dither", "coder", "musician", "artist",
                             "column"}) {
        SCOPED_TRACE(name);
        std::string b = c.dir.read(std::string(name) + ".bmp");
        ASSERT_GE(b.size(), 54u);
        auto le = [&](size_t at, int n) {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
            return v;
        };
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(le(28, 2), 8u) << "bits a pixel";
        EXPECT_EQ(le(30, 4), 0u) << "compression";
        EXPECT_LE(le(46, 4), 256u);
        EXPECT_LE(le(18, 4), 495u) << "wider than the page view at 640 x 480";
        EXPECT_EQ(b.size(), le(10, 4) + (le(18, 4) + 3) / 4 * 4 * le(22, 4));
    }
}

}  // namespace
