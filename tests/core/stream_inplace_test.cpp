// cMemoryStream::readInPlace: the bytes where they lie, only within one block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/stream.h"

namespace {

struct tInPlaceCase {
    const char* name;
    uint32_t position;
    uint32_t count;
    const char* bytes;  // none: not in place
};
std::ostream& operator<<(std::ostream& os, const tInPlaceCase& c) { return os << c.name; }

class MemoryStreamInPlace : public testing::TestWithParam<tInPlaceCase> {};

// Ten bytes in blocks of four: "abcd" "efgh" "ij".
TEST_P(MemoryStreamInPlace, GivesBytesOfOneBlockOrNothing) {
    const tInPlaceCase& c = GetParam();
    cMemoryStream stream(0, 4);
    stream.write("abcdefghij", 10);
    stream.seek(c.position);
    const uint8_t* p = stream.readInPlace(c.count);
    if (c.bytes) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), c.count), c.bytes);
        EXPECT_EQ(stream.getPos(), c.position + c.count);
    } else {
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(stream.getPos(), c.position);
    }
    EXPECT_EQ(stream.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryStreamInPlace,
    testing::Values(tInPlaceCase{"a whole first block", 0, 4, "abcd"}, tInPlaceCase{"the end of a block", 6, 2, "gh"},
                    tInPlaceCase{"the short last block", 8, 2, "ij"}, tInPlaceCase{"one byte", 5, 1, "f"},
                    tInPlaceCase{"across two blocks", 3, 2, nullptr}, tInPlaceCase{"past the end", 9, 2, nullptr},
                    tInPlaceCase{"at the end", 10, 1, nullptr}, tInPlaceCase{"nothing asked", 2, 0, nullptr}));

TEST(MemoryStreamInPlace, NothingAfterAnError) {
    cMemoryStream stream(0, 4);
    stream.write("abcd", 4);
    stream.seek(0);
    char buffer[8];
    stream.read(buffer, 8);  // past the end: the status sticks
    ASSERT_NE(stream.status, 0);
    const uint32_t at = stream.getPos();
    EXPECT_EQ(stream.readInPlace(1), nullptr);
    EXPECT_EQ(stream.getPos(), at);
}

// A stream moved past by readInPlace reads on from there as read() would.
TEST(MemoryStreamInPlace, ReadGoesOnBehindIt) {
    cMemoryStream stream(0, 4);
    stream.write("abcdefghij", 10);
    stream.seek(0);
    ASSERT_NE(stream.readInPlace(3), nullptr);
    char buffer[4] = {};
    stream.read(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "def");
}

}  // namespace
