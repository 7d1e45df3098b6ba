// tools/common's readers: a font file read with the reader's font reader and
// an archive's members with the reader's walk, each refusing what the reader
// would find wrong, with the file's name in the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "tools/common/archive_members.h"
#include "tools/common/font_file.h"

namespace {

// Removes writeTemp's folder.
struct tTempFile {
    std::string path;
    explicit tTempFile(const std::string& bytes) : path(fixture::writeTemp("f", bytes)) {}
    ~tTempFile() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }
};

const std::string twoGlyphs = fixture::sft("Sans", 2, 2, {{'a', {"#.", ".#"}}, {0, {"#", "#"}}});

struct tFontCase {
    const char* what;
    std::string bytes;
    std::string error;  // after "PATH: ", or "" when the font is read
};
void PrintTo(const tFontCase& c, std::ostream* os) { *os << c.what; }

class FontFile : public testing::TestWithParam<tFontCase> {};

TEST_P(FontFile, IsReadAsTheReaderReadsIt) {
    const tFontCase& c = GetParam();
    const tTempFile file(c.bytes);
    tools::tFontFile font;
    std::string error;
    const bool read = tools::readFontFile(file.path, font, error);
    if (!c.error.empty()) {
        EXPECT_FALSE(read);
        EXPECT_EQ(error, file.path + ": " + c.error);
        return;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(font.face, "Sans");
    EXPECT_EQ(font.style, 2);
    EXPECT_EQ(font.height, 2);
    EXPECT_EQ(font.width['a'], 2);
    EXPECT_EQ(font.bits['a'], (std::vector<uint8_t>{1, 0, 0, 1}));
    EXPECT_EQ(font.width[0], 1);
    EXPECT_EQ(font.width['b'], -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontFile,
    testing::Values(tFontCase{"a whole font", twoGlyphs, ""},
                    tFontCase{"a later record of a code in place of the first",
                              fixture::sft("Sans", 2, 2, {{'a', {"###", "###"}}, {'a', {"#.", ".#"}}, {0, {"#", "#"}}}),
                              ""},
                    tFontCase{"cut inside the face name", twoGlyphs.substr(0, 3), "too short for a font"},
                    tFontCase{"no rows", fixture::sft("Sans", 0, 0, {}), "the font height is not positive"},
                    tFontCase{"cut inside a bitmap", twoGlyphs.substr(0, twoGlyphs.size() - 1),
                              "glyph records do not end with the member"}),
    [](const testing::TestParamInfo<tFontCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(FontFile, ThatIsNotThereCannotBeRead) {
    tools::tFontFile font;
    std::string error;
    EXPECT_FALSE(tools::readFontFile("/nonexistent/font.sft", font, error));
    EXPECT_EQ(error.rfind("cannot read /nonexistent/font.sft", 0), 0u) << error;
}

TEST(ArchiveMembers, AreListedInRecordOrderWithTheirSizes) {
    // A record of another type is passed over; an LZW member whose codes
    // could not give its size is listed as recorded (nothing is decoded).
    const tTempFile file(fixture::member({"FONTS\\a.sft", "abcde"}) + fixture::otherRecord(7, "xyz") +
                         fixture::member({"IMAGES\\big.bmp", std::string(40, 'x'), 1, 100000}));
    std::vector<tools::tArchiveMember> members;
    std::string error;
    ASSERT_TRUE(tools::readArchiveMembers(file.path, members, error)) << error;
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, "FONTS\\a.sft");
    EXPECT_EQ(members[0].size, 5u);
    EXPECT_EQ(members[0].stored, 5u);
    EXPECT_EQ(members[0].method, 0);
    EXPECT_EQ(members[1].name, "IMAGES\\big.bmp");
    EXPECT_EQ(members[1].size, 100000u);
    EXPECT_EQ(members[1].stored, 40u);
    EXPECT_EQ(members[1].method, 1);
}

TEST(ArchiveMembers, ADamagedRecordIsRefusedWithItsOffset) {
    const std::string first = fixture::member({"A", "abc"});
    const std::string second = fixture::member({"B", std::string(40, 'x'), 1, 100000});
    const struct {
        const char* what;
        std::string bytes;
        std::string fault;
    } table[] = {
        {"cut in its header", first + second.substr(0, 3), "the file ends inside the record header"},
        {"cut in its data", first + second.substr(0, second.size() - 1), "the record runs past the end of the file"},
        {"a member name of no bytes", first + fixture::member({"", "abc"}), "the member name is empty"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        const tTempFile file(c.bytes);
        std::vector<tools::tArchiveMember> members;
        std::string error;
        EXPECT_FALSE(tools::readArchiveMembers(file.path, members, error));
        EXPECT_EQ(error, file.path + ": damaged record at offset " + std::to_string(first.size()) + ": " + c.fault);
    }
}

}  // namespace
