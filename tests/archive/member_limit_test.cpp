// Members larger than the reader decodes as a page or a picture: the stream
// opened with a limit decodes up to it and nothing past it, a picture of
// such a member is empty, and such a page is one that cannot be opened.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "core/collection.h"
#include "core/stream.h"
#include "graphics/image.h"
#include "html/htmldocument.h"
#include "html/htmlpage.h"
#include "support/cases.h"
#include "support/fatal.h"
#include "support/fixtures.h"

namespace {

// One member and the largest decoded size allowed for it; decoded is true when the whole member
// must be readable and false when the stream must refuse it.
struct tLimitCase : testcases::tNamedCase {
    fixture::tMember member;
    uint32_t limit;
    bool decoded;
};

class MemberLimit : public testing::TestWithParam<tLimitCase> {};

TEST_P(MemberLimit, DecodesUpToTheLimitAndNothingPastIt) {
    const tLimitCase& c = GetParam();
    fixture::tArchive archive({c.member});
    auto* stream = new cArchiveStream(c.member.name.c_str(), c.limit);
    // A negative size means none was given, so the length of the data counts. A compressed member
    // states its decoded size: 100 for the run of x, though its codes take fewer bytes.
    const uint32_t size = c.member.size >= 0 ? static_cast<uint32_t>(c.member.size) : static_cast<uint32_t>(c.member.data.size());
    EXPECT_EQ(stream->recordedSize, size);
    EXPECT_EQ(stream->oversized, !c.decoded);
    if (c.decoded) {
        EXPECT_EQ(stream->status, stOk);
        EXPECT_EQ(stream->getSize(), size);
    } else {
        // Refusal is all or nothing: the error is there once the stream is made, and not even the
        // bytes under the limit are kept.
        EXPECT_EQ(stream->status, stNoMemory);
        EXPECT_EQ(stream->getSize(), 0u);
        char byte = 0;
        stream->read(&byte, 1);
        EXPECT_NE(stream->status, stOk);
    }
    destroy(stream);
}

// The limit is inclusive: 5 bytes pass a limit of 5 and 6 do not. Compressed members are measured
// by their decoded size, so 101 fails against 100 however short the codes are.
INSTANTIATE_TEST_SUITE_P(
    Table, MemberLimit,
    testing::Values(tLimitCase{"stored, at the limit", {"A", "12345"}, 5, true},
                    tLimitCase{"stored, one byte over", {"A", "123456"}, 5, false},
                    tLimitCase{"no limit", {"A", "123456"}, UINT32_MAX, true},
                    tLimitCase{"compressed, at the limit", {"A", fixture::lzwCodes(std::string(100, 'x')), 1, 100}, 100, true},
                    tLimitCase{"compressed, one byte over", {"A", fixture::lzwCodes(std::string(101, 'x')), 1, 101}, 100, false},
                    tLimitCase{"2 GB claimed in a few kilobytes", fixture::claimedLzwMember("A", 2000000000u),
                               memberSizeLimit, false}));

// A page of exactly the limit opens (line ends only, which cost nothing).
TEST(MemberLimitPages, APageOfSixteenMegabytesOpens) {
    fixture::tArchive archive(htmltest::pageMembers({{"ARTICLES\\big.htm", std::string(memberSizeLimit - 1, '\n') + "x"}}));
    htmltest::tPageFont font;
    auto* document = new cHtmlDocument("ARTICLES\\big.htm");
    EXPECT_EQ(document->lines->count, 1);
    destroy(document);
}

TEST(MemberLimitPages, ALargerPageCannotBeOpened) {
    fixture::tArchive archive(htmltest::pageMembers({fixture::claimedLzwMember("ARTICLES\\big.htm", memberSizeLimit + 1)}));
    htmltest::tPageFont font;
    // The pattern is a regular expression, so the backslashes and dots of the name are escaped in
    // it. Two lines are expected: why the member was refused, then the failed page that ends the
    // process.
    EXPECT_FATAL(cHtmlDocument("ARTICLES\\big.htm"),
                 "ARTICLES\\\\big\\.htm is a member of 16777217 bytes, more than the 16777216 read of a page or picture: "
                 "not read\nFatal: Can't open HTML document: ARTICLES\\\\big\\.htm\n$");
}

// A picture member over the limit is an empty picture, as an unreadable one is.
TEST(MemberLimitPictures, ALargerPictureIsEmpty) {
    fixture::tArchive archive({fixture::claimedLzwMember("IMAGES\\big.bmp", memberSizeLimit + 1)});
    // Unlike a page, a refused picture does not end the process: the constructor returns and
    // leaves its report on stderr.
    testing::internal::CaptureStderr();
    const cImage image("IMAGES\\big.bmp");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(err, "kelmo: IMAGES\\big.bmp is a member of 16777217 bytes, more than the 16777216 read of a page or "
                   "picture: not read\n");
}

TEST(MemberLimitPictures, AWiderPictureIsEmptyAndSaysSo) {
    // One pixel over 4096 across but only a few kilobytes, so the pixel limit refuses it, not the
    // byte limit. The escape byte in the name must be reported as the four characters \x1b, not
    // raw.
    fixture::tArchive archive({{"IMAGES\\wide\x1b.bmp", fixture::bmp8(4097, 2, {{1, 2, 3}}, {})}});
    testing::internal::CaptureStderr();
    const cImage image("IMAGES\\wide\x1b.bmp");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(err, "kelmo: IMAGES\\wide\\x1b.bmp is a picture of 4097 x 2 pixels, more than 4096 across or down: not shown\n");
}

}  // namespace
