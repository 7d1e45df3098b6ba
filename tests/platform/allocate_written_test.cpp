// Blocks that are about to be written all over: any size, writable from end
// to end, zeros where asked for even on memory used before, and freed with
// std::free. The large ones start on a huge-page boundary, which is what
// lets the system map them with huge pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

struct tWrittenCase {
    const char* what;
    size_t bytes;
    bool large;
};

void PrintTo(const tWrittenCase& c, std::ostream* os) { *os << c.what; }

class AllocateWritten : public testing::TestWithParam<tWrittenCase> {};

TEST_P(AllocateWritten, GivesAWholeBlockThatStartsAsZerosWhenAsked) {
    const tWrittenCase& c = GetParam();
    // Twice over: the second block may be the first one's memory again.
    for (int round = 0; round < 2; ++round) {
        auto* block = static_cast<uint8_t*>(platform::allocateWritten(c.bytes, 1, true));
        ASSERT_NE(block, nullptr);
        size_t nonZero = 0;
        for (size_t i = 0; i < c.bytes; ++i) nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u) << "round " << round;
        if (c.large) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2u << 20), 0u);
        }
        std::memset(block, 0xA5, c.bytes);
        std::free(block);
    }
}

TEST_P(AllocateWritten, GivesAWritableBlockWithoutZeroing) {
    const tWrittenCase& c = GetParam();
    auto* block = static_cast<uint8_t*>(platform::allocateWritten(c.bytes, 1, false));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < c.bytes; ++i) block[i] = static_cast<uint8_t>(i * 7);
    size_t wrong = 0;
    for (size_t i = 0; i < c.bytes; ++i) wrong += block[i] != static_cast<uint8_t>(i * 7);
    EXPECT_EQ(wrong, 0u);
    std::free(block);
}

TEST(AllocateWrittenSize, ThatDoesNotFitGivesNothing) {
    EXPECT_EQ(platform::allocateWritten(SIZE_MAX / 2 + 1, 2, true), nullptr);
    EXPECT_EQ(platform::allocateWritten(SIZE_MAX, SIZE_MAX, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AllocateWritten,
    testing::Values(tWrittenCase{"nothing", 0, false}, tWrittenCase{"one byte", 1, false},
                    tWrittenCase{"a page and a bit", 4097, false},
                    tWrittenCase{"just under half a megabyte", 512 * 1024 - 2, false},
                    tWrittenCase{"half a megabyte", 512 * 1024, true},
                    tWrittenCase{"an 800 x 600 frame", 800 * 600 * 2, true},
                    tWrittenCase{"a 1024 x 768 picture", 1024 * 768 * 2, true},
                    tWrittenCase{"a huge page and a byte", (2u << 20) + 1, true}),
    [](const testing::TestParamInfo<tWrittenCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
