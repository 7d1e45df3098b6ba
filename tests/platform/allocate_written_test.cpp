// Blocks that are about to be written all over: any size, writable from end
// to end, zeros where asked for even on memory used before, and freed with
// freeWritten.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/address_sanitizer.h"
#include "platform/written_blocks.h"
#include "support/cases.h"

namespace {

struct tWrittenCase : testcases::tNamedCase {
    size_t bytes;
};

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
        std::memset(block, 0xA5, c.bytes);
        platform::freeWritten(block);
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
    platform::freeWritten(block);
}

constexpr size_t frameBytes = 800 * 600 * 2;

// A large block is a heap block like any other: AddressSanitizer watches its end.
TEST(AllocateWrittenSharing, AByteWrittenPastALargeBlockIsCaughtUnderAddressSanitizer) {
#ifdef KELMO_ASAN
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile uint8_t*>(platform::allocateWritten(frameBytes, 1, false));
            block[frameBytes] = 1;
        },
        "heap-buffer-overflow");
#else
    GTEST_SKIP() << "only an AddressSanitizer build can tell";
#endif
}

TEST(AllocateWrittenSharing, TakesHeapBlocksAndNullToo) {
    platform::freeWritten(nullptr);
    // A picture whose pixels came from malloc is freed the same way.
    void* heap = std::malloc(frameBytes);
    ASSERT_NE(heap, nullptr);
    platform::freeWritten(heap);
}

TEST(AllocateWrittenSize, ThatDoesNotFitGivesNothing) {
    EXPECT_EQ(platform::allocateWritten(SIZE_MAX / 2 + 1, 2, true), nullptr);
    EXPECT_EQ(platform::allocateWritten(SIZE_MAX, SIZE_MAX, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AllocateWritten,
    testing::Values(tWrittenCase{"nothing", 0}, tWrittenCase{"one byte", 1},
                    tWrittenCase{"a page and a bit", 4097},
                    tWrittenCase{"just under half a megabyte", 512 * 1024 - 2},
                    tWrittenCase{"half a megabyte", 512 * 1024},
                    tWrittenCase{"an 800 x 600 frame", 800 * 600 * 2},
                    tWrittenCase{"a 1024 x 768 picture", 1024 * 768 * 2},
                    tWrittenCase{"a huge page and a byte", (2u << 20) + 1}),
    [](const testing::TestParamInfo<tWrittenCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
